/*
 * Drives the shared popup scheduler with stored counters, a frozen clock, a scripted review bridge
 * and a test game manager, and checks which popup it chooses. A test prepares the settings, calls
 * actionEvent to leave an action pending, then chooseAndShowPopup to decide on it. The outcome is
 * read from the page log, the bridge's records and the store. Since actionEvent also lowers both
 * stored counters, tests that need exact counter values write them after that call. A page has to
 * be running before a decision is made.
 */
#include "VELDO_PopupManager.h"

#include "PageTestSupport.h"

#include "DesktopBridge.h"
#include "VELDO_AdvManager.h"
#include "VELDO_Banner.h"
#include "VELDO_Bridge.h"
#include "VELDO_GameManager.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_SettingsKeys.h"

#include "Clock.h"
#include "Director.h"
#include "FileUtils.h"
#include "HostFixture.h"
#include "Image.h"
#include "Layer.h"
#include "Scene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VELDO_SettingsKeys;
using pagetest::TestGameManager;
using pagetest::TestPage;
using pagetest::log;

// The desktop bridge with a review flow that can be said to start.
class ReviewBridge : public DesktopBridge {
public:
    // Counts the request even when the answer is no, so a test can tell a refused review from one
    // that was never asked for.
    bool requestReview() override {
        ++reviewRequests;
        return reviewStarts;
    }
    bool reviewStarts = false;
    int reviewRequests = 0;
};

// Large enough that a last popup time of 0 lies far beyond the one-day wait, and small enough that
// kNow + 20000 still fits in an int.
constexpr int kNow = 29000000;   // minutes since the epoch

class VELDO_PopupManagerTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        VELDO_GameManager::installSharedInstance(new TestGameManager());
        m_bridge = new ReviewBridge();
        VELDO_Bridge::installBridge(m_bridge);
        // Gives up the creator's reference. The installed bridge is kept alive by its holder, so
        // m_bridge stays usable until TearDown installs another one.
        m_bridge->release();
        engine::Clock::setFixedMinutesSinceEpoch(kNow);
    }
    void TearDown() override {
        VELDO_AdvManager::sharedInstance()->setCurrentBanner(nullptr);
        // The host's own bridge goes back before the base class tears down, since host() is needed
        // to reach it. From here on m_bridge must not be used.
        VELDO_Bridge::installBridge(&host().bridge());
        test::HostFixture::TearDown();
        VELDO_GameManager::installSharedInstance(nullptr);
    }
    // Runs a scene with a page in it and steps one frame, so that the scene is the running one
    // before the scheduler searches it.
    TestPage* startPage() {
        engine::Scene* scene = engine::Scene::create();
        // Something else first: the scheduler looks past it for the page.
        scene->addChild(engine::Layer::create(), -5);
        TestPage* page = TestPage::create(false);
        scene->addChild(page);
        host().runScene(scene);
        step();
        return page;
    }
    // A due banner of another app with its picture in the cache.
    void cacheBanner(int repeatHours) {
        // The ASSERTs below leave only this helper: a failure is reported, but the calling test
        // goes on without a current banner.
        auto banner = std::make_shared<VELDO_Banner>(1, "com.other.app", "http://127.0.0.1/b.png", "http://127.0.0.1/p.png",
                                                     "", "", "", repeatHours, 0, 0);
        engine::Image image;
        // 4 × 4 pixels of 4 bytes each, 64 bytes in all.
        const std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 4, 4));
        const std::string writable = engine::FileUtils::getInstance().getWritablePath();
        using List = VELDO_SafeFileName::List;
        ASSERT_TRUE(
            engine::FileUtils::getInstance().createDirectory(VELDO_SafeFileName::folderIn(writable, List::banner)));
        // The name comes from the banner itself and the folder from the banner list. The folder
        // has to exist before the picture is saved into it.
        ASSERT_TRUE(image.saveToFile(VELDO_SafeFileName::pathIn(writable, List::banner, banner->getFileName())));
        VELDO_AdvManager::sharedInstance()->setCurrentBanner(banner);
    }
    static engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
    ReviewBridge* m_bridge = nullptr;
};

