/*
 * Drives pages through entry, Back, scene changes and popups on a simulated host, one frame at a
 * time. A test normally starts a page through the shared game manager, steps frames, and then
 * reads the global input switch, the page's own Back flag and the log kept by the test pages and
 * manager. Stored settings, the clock, the current banner and the game manager are shared state,
 * so tests set the values they depend on before acting.
 */
#include "VELDO_PageLayer.h"

#include "VELDO_InfoLayer.h"

#include "PageTestSupport.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Banner.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_GameManager.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_SettingsKeys.h"

#include "Clock.h"
#include "DesktopBridge.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "FileUtils.h"
#include "Image.h"
#include "HostFixture.h"
#include "NotificationCenter.h"
#include "Random.h"
#include "Scene.h"
#include "TransitionScene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include <string>

namespace {

using pagetest::TestGameManager;
using pagetest::TestPage;
using pagetest::log;
using pagetest::pageOf;

// The promotion rows put the next showing exactly at this minute or one minute later, to test both
// sides of the limit.
constexpr int kNow = 29000000;   // minutes since the epoch

// Supplies a running host and a game manager that builds test pages, plus short ways to read the
// two things asked most often: whether input is on and which scene is running.
class VELDO_PageLayerTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        VELDO_GameManager::installSharedInstance(new TestGameManager());
    }
    // The banner is dropped while the host is still up. The test manager is replaced only after
    // the host's teardown, so it stays installed while the pages go away.
    void TearDown() override {
        VELDO_AdvManager::sharedInstance()->setCurrentBanner(nullptr);
        test::HostFixture::TearDown();
        VELDO_GameManager::installSharedInstance(nullptr);
    }
    // Runs a page built as the factory builds it and the frame that enters it.
    TestPage* startPage(bool animate) {
        engine::Scene* scene = VELDO_GameManager::sharedInstance()->getScene(0, animate);
        host().runScene(scene);
        // A scene handed to the host becomes the running one with the next frame, so without this
        // step the page could not be found below.
        step();
        return pageOf(engine::Director::getInstance()->getRunningScene());
    }
    // This is the switch for the whole application. The Back key has a separate flag on each page,
    // and the tests check both because they must change together.
    static bool inputOn() { return engine::Director::getInstance()->getEventDispatcher()->isEnabled(); }
    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }
};

TEST_F(VELDO_PageLayerTest, EntryCurtainKeepsInputOffForOneSecondThenRemovesItself) {
    TestPage* page = startPage(true);
    ASSERT_NE(page, nullptr);
    engine::Sprite* curtain = page->getTransitionNode();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getParent(), page);
    EXPECT_EQ(curtain->getLocalZOrder(), VELDO_PageLayer::kCurtainZOrder);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(page->isKeyBackButtonEnabled());

    // At sixty frames a second, the entry frame and these 55 make about 0.93 s, just short of the
    // curtain's end. The 10 further down bring it to about 1.1 s.
    step(55);   // under the curtain's second
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(curtain->getParent(), page);
    EXPECT_LT(curtain->getPosition().y, 0.f);   // sliding down and away

    step(10);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(page->isKeyBackButtonEnabled());
    // The sprite is still read after it has left its parent, so something besides the parent must
    // keep it alive.
    EXPECT_EQ(curtain->getParent(), nullptr);
}

