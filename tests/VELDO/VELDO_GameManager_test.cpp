/*
 * Checks how a version text becomes a number and how the shared manager can be swapped for a
 * game's own subclass.
 */
#include "VELDO_GameManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VELDO_GameManager, VersionNumberDropsTheDotsAfterPaddingShortVersions) {
    struct Case {
        const char* text;
        int number;
    };
    // 1.2 counts as 1.2.0 and gives 120, but 2.10 gives 210 with no zero added; the value too
    // large for an int gives 0.
    const Case cases[] = {
        {"1.2", 120}, {"1.2.3", 123}, {"2.10", 210}, {"1.0", 100}, {"1.0.1", 101}, {"3", 3},
        {"", 0},      {"abc", 0},     {"1.x", 1},   {"99999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VELDO_GameManager::getVersionNumber(c.text), c.number) << c.text;
}

TEST(VELDO_GameManager, BareBaseUntilTheGameInstallsItsFactory) {
    struct Factory : VELDO_GameManager {
        int getMainScene() override { return 4; }
    };
    // Clears the shared slot so that an instance left by an earlier test cannot answer here.
    VELDO_GameManager::installSharedInstance(nullptr);
    EXPECT_EQ(VELDO_GameManager::sharedInstance()->getScene(0, true), nullptr);
    EXPECT_EQ(VELDO_GameManager::sharedInstance()->getMainScene(), 0);
    VELDO_GameManager::installSharedInstance(new Factory());
    EXPECT_EQ(VELDO_GameManager::sharedInstance()->getMainScene(), 4);
    VELDO_GameManager::installSharedInstance(nullptr);
}

} // namespace
