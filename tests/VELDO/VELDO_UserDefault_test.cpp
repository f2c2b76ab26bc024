#include "VELDO_SettingsKeys.h"
#include "VELDO_UserDefault.h"

#include "FileUtils.h"
#include "UserDefault.h"

#include "LogCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

// Each test starts as a fresh install: an empty writable directory and an engine store not yet read.
class VELDO_UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        m_oldWritable = engine::FileUtils::getInstance().getWritablePath();
        engine::FileUtils::getInstance().setWritablePath(m_dir.path());
        engine::UserDefault::getInstance().reset();
    }
    void TearDown() override {
        engine::FileUtils::getInstance().setWritablePath(m_oldWritable);
        engine::UserDefault::getInstance().reset();
    }

    test::LogCapture m_log; // the first read of a missing file logs an info line
    test::TemporaryDirectory m_dir;
    std::string m_oldWritable;
};

TEST_F(VELDO_UserDefaultTest, PlainFallbackKeepsEncryptedValuesInTheEngineStore) {
    VELDO_UserDefault* store = VELDO_UserDefault::sharedUserDefault();
    ASSERT_NE(store, nullptr);
    auto& engineStore = engine::UserDefault::getInstance();

    store->setEncryptedStringForKey("K", "v");
    store->setEncryptedBoolForKey("B", true);
    store->setEncryptedIntegerForKey("I", 42);
    EXPECT_EQ(engineStore.getStringForKey("K"), "v");
    EXPECT_TRUE(engineStore.getBoolForKey("B"));
    EXPECT_EQ(engineStore.getIntegerForKey("I"), 42);
    EXPECT_EQ(store->getEncryptedStringForKey("K"), "v");
    EXPECT_TRUE(store->getEncryptedBoolForKey("B"));
    EXPECT_EQ(store->getEncryptedIntegerForKey("I", 7), 42);

    // Removing does nothing in the fallback.
    store->removeEncryptedKey("K");
    EXPECT_EQ(store->getEncryptedStringForKey("K"), "v");
}

TEST_F(VELDO_UserDefaultTest, MissingKeysAnswerTheirDefaults) {
    VELDO_UserDefault* store = VELDO_UserDefault::sharedUserDefault();
    using namespace VELDO_SettingsKeys;
    // One-argument getters: the engine store's own defaults.
    EXPECT_EQ(store->getEncryptedStringForKey(USER_ID_AMPLITUDE), "");
    EXPECT_FALSE(store->getEncryptedBoolForKey("NEVER_WRITTEN"));
    EXPECT_EQ(store->getEncryptedIntegerForKey(RESET_AMPLITUDE_ID), 0);
    // With a default: the given one.
    EXPECT_EQ(store->getEncryptedStringForKey(CAMPAIGN_ID, CAMPAIGN_ID_NONE), "-1");
    EXPECT_TRUE(store->getEncryptedBoolForKey("NEVER_WRITTEN", true));
    EXPECT_EQ(store->getEncryptedIntegerForKey(RESET_AMPLITUDE_ID, RESET_AMPLITUDE_ID_DEFAULT), -1);
    // No app-group preferences off the device: writes vanish, reads are empty whatever the default.
    store->setAppGroupStringForKey("GROUP", "x");
    EXPECT_EQ(store->getAppGroupStringForKey("GROUP", "fallback"), "");
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey("GROUP", "none"), "none");
    // A null key neither writes nor crashes.
    store->setEncryptedStringForKey(nullptr, "x");
    EXPECT_EQ(store->getEncryptedStringForKey(nullptr, "d"), "d");
}

TEST_F(VELDO_UserDefaultTest, EncryptedValuesSurviveAFreshProcess) {
    using namespace VELDO_SettingsKeys;
    VELDO_UserDefault* store = VELDO_UserDefault::sharedUserDefault();
    store->setEncryptedStringForKey(USER_ID_AMPLITUDE, "user-7f3a");
    store->setEncryptedStringForKey(PREVIOUS_AMPLITUDE_ID, "user-0001");
    store->setEncryptedIntegerForKey(RESET_AMPLITUDE_ID, 3);
    store->setEncryptedBoolForKey("UDEF_FLAG", true);
    store->flush();

    // A fresh process: the engine store forgets its memory and reads the file again.
    engine::UserDefault::getInstance().reset();
    EXPECT_EQ(store->getEncryptedStringForKey(USER_ID_AMPLITUDE), "user-7f3a");
    EXPECT_EQ(store->getEncryptedStringForKey(PREVIOUS_AMPLITUDE_ID), "user-0001");
    EXPECT_EQ(store->getEncryptedIntegerForKey(RESET_AMPLITUDE_ID, RESET_AMPLITUDE_ID_DEFAULT), 3);
    EXPECT_TRUE(store->getEncryptedBoolForKey("UDEF_FLAG"));

    // Values set after the last flush are not on disk.
    store->setEncryptedStringForKey(CAMPAIGN_ID, "spring");
    engine::UserDefault::getInstance().reset();
    EXPECT_EQ(store->getEncryptedStringForKey(CAMPAIGN_ID), "");
}

// A platform store installed before use is the one everybody reaches.
class RecordingUserDefault : public VELDO_UserDefault {
public:
    std::string getAppGroupStringForKey(const char*, const std::string& defaultValue) override {
        return "group:" + defaultValue;
    }
};

TEST_F(VELDO_UserDefaultTest, InstalledStoreIsTheSharedOne) {
    static RecordingUserDefault platformStore; // lives for the process, as installed stores must
    VELDO_UserDefault* fallback = VELDO_UserDefault::sharedUserDefault();
    VELDO_UserDefault::installUserDefault(&platformStore);
    EXPECT_EQ(VELDO_UserDefault::sharedUserDefault(), &platformStore);
    EXPECT_EQ(VELDO_UserDefault::sharedUserDefault()->getAppGroupStringForKey("K", "d"), "group:d");
    VELDO_UserDefault::installUserDefault(nullptr);
    EXPECT_EQ(VELDO_UserDefault::sharedUserDefault(), fallback);
}

} // namespace