TEST_F(VELDO_PageLayerTest, CurtainMatchesTheWindowBand) {
    TestPage* page = startPage(true);
    ASSERT_NE(page, nullptr);
    // 1280 × 720 is in the 16:9 band: the 1136 × 640 picture is stretched across the width.
    engine::Sprite* curtain = page->getTransitionNode();
    ASSERT_NE(curtain, nullptr);
    // The width is stretched by about 1.127 and the height by 1.125, so the picture's proportions
    // change slightly to fill the window exactly.
    EXPECT_FLOAT_EQ(curtain->getScaleX(), 1280.f / 1136.f);
    EXPECT_FLOAT_EQ(curtain->getScaleY(), (720.f / 640.f) * (1136.f / 1136.f));
    EXPECT_FLOAT_EQ(page->getTransitionInPosition().x, 640.f);
    EXPECT_FLOAT_EQ(page->getTransitionInPosition().y, 0.f);
    // The way out ends at -640 × 1.125 = -720, one full window height below the covering position
    // at 0.
    EXPECT_FLOAT_EQ(page->getTransitionOutPosition().y, -640.f * curtain->getScaleY());

    struct Case {
        float width, height;
        const char* suffix;
    };
    // The band follows the longer side over the shorter: 2340 × 1080 and 1080 × 2340 both give
    // 2.17. Ratios of 1.69, 1.78 and 1.92 share the 16:9 picture, 1.45 falls to 16:10 and 1.33 to
    // 4:3. A window of no size has no ratio and must still get a picture, the 4:3 one.
    const Case cases[] = {
        {2340, 1080, "_18_9"}, {2048, 1536, "_4_3"}, {1450, 1000, "_16_10"}, {2496, 1300, "_16_9"},
        {1080, 2340, "_18_9"}, {1280, 720, "_16_9"}, {1690, 1000, "_16_9"},  {0, 0, "_4_3"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(VELDO_PageLayer::curtainSuffixFor({c.width, c.height}), c.suffix) << c.width << "x" << c.height;
}

TEST_F(VELDO_PageLayerTest, WithoutCurtainInputWaitsForTheEntryTransition) {
    TestPage* first = startPage(false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(inputOn());   // no transition: the entry finishes with the frame that enters
    EXPECT_TRUE(first->isKeyBackButtonEnabled());

    // Input goes off at the call itself, before a frame has passed, so a second touch cannot start
    // another change.
    first->runScene(3, false, VELDO_PageLayer::TRANSITION_SLIDE_IN_TOP);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(first->isKeyBackButtonEnabled());
    // Eighty frames are about 1.33 s, still inside the slide; the 15 that follow take it to about
    // 1.58 s.
    step(80);   // the slide lasts 1.5 s
    EXPECT_FALSE(inputOn());
    step(15);
    TestPage* second = pageOf(running());
    ASSERT_NE(second, nullptr);
    // Only the addresses are compared, so the first page need not exist any more.
    EXPECT_NE(second, first);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(second->isKeyBackButtonEnabled());
}

TEST_F(VELDO_PageLayerTest, ManuallyManagedPageKeepsInputOffAfterTheCurtain) {
    TestPage* page = startPage(true);
    ASSERT_NE(page, nullptr);
    // Set after the page has entered but before its curtain ends, because the flag is consulted
    // when the curtain would hand input back.
    page->setManuallyManageKeyBackAndDispatcher(true);
    step(70);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(page->isKeyBackButtonEnabled());
    // Manual management holds back only the input and the Back key; the curtain itself still
    // leaves.
    EXPECT_EQ(page->getTransitionNode()->getParent(), nullptr);
}

TEST_F(VELDO_PageLayerTest, BackKeyCoversTheScreenThenTheMainPageReplacesItAtTheNextFrame) {
    TestPage* page = startPage(true);
    ASSERT_NE(page, nullptr);
    // Seventy frames outlast the entry curtain, so the Back key is enabled when it is pressed.
    step(70);
    engine::Scene* before = running();
    // The log may already hold scenes from starting the page, so later checks compare against this
    // count.
    const std::size_t built = log().scenesBuilt.size();

    back();
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(page->isKeyBackButtonEnabled());
    EXPECT_EQ(page->getNextSceneType(), 0);
    ASSERT_NE(page->getTransitionNode(), nullptr);
    EXPECT_EQ(page->getTransitionNode()->getParent(), page);

    // Frame by frame until the curtain's call step builds the next scene; the swap comes a frame later.
    int frames = 0;
    // The limit of 120 frames ends the loop if the scene is never built, and the assertion after
    // it then reports the failure.
    while (log().scenesBuilt.size() == built && frames < 120) {
        step();
        ++frames;
    }
    ASSERT_EQ(log().scenesBuilt.size(), built + 1);
    // The curtain takes one second, nominally 60 frames; the range leaves room for rounding and
    // for the frames on which actions start and end.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 63);
    // The pair holds the scene type and whether it was asked to enter under a curtain, here the
    // main page with one.
    EXPECT_EQ(log().scenesBuilt.back(), std::make_pair(0, true));
    // Building the next scene and replacing the running one are separate: the old scene must still
    // be running here.
    EXPECT_EQ(running(), before);
    EXPECT_NEAR(page->getTransitionNode()->getPosition().y, 0.f, 0.01f);   // covering the screen
    step();
    EXPECT_NE(running(), before);
    EXPECT_NE(dynamic_cast<TestPage*>(pageOf(running())), nullptr);
    // The swap must be direct. The old curtain has closed over the screen and the new page opens
    // its own, so an engine transition would animate between two covered pages.
    EXPECT_EQ(dynamic_cast<engine::TransitionScene*>(running()), nullptr);   // the new curtain carries on
}

// Each row starts a fresh page, leaves it by one transition type and inspects the engine object
// that results. The orientation counts only for flips and the side only for slides; in other rows
// those columns are fillers. Types 42 and -1 are outside the table and must fall back to the short
// flip, as types 1, 4 and 5 do.
TEST_F(VELDO_PageLayerTest, EngineTransitionsFollowTheTypeTable) {
    using Orientation = engine::TransitionScene::Orientation;
    using Side = engine::TransitionSlideIn::Side;
    enum Kind { Flip, RotoZoom, Slide };
    struct Case {
        int type;
        Kind kind;
        float seconds;
        Orientation orientation;
        Side side;
    };
    const Case cases[] = {
        {1, Flip, 0.1f, Orientation::RIGHT_OVER, Side::LEFT},
        {2, Flip, 0.5f, Orientation::LEFT_OVER, Side::LEFT},
        {3, RotoZoom, 0.5f, Orientation::RIGHT_OVER, Side::LEFT},
        {4, Flip, 0.1f, Orientation::RIGHT_OVER, Side::LEFT},
        {5, Flip, 0.1f, Orientation::RIGHT_OVER, Side::LEFT},
        {6, Slide, 1.5f, Orientation::RIGHT_OVER, Side::LEFT},
        {7, Slide, 1.5f, Orientation::RIGHT_OVER, Side::RIGHT},
        {8, Slide, 1.5f, Orientation::RIGHT_OVER, Side::BOTTOM},
        {9, Slide, 1.5f, Orientation::RIGHT_OVER, Side::TOP},
        {42, Flip, 0.1f, Orientation::RIGHT_OVER, Side::LEFT},
        {-1, Flip, 0.1f, Orientation::RIGHT_OVER, Side::LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("transition " + std::to_string(c.type));
        TestPage* page = startPage(false);
        ASSERT_NE(page, nullptr);
        const std::size_t built = log().scenesBuilt.size();
        page->runScene(7, true, static_cast<VELDO_PageLayer::TransitionTypes>(c.type));
        ASSERT_EQ(log().scenesBuilt.size(), built + 1);
        // The scene is built without a curtain even though the call passed true, since the engine
        // transition already covers the entry.
        EXPECT_EQ(log().scenesBuilt.back(), std::make_pair(7, false));   // built at once, without curtain
        // The transition is itself a scene and becomes the running one only with the next frame.
        step();
        auto* transition = dynamic_cast<engine::TransitionScene*>(running());
        ASSERT_NE(transition, nullptr);
        EXPECT_FLOAT_EQ(transition->getDuration(), c.seconds);
        // Duration alone cannot tell the kinds apart: types 2 and 3 both last 0.5 s, one as a flip
        // and the other as a zoom. The cast settles which class was made.
        switch (c.kind) {
        case Flip: {
            auto* flip = dynamic_cast<engine::TransitionFlipAngular*>(transition);
            ASSERT_NE(flip, nullptr);
            EXPECT_EQ(flip->getOrientation(), c.orientation);
            break;
        }
        case RotoZoom:
            EXPECT_NE(dynamic_cast<engine::TransitionRotoZoom*>(transition), nullptr);
            break;
        case Slide: {
            auto* slide = dynamic_cast<engine::TransitionSlideIn*>(transition);
            ASSERT_NE(slide, nullptr);
            EXPECT_EQ(slide->getSide(), c.side);
            break;
        }
        }
        // The extra 0.1 s gets past the last frame of the transition, after which the running
        // scene is the new page's own and input is back.
        advance(c.seconds + 0.1f);
        TestPage* next = pageOf(running());
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(inputOn());
        EXPECT_TRUE(next->isKeyBackButtonEnabled());
    }
}

// Covers both ways of leaving when no scene can be built. An engine transition finds out at once,
// the curtain only after it has covered the screen; either way the page must stay usable.
TEST_F(VELDO_PageLayerTest, MissingNextSceneGivesThePageBack) {
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    VELDO_GameManager::installSharedInstance(nullptr);   // the bare base builds nothing
    page->runScene(1, false, VELDO_PageLayer::TRANSITION_ROTO_ZOOM);
    // No frame is stepped before this check: input must be back by the time the call returns.
    EXPECT_TRUE(inputOn());
    page->runScene(1, false, VELDO_PageLayer::TRANSITION_CURTAIN);
    // The curtain closes for a second before it asks for the scene, so failure is known only after
    // about 60 frames.
    step(70);
    EXPECT_EQ(pageOf(running()), page);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(page->isKeyBackButtonEnabled());
    // A curtain left in place would hide the page that has just been given back.
    EXPECT_EQ(page->getTransitionNode()->getParent(), nullptr);
}

TEST_F(VELDO_PageLayerTest, LifeCycleNotificationsReachOnlyLivingPages) {
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    auto& center = engine::NotificationCenter::getInstance();
    // One background and two foreground notices give different totals, so a page that mixed the
    // two up would be noticed.
    center.postNotification("NOTIFY_EnterBackground");
    center.postNotification("NOTIFY_EnterForeground");
    center.postNotification("NOTIFY_EnterForeground");
    EXPECT_EQ(log().backgrounds, 1);
    EXPECT_EQ(log().foregrounds, 2);

    // Once the page has left and is freed, a notification must not reach it.
    page->runScene(1, false, VELDO_PageLayer::TRANSITION_FLIP_ANGULAR);
    advance(0.5f);
    // The check below means something only if the first page has really been replaced.
    ASSERT_NE(pageOf(running()), page);
    center.postNotification("NOTIFY_EnterBackground");
    // The count goes from 1 to 2. Had the old page still been listening, it would be 3.
    EXPECT_EQ(log().backgrounds, 2);   // the new page only
}

// The pages are only created here and never entered, so the counters can change through
// initialisation alone.
TEST_F(VELDO_PageLayerTest, InitCountsOneActionUnlessThePageTurnsItOff) {
    auto& store = engine::UserDefault::getInstance();
    TestPage* counted = TestPage::create(true);
    ASSERT_NE(counted, nullptr);
    // One page brings the counters to 1 and 7, each one less than the 2 and 8 written when the
    // rate popup closes.
    EXPECT_EQ(store.getIntegerForKey(VELDO_SettingsKeys::ACTIONS_GAME_LEFT_SESSION), 1);
    EXPECT_EQ(store.getIntegerForKey(VELDO_SettingsKeys::ACTIONS_GAME_LEFT_TOTAL), 7);
    TestPage* quiet = TestPage::create(false);
    ASSERT_NE(quiet, nullptr);
    // The total staying at 7 shows that the second page did not count itself.
    EXPECT_EQ(store.getIntegerForKey(VELDO_SettingsKeys::ACTIONS_GAME_LEFT_TOTAL), 7);
    EXPECT_TRUE(quiet->getEnablePageLayerAnimationOnEnter());
    // The Back key stays off until a page has finished entering, and this one never does.
    EXPECT_FALSE(quiet->isKeyBackButtonEnabled());
}

TEST_F(VELDO_PageLayerTest, ClosingTheRatePopupSetsTheNextPromptAndCounters) {
    using namespace VELDO_SettingsKeys;
    struct Case {
        bool voted;
        int minutesAhead;
    };
    // The wait is 7 days (7 × 1440 = 10,080 minutes) without a vote and 28 days (40,320 minutes)
    // after one. From minute 30,000,000 that gives 30,010,080 and 30,040,320.
    const Case cases[] = {{false, 10080}, {true, 40320}};
    auto& store = engine::UserDefault::getInstance();
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        engine::Clock::setFixedMinutesSinceEpoch(30000000);
        store.setBoolForKey(ISVOTED, c.voted);
        // Starting below zero shows that closing the popup writes 8 and 2 outright; adding to the
        // old values would give 5 and 1.
        store.setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, -3);
        store.setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, -1);
        page->closePopupVote(nullptr);
        EXPECT_EQ(store.getIntegerForKey(TIME_LAST_POPUP), 30000000);
        EXPECT_EQ(store.getIntegerForKey(MINUTES_NEXT_POPUP_VOTE), 30000000 + c.minutesAhead) << c.voted;
        EXPECT_EQ(store.getIntegerForKey(ACTIONS_GAME_LEFT_TOTAL), 8);
        EXPECT_EQ(store.getIntegerForKey(ACTIONS_GAME_LEFT_SESSION), 2);
    }
}

TEST_F(VELDO_PageLayerTest, VoteWithoutConnectionLeavesTheVoteUnsetAndSaysSo) {
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    auto& store = engine::UserDefault::getInstance();
    // The bridge has not been told of a connection yet, so this attempt must end in a message box,
    // with nothing stored and nothing tracked.
    page->voteAppOnStore(nullptr);
    EXPECT_FALSE(store.getBoolForKey(VELDO_SettingsKeys::ISVOTED));
    EXPECT_NE(page->getmbox(), nullptr);
    EXPECT_TRUE(host().bridge().getTrackedEvents().empty());

    host().bridge().setConnectionStatus(1);
    page->voteAppOnStore(nullptr);
    EXPECT_TRUE(store.getBoolForKey(VELDO_SettingsKeys::ISVOTED));
    const auto events = host().bridge().getTrackedEvents();
    // Exactly one event after two attempts confirms that the failed one was not reported later.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].category, "Vote");
    EXPECT_EQ(events[0].label, "Vote Click");
}

TEST_F(VELDO_PageLayerTest, RatePopupVariantFollowsTheRandomBit) {
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    std::uint32_t next = 0;
    // The function captures the variable by reference, so each pass of the loop changes the next
    // draw without installing it again.
    engine::Random::setUniform32Function([&next] { return next; });
    // Only the lowest bit counts: 0 and 6 are even and choose picture 1, while 1 and 0xFFFFFFFF
    // are odd and choose picture 2.
    for (std::uint32_t draw : {0u, 1u, 6u, 0xFFFFFFFFu}) {
        next = draw;
        page->showPopupVote();
        const std::string number = std::to_string((draw & 1u) + 1);
        ASSERT_FALSE(log().votePopups.empty());
        EXPECT_EQ(log().votePopups.back().second, "popup_voto_img" + number + ".png");
    }
    EXPECT_NE(page->getChildByTag(VELDO_PageLayer::kVotePopupTag), nullptr);
}

// Works through the rules that can hold a banner back, one row at a time, with the stored flags,
// the cached picture and the records rebuilt for each row so that nothing carries over.
TEST_F(VELDO_PageLayerTest, PromotionBannerShowsOnlyWhenItsRulesAllow) {
    struct Case {
        const char* name;
        int repeatHours;
        bool showed, clicked, disabled;
        int nextPromo;
        const char* bannerName;   // null: another app's
        bool discount;
        bool cached, corrupt;
        bool shown;
    };
    // A due time equal to now still shows, one minute later does not. Once shown, a banner needs a
    // positive repeat interval to come back. A click or the disabled flag stops it even with a
    // repeat of 3 hours and no waiting time. The running app's own banner is held back only while
    // it is on discount.
    const Case cases[] = {
        {"due", 0, false, false, false, kNow, nullptr, false, true, false, true},
        {"shown once, no repeat", 0, true, false, false, 0, nullptr, false, true, false, false},
        {"shown once, negative repeat", -5, true, false, false, 0, nullptr, false, true, false, false},
        {"shown once, repeats", 3, true, false, false, kNow, nullptr, false, true, false, true},
        {"repeat not yet due", 3, true, false, false, kNow + 1, nullptr, false, true, false, false},
        {"clicked", 3, false, true, false, 0, nullptr, false, true, false, false},
        {"disabled", 3, false, false, true, 0, nullptr, false, true, false, false},
        {"own app on discount", 0, false, false, false, 0, "own", true, true, false, false},
        {"own app without discount", 0, false, false, false, 0, "own", false, true, false, true},
        {"picture not cached", 0, false, false, false, 0, nullptr, false, false, false, false},
        {"picture corrupt", 0, false, false, false, 0, nullptr, false, true, true, false},
    };
    using namespace VELDO_SettingsKeys;
    engine::Clock::setFixedMinutesSinceEpoch(kNow);
    auto& ud = engine::UserDefault::getInstance();
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    const std::string writable = engine::FileUtils::getInstance().getWritablePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text "own" is just a marker; the row uses the real package id, because the rule
        // compares the banner's name with it.
        const std::string name = c.bannerName ? VELDO_BuildSettings::appPackageId() : "com.other.app";
        auto banner = std::make_shared<VELDO_Banner>(1, name.c_str(), "http://127.0.0.1/b.png", "http://127.0.0.1/p.png",
                                                     "", "", "", c.repeatHours, 0, c.discount ? 1 : 0);
        // The path is built from the banner's file name, and the popup must later report this same
        // path.
        const std::string path =
            VELDO_SafeFileName::pathIn(writable, VELDO_SafeFileName::List::banner, banner->getFileName());
        ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(
            VELDO_SafeFileName::folderIn(writable, VELDO_SafeFileName::List::banner)));
        // The other-app rows share one file name, so a picture left by the previous row would make
        // the uncached row pass for cached.
        std::remove(path.c_str());
        if (c.cached) {
            engine::Image image;
            // Two by two pixels with four bytes each, 16 bytes in all.
            const std::vector<std::uint8_t> pixels(2 * 2 * 4, 90);
            ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 2, 2));
            ASSERT_TRUE(image.saveToFile(path));
            // The good picture is overwritten in place, so the file exists under the right name
            // and only decoding it can fail.
            if (c.corrupt) {
                ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile("not a picture", path));
            }
        }
        VELDO_AdvManager::sharedInstance()->setCurrentBanner(banner);
        ud.setBoolForKey(BANNER_SHOWED, c.showed);
        ud.setBoolForKey(BANNER_CLICKED, c.clicked);
        ud.setBoolForKey(BANNER_DISABLED, c.disabled);
        ud.setIntegerForKey(MINUTES_NEXT_POPUP_PROMO, c.nextPromo);
        // Events and boxes from earlier rows are cleared so the counts below belong to this row
        // alone.
        host().bridge().clearRecords();
        log().promoBoxes.clear();

        EXPECT_EQ(page->showPopupPromoBanner(), c.shown);
        EXPECT_EQ(log().promoBoxes.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(log().promoBoxes.back(), path);
            // Showing the banner must also store that it was shown, which is what the repeat rule
            // reads next time.
            EXPECT_TRUE(ud.getBoolForKey(BANNER_SHOWED));
            const auto events = host().bridge().getTrackedEvents();
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], (DesktopBridge::TrackedEvent{"Banner", "View", name, 0}));
        }
    }
    VELDO_AdvManager::sharedInstance()->setCurrentBanner(nullptr);
    // With no current banner there is nothing to show, and the call must say so.
    EXPECT_FALSE(page->showPopupPromoBanner());
}