// Runs one full decision per row on the same page. Each row resets every setting and record it
// depends on, so the rows don't lean on one another.
TEST_F(VELDO_PopupManagerTest, DecisionFollowsCountersMinutesAndTheOrderOfPopups) {
    enum Shown { None, Banner, Review, Vote, ReviewOnly };
    struct Case {
        const char* name;
        int session, total, lastPopup, idNext, nextVote;
        bool banner, reviewStarts;
        Shown shown;
        bool decided;   // reached the choice: "ID_NEXT_POPUP" back to 0
    };
    // The wait is strict: a last popup 1440 minutes ago still blocks, 1441 minutes ago does not.
    // The vote minute is inclusive: due at kNow it is shown, at kNow + 1 it is not. Counters block
    // while above zero, so -4 and -9 pass just like 0.
    const Case cases[] = {
        {"session left", 1, 0, 0, 5, 0, false, false, None, false},
        {"total left", 0, 1, 0, 5, 0, false, false, None, false},
        {"exactly a day", 0, 0, kNow - 1440, 5, 0, false, false, None, false},
        {"a day and a minute", 0, 0, kNow - 1441, 0, kNow, false, false, Vote, true},
        {"counters below zero", -4, -9, 0, 0, kNow - 1, false, false, Vote, true},
        {"vote not yet due", 0, 0, 0, 0, kNow + 1, false, false, ReviewOnly, true},
        {"review starts", 0, 0, 0, 0, 0, false, true, Review, true},
        {"banner first", 0, 0, 0, 5, 0, true, true, Banner, false},
        {"other popup due", 0, 0, 0, 1, 0, false, true, None, true},
    };
    TestPage* page = startPage();
    ASSERT_NE(page, nullptr);
    auto* scheduler = VELDO_PopupManager::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row used up its action, so a new one is needed. It has to come before the
        // counters are written, because it lowers both by one.
        scheduler->actionEvent();
        store().setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, c.session);
        store().setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, c.total);
        store().setIntegerForKey(TIME_LAST_POPUP, c.lastPopup);
        store().setIntegerForKey(ID_NEXT_POPUP, c.idNext);
        store().setIntegerForKey(MINUTES_NEXT_POPUP_VOTE, c.nextVote);
        // A promo minute of 0 is long past, so a banner is due in every row that has one.
        store().setIntegerForKey(MINUTES_NEXT_POPUP_PROMO, 0);
        store().setBoolForKey(BANNER_SHOWED, false);
        VELDO_AdvManager::sharedInstance()->setCurrentBanner(nullptr);
        if (c.banner) cacheBanner(3);
        m_bridge->reviewStarts = c.reviewStarts;
        m_bridge->reviewRequests = 0;
        m_bridge->clearRecords();
        log().votePopups.clear();
        log().promoBoxes.clear();

        scheduler->chooseAndShowPopup();
        // An action is used up also when a counter or the one-day wait keeps the popup back.
        EXPECT_FALSE(scheduler->getActionPending());
        EXPECT_EQ(log().promoBoxes.size(), c.shown == Banner ? 1u : 0u);
        // The vote popup is the fallback for a review that doesn't start, so a Vote row asks for a
        // review once as well. ReviewOnly is a refused review with the vote not yet due.
        EXPECT_EQ(m_bridge->reviewRequests, (c.shown == Review || c.shown == Vote || c.shown == ReviewOnly) ? 1 : 0);
        EXPECT_EQ(log().votePopups.size(), c.shown == Vote ? 1u : 0u);
        const auto events = m_bridge->getTrackedEvents();
        const bool reviewTracked =
            std::count(events.begin(), events.end(), DesktopBridge::TrackedEvent{"Vote", "requestReview", "", 0}) == 1;
        EXPECT_EQ(reviewTracked, c.shown == Review);
        // The banner is taken ahead of the choice by id, so its row keeps the 5 it started with.
        // In "other popup due" the id 1 shows nothing here, yet still goes back to 0.
        EXPECT_EQ(store().getIntegerForKey(ID_NEXT_POPUP), c.decided ? 0 : c.idNext);
        // A banner restarts the wait at once: last popup now, 8 actions in total, 2 in the
        // session, and the next promo 3 × 60 = 180 minutes on.
        if (c.shown == Banner) {
            EXPECT_EQ(store().getIntegerForKey(TIME_LAST_POPUP), kNow);
            EXPECT_EQ(store().getIntegerForKey(ACTIONS_GAME_LEFT_TOTAL), 8);
            EXPECT_EQ(store().getIntegerForKey(ACTIONS_GAME_LEFT_SESSION), 2);
            EXPECT_EQ(store().getIntegerForKey(MINUTES_NEXT_POPUP_PROMO), kNow + 180);
        } else {
            EXPECT_EQ(store().getIntegerForKey(TIME_LAST_POPUP), c.lastPopup);   // reset by the popups' own code
        }
    }
}