TEST_F(VELDO_PageLayerTest, SiteNeedsItsSettingAndTheInfoLayerComesAtItsTagAndZ) {
    TestPage* page = startPage(false);
    ASSERT_NE(page, nullptr);
    page->openOrvendiAppSite();   // no address set: nothing opened
    page->showInfoLayer();
    engine::Node* info = page->getChildByTag(VELDO_PageLayer::kInfoLayerTag);
    // The assertion also guards the next lines, which use the node it found.
    ASSERT_NE(dynamic_cast<VELDO_InfoLayer*>(info), nullptr);
    EXPECT_EQ(info->getLocalZOrder(), VELDO_PageLayer::kInfoLayerZOrder);
    info->removeFromParent();
    VELDO_PageLayer::setMakerSiteUrl("https://example.invalid/site");
    page->openOrvendiAppSite();
    // The address is static, so it is reset straight after the call, before an assertion can end
    // the test early.
    VELDO_PageLayer::setMakerSiteUrl("");
    const auto calls = host().bridge().getCalls();
    ASSERT_FALSE(calls.empty());
    // The page adds its own query to the address, the app id first and the source after it. The
    // value of the id is left open.
    EXPECT_NE(calls.back().find("https://example.invalid/site?appid="), std::string::npos) << calls.back();
    EXPECT_NE(calls.back().find("&source=main"), std::string::npos) << calls.back();
}

} // namespace