// The next banner's minute from the remote repeat time (hours): a negative one counts as 0, and a
// huge one stays in the future instead of wrapping round into the past.
TEST_F(VELDO_PopupManagerTest, TheNextBannerMinuteIgnoresNegativeRepeatsAndSaturates) {
    struct Case {
        int repeatHours;
        int nextPromo;
    };
    // 40000000 hours × 60 is 2400000000 minutes, already above the int maximum of 2147483647
    // before kNow is added, so the result stops at that maximum.
    const Case cases[] = {
        {3, kNow + 180},
        {0, kNow},
        {-5, kNow},
        {std::numeric_limits<int>::min(), kNow},
        {40000000, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    TestPage* page = startPage();
    ASSERT_NE(page, nullptr);
    auto* scheduler = VELDO_PopupManager::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeatHours);
        scheduler->actionEvent();
        // The banner of the previous row restarted the counters, the last popup time and the promo
        // minute. All are put back so that this row's banner is due again.
        store().setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, 0);
        store().setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, 0);
        store().setIntegerForKey(TIME_LAST_POPUP, 0);
        store().setIntegerForKey(MINUTES_NEXT_POPUP_PROMO, 0);
        store().setBoolForKey(BANNER_SHOWED, false);
        cacheBanner(c.repeatHours);
        log().promoBoxes.clear();
        scheduler->chooseAndShowPopup();
        ASSERT_EQ(log().promoBoxes.size(), 1u);
        EXPECT_EQ(store().getIntegerForKey(MINUTES_NEXT_POPUP_PROMO), c.nextPromo);
    }
}

TEST_F(VELDO_PopupManagerTest, AfterInstallEightActionsTwoThisSessionComeBeforeThePopup) {
    TestPage* page = startPage();
    ASSERT_NE(page, nullptr);
    store().setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, 2);
    store().setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, 8);
    store().setIntegerForKey(MINUTES_NEXT_POPUP_VOTE, kNow - 10);
    auto* scheduler = VELDO_PopupManager::sharedInstance();
    // The session counter reaches 0 at action 2 and goes on below it, while the total goes from 8
    // to 0 at action 8. The total therefore decides when the popup appears.
    for (int action = 1; action <= 8; ++action) {
        scheduler->actionEvent();
        scheduler->chooseAndShowPopup();
        EXPECT_EQ(log().votePopups.size(), action == 8 ? 1u : 0u) << "after action " << action;
    }
    // The popup closing restarts the counters; a new session needs two more actions at least.
    page->closePopupVote(nullptr);
    // With the total at 0 only the session counter is left to hold the popup back: 2 falls to 1 at
    // the next action and to 0 at the one after.
    store().setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, 0);
    // Almost 14 days later, so that neither the one-day wait nor the vote's own next minute is
    // what blocks.
    engine::Clock::setFixedMinutesSinceEpoch(kNow + 20000);
    scheduler->actionEvent();
    scheduler->chooseAndShowPopup();
    EXPECT_EQ(log().votePopups.size(), 1u);
    scheduler->actionEvent();
    scheduler->chooseAndShowPopup();
    EXPECT_EQ(log().votePopups.size(), 2u);
}

TEST_F(VELDO_PopupManagerTest, OneDecisionPerActionAndNoneWithoutAPage) {
    auto* scheduler = VELDO_PopupManager::sharedInstance();
    runEmptyScene();
    scheduler->actionEvent();
    store().setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, 0);
    store().setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, 0);
    scheduler->chooseAndShowPopup();   // no page: the action waits
    EXPECT_TRUE(scheduler->getActionPending());
    EXPECT_EQ(m_bridge->reviewRequests, 0);

    ASSERT_NE(startPage(), nullptr);
    // The first call uses the action that waited for the page. The second finds none pending, so
    // there is one review request and, as it is refused, one vote popup.
    scheduler->chooseAndShowPopup();
    scheduler->chooseAndShowPopup();
    EXPECT_FALSE(scheduler->getActionPending());
    EXPECT_EQ(m_bridge->reviewRequests, 1);
    EXPECT_EQ(log().votePopups.size(), 1u);
}

TEST_F(VELDO_PopupManagerTest, ActionCountersStartFromTheirDefaultsAndGoBelowZero) {
    auto* scheduler = VELDO_PopupManager::sharedInstance();
    const int flushes = store().getFlushCount();
    // Nothing is stored yet, so the defaults 2 and 8 give 1 and 7 after one action. Ten actions
    // give 2 - 10 = -8 and 8 - 10 = -2.
    scheduler->actionEvent();
    EXPECT_EQ(store().getIntegerForKey(ACTIONS_GAME_LEFT_SESSION), 1);
    EXPECT_EQ(store().getIntegerForKey(ACTIONS_GAME_LEFT_TOTAL), 7);
    EXPECT_GT(store().getFlushCount(), flushes);
    for (int i = 0; i < 9; ++i) scheduler->actionEvent();
    EXPECT_EQ(store().getIntegerForKey(ACTIONS_GAME_LEFT_SESSION), -8);
    EXPECT_EQ(store().getIntegerForKey(ACTIONS_GAME_LEFT_TOTAL), -2);
}

} // namespace
