/*
 * Drives the panel from outside, as a player would, with taps, drags, the back key and passing
 * time, then reads the outcome from the panel's getters, the stored settings, the audio engine and
 * the calls recorded by the desktop bridge. The fixture puts a logging owner into an empty scene;
 * open() hangs the panel on it and waits, and slideTo() moves from page to page by tapping a row.
 * Order matters: window size, stored keys and playing music are set before the panel is created,
 * because the tests expect it to reflect them from the start. Time moves only through advance()
 * and step(), so a tap can be placed in the middle of a slide.
 */
#include "VELDO_Vyra_Settings_Panel.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_CheckBox.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_MessageBox.h"
#include "VELDO_SettingsKeys.h"

#include "AudioEngine.h"
#include "Clock.h"
#include "DesktopBridge.h"
#include "FileUtils.h"
#include "HostFixture.h"
#include "LoggingOwnerLayer.h"
#include "Scene.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Panel = VELDO_Vyra_Settings_Panel;
using Owner = test::LoggingOwnerLayer;

// A phone held upright, as the main page turns the device before it opens the panel.
class VELDO_Vyra_Settings_PanelTest : public test::HostFixture {
protected:
    HostOptions hostOptions() const override {
        HostOptions options = HostFixture::hostOptions();
        // Only the size differs from the base options. Later tests rely on the 1080: an upright
        // page fills the width, so pages that have slid away stand at x = -1080 or 1080.
        options.windowSize = {1080.f, 2340.f};
        return options;
    }
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        // A fatal failure here makes gtest skip the test body, so the tests use m_owner without
        // checking it.
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    // Opens the panel on the owner and waits for its entry.
    Panel* open() {
        // ASSERT macros need a function that returns void, so this one uses EXPECT and returns
        // null; callers assert the result again.
        Panel* panel = Panel::create();
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        m_owner->addChild(panel, 93);
        advance(1.1f);
        return panel;
    }
    // Rows are children of the scroll view's container, not of the page itself. A null page or an
    // unknown name gives null, which callers use to check that something is absent.
    static engine::Node* row(engine::ScrollView* page, const std::string& name) {
        return page ? page->getContainer()->getChildByName(name) : nullptr;
    }
    // Taps the middle of a row's touch area (or of a named child of the row).
    void tapRow(engine::ScrollView* page, const std::string& name, const char* child = "action") {
        // A failed ASSERT leaves only this helper; the calling test carries on with whatever it
        // does next.
        engine::Node* target = row(page, name);
        ASSERT_NE(target, nullptr) << name;
        target = target->getChildByName(child);
        ASSERT_NE(target, nullptr) << name << " / " << child;
        const engine::Size& size = target->getContentSize();
        // The middle is taken in the target's own space and then converted, so the point stays
        // right after the page has slid or scrolled. A 200 by 80 target is tapped at its own (100,
        // 40).
        const engine::Vec2 at = target->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
        tap(at.x, at.y);
    }
    // Serves both directions: a forward row puts `to` on top of the back stack, and the "start"
    // row of a subpage uncovers it again.
    void slideTo(Panel* panel, engine::ScrollView* from, const char* rowName, engine::ScrollView* to) {
        tapRow(from, rowName);
        // The extra 0.05 s carries the clock past the end of the slide; taps are ignored until it
        // is over.
        advance(Panel::kSlideSeconds + 0.05f);
        ASSERT_EQ(panel->getBackStack().back(), to);
    }
    // Counts exact matches, so a call recorded together with arguments must be given with them.
    [[nodiscard]] int callsOf(const std::string& call) const {
        const std::vector<std::string> calls = host().bridge().getCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // The owner writes here through the pointer passed in SetUp, so a test can read what reached
    // it even after the panel has gone.
    Owner::Log m_log;
    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
};

TEST_F(VELDO_Vyra_Settings_PanelTest, TheLayoutTableAndThePageColumnFollowTheWindow) {
    struct Case {
        const char* name;
        float w, h;
        const char* suffix;
        float pageShare;   // of the window width
    };
    // Upright windows give the page the full width. Among the wide ones the share falls as the
    // window stretches, from 0.75 at 4:3 to 0.5 at 19.5:9. The "_ipad" suffix goes with 4:3 in
    // both directions.
    const Case cases[] = {
        {"phone upright", 1080, 2340, "", 1.f},
        {"tablet 4:3", 1536, 2048, "_ipad", 1.f},
        {"wide 4:3", 2048, 1536, "_ipad", 0.75f},
        {"wide 16:10", 1280, 800, "", 0.63f},
        {"wide 16:9", 1280, 720, "", 0.57f},
        {"wide 19.5:9", 2340, 1080, "", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size must be set before create(), which lays the pages out; nothing here adds the
        // panel to a scene.
        host().setWindowSize(c.w, c.h);
        // Without a parent to hold the panel, the RefPtr keeps it alive for this pass and lets go
        // of it before the next size.
        engine::RefPtr<Panel> panel(Panel::create());
        ASSERT_NE(panel.get(), nullptr);
        EXPECT_EQ(panel->getLayoutSuffix(), c.suffix);
        // At 1280 x 720 the page is 1280 * 0.57 = 729.6 wide, and the main page starts at (1280 -
        // 729.6) / 2 = 275.2.
        EXPECT_FLOAT_EQ(panel->getPageWidth(), c.w * c.pageShare);
        EXPECT_FLOAT_EQ(panel->getPageHeight(), c.h);
        // The main page in the middle; the others wait off the right edge.
        EXPECT_FLOAT_EQ(panel->getMainPage()->getPositionX(), (c.w - c.w * c.pageShare) / 2.f);
        EXPECT_FLOAT_EQ(panel->getHelpPage()->getPositionX(), c.w);
        // The suffixed pictures are the layout's: the cloud's width and height follow its file.
        EXPECT_NE(row(panel->getMainPage(), "start"), nullptr);
    }
}

TEST_F(VELDO_Vyra_Settings_PanelTest, RowsAreStackedTopToBottomInTheirOrderAndTheTopShowsFirst) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    struct Page {
        engine::ScrollView* page;
        std::vector<std::string> topToBottom;
    };
    const Page pages[] = {
        {panel->getMainPage(), {"start", "help", "settings", "rate", "end"}},
        {panel->getHelpPage(),
         {"start", "faq_1", "faq_2", "faq_3", "faq_4", "faq_5", "faq_6", "faq_7", "contact"}},
    };
    // One hundredth of the page height, here 2340 / 100 = 23.4, used below the bottom row, between
    // rows and above the top one.
    const float margin = panel->getPageHeight() / 100.f;
    for (const Page& p : pages) {
        // Holds the top edge of the row just checked; -1 means none yet, which no real edge can
        // equal since rows start above zero.
        float below = -1.f;
        // Walks the names backwards because y grows upwards: with a margin of 23.4, a bottom row
        // 200 high ends at 223.4 and the next must start at 246.8.
        for (auto name = p.topToBottom.rbegin(); name != p.topToBottom.rend(); ++name) {
            SCOPED_TRACE(*name);
            engine::Node* r = row(p.page, *name);
            ASSERT_NE(r, nullptr);
            if (below < 0.f) {
                EXPECT_FLOAT_EQ(r->getPositionY(), margin);   // the bottom row, a margin up
            } else {
                EXPECT_FLOAT_EQ(r->getPositionY(), below + margin);
            }
            below = r->getPositionY() + r->getContentSize().height;
        }
        // After the loop `below` is the top edge of the highest row, so the content ends one
        // margin above it.
        EXPECT_FLOAT_EQ(p.page->getContentSize().height, below + margin);
        // The top of the content shows at the top of the page.
        EXPECT_FLOAT_EQ(p.page->getContentOffset().y + p.page->getContentSize().height, panel->getPageHeight());
    }
    // The question rows carry their numbers as tags on their touch areas.
    EXPECT_EQ(row(panel->getHelpPage(), "faq_4")->getChildByName("action")->getTag(), 4);
}

TEST_F(VELDO_Vyra_Settings_PanelTest, SlidesFollowTheBackStackAndIgnoreTapsWhileSliding) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    slideTo(panel, panel->getMainPage(), "help", panel->getHelpPage());
    EXPECT_FLOAT_EQ(panel->getHelpPage()->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(panel->getMainPage()->getPositionX(), -1080.f);
    // The page that slid out must stop taking touches, otherwise it could still react beside the
    // visible one.
    EXPECT_FALSE(panel->getMainPage()->isTouchEnabled());
    EXPECT_TRUE(panel->getHelpPage()->isTouchEnabled());

    slideTo(panel, panel->getHelpPage(), "faq_3", panel->getHelpDetailPage());
    EXPECT_EQ(panel->getFaqTitleLabel()->getString(), VELDO_LocalizedString("settingsvyra_FAQ_3"));
    EXPECT_EQ(panel->getFaqDescLabel()->getString(), VELDO_LocalizedString("settingsvyra_FAQ_3_desc"));
    // The answer hangs below the question.
    EXPECT_LT(panel->getFaqDescLabel()->getBoundingBox().getMaxY(), panel->getFaqTitleLabel()->getPositionY());

    // The stack has grown from main to main, help, detail. The "start" row at the top of a subpage
    // drops the last entry, which leaves main, help.
    slideTo(panel, panel->getHelpDetailPage(), "start", panel->getHelpPage());
    tapRow(panel->getHelpPage(), "start");                  // back to the main page
    // Two frames start the slide without finishing it, so the next tap meets a main page that is
    // still moving.
    step(2);
    tapRow(panel->getMainPage(), "settings");              // while the main page slides in: ignored
    advance(Panel::kSlideSeconds);
    // A size of one shows that the tap on "settings" was dropped, not kept for later: otherwise
    // the settings page would now lie on top.
    ASSERT_EQ(panel->getBackStack().size(), 1u);
    EXPECT_EQ(panel->getBackStack().back(), panel->getMainPage());
    EXPECT_FLOAT_EQ(panel->getHelpPage()->getPositionX(), 1080.f);
    // The main page has no way back.
    panel->onBtnBackMenuClick(nullptr);
    EXPECT_EQ(panel->getBackStack().size(), 1u);
}

TEST_F(VELDO_Vyra_Settings_PanelTest, ADragOverARowScrollsThePageAndActsOnNothing) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    slideTo(panel, panel->getMainPage(), "help", panel->getHelpPage());
    engine::ScrollView* page = panel->getHelpPage();
    // The offset before the drag; the page opens at its top, so this is not zero in general.
    const float top = page->getContentOffset().y;
    engine::Node* faq = row(page, "faq_5");
    const engine::Vec2 at = faq->convertToWorldSpace({faq->getContentSize().width * 0.5f, faq->getContentSize().height * 0.5f});
    press(at.x, at.y);
    // The first 10 units go into starting the drag and do not scroll. That is why a finger 100
    // units up gives an offset of top + 90.
    move(at.x, at.y + 10.f);
    move(at.x, at.y + 60.f);
    move(at.x, at.y + 100.f);
    EXPECT_TRUE(page->isDragging());
    EXPECT_FLOAT_EQ(page->getContentOffset().y, top + 90.f);
    move(at.x, at.y + 8.f);    // back over the row before lifting
    release(at.x, at.y + 8.f);
    advance(1.f);
    // The finger was lifted only 8 units from where it went down, yet the question did not open:
    // once a drag has begun, the touch no longer counts as a tap.
    EXPECT_EQ(panel->getBackStack().back(), page);
}

TEST_F(VELDO_Vyra_Settings_PanelTest, SwitchesStoreTheirKeysAndTheMusicStopsAndStarts) {
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, true);
    // Music has to be playing, looped, before the panel opens, so that the switch has something to
    // stop.
    VELDO_AudioEngine::sharedInstance()->playBackgroundMusic(Panel::kMusicFile, true);
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    slideTo(panel, panel->getMainPage(), "settings", panel->getGameSettingsPage());
    VELDO_CheckBox* sfx = panel->getSfxSwitch();
    VELDO_CheckBox* music = panel->getMusicSwitch();
    ASSERT_NE(sfx, nullptr);
    ASSERT_NE(music, nullptr);
    // The keys store "disabled" while the switches show "on", so the two values are opposites.
    EXPECT_FALSE(sfx->getChecked());   // effects were disabled
    EXPECT_TRUE(music->getChecked());
    // INFORESET_ENABLED is not set in this test, so the reset child must be missing; the next test
    // covers the other case.
    EXPECT_EQ(row(panel->getGameSettingsPage(), "start")->getChildByName("reset"), nullptr);

    // Inside this test the lambda hides the fixture's press(x, y); it makes a whole tap in the
    // middle of the box.
    auto press = [&](VELDO_CheckBox* box) {
        const engine::Size& size = box->getContentSize();
        const engine::Vec2 at = box->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
        tap(at.x, at.y);
    };
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    struct Step {
        VELDO_CheckBox* box;
        bool sfxDisabled, musicDisabled, musicPlaying;
    };
    // The rows build on one another: each gives the state after its own tap, starting from effects
    // off and music on. Tapping one switch must leave the other's key alone.
    const Step steps[] = {
        {sfx, false, false, true},    // effects back on
        {sfx, true, false, true},
        {music, true, true, false},   // the music stops at once
        {music, true, false, true},   // and starts again
    };
    int flushes = store.getFlushCount();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        press(steps[i].box);
        EXPECT_EQ(store.getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false), steps[i].sfxDisabled);
        EXPECT_EQ(store.getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, false), steps[i].musicDisabled);
        // The music id is asked for anew each time, so a restart under another id is still
        // followed.
        EXPECT_EQ(audio.isPlaying(sound->getMusicId()), steps[i].musicPlaying);
        // Storing the value is not enough: the flush count must grow with each tap, so that the
        // choice is written out at once.
        EXPECT_GT(store.getFlushCount(), flushes);
        flushes = store.getFlushCount();
    }
    // The last step restarted the music, so this checks that the restart brings back the panel's
    // volume and, below, the loop.
    EXPECT_FLOAT_EQ(audio.getVolume(sound->getMusicId()), Panel::kMusicVolume);
    EXPECT_TRUE(audio.isLoop(sound->getMusicId()));
}

TEST_F(VELDO_Vyra_Settings_PanelTest, TheResetRowAppearsOnlyWhenEnabledAndDeletesTheMapFile) {
    engine::UserDefault::getInstance().setBoolForKey("INFORESET_ENABLED", true);
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    panel->setSelectorButtonResetMapClicked(m_owner, &Owner::onButton);
    const std::string map = writablePath() + Panel::kMapFile;
    // The file has to exist first, or its absence after the reset would prove nothing.
    ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile("<map/>", map));
    slideTo(panel, panel->getMainPage(), "settings", panel->getGameSettingsPage());
    engine::Node* settings = row(panel->getGameSettingsPage(), "start");
    ASSERT_NE(settings->getChildByName("reset"), nullptr);
    ASSERT_NE(settings->getChildByName("reset_map"), nullptr);
    tapRow(panel->getGameSettingsPage(), "start", "reset");
    // The cast gives null both when no child has the tag and when that child is not a message box.
    auto* box = dynamic_cast<VELDO_MessageBox*>(panel->getChildByTag(VELDO_MessageBox::kTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), Panel::kMessageBoxZOrder);
    panel->messageBox_ResetMap_result(box);   // what the box's yes button calls
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(map));
    panel->messageBox_ResetMap_result(box);   // nothing left to delete: the selector still runs
    // One entry for each call of the handler, the second of them made when the file was already
    // gone.
    EXPECT_EQ(m_log, (Owner::Log{"button", "button"}));
}

TEST_F(VELDO_Vyra_Settings_PanelTest, RatingOpensTheReviewsOnlyWithAConnection) {
    engine::UserDefault& store = engine::UserDefault::getInstance();
    // A known value, so that the failed attempt can be shown to leave the next reminder untouched.
    store.setIntegerForKey(VELDO_SettingsKeys::MINUTES_NEXT_POPUP_VOTE, 5);
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    tapRow(panel->getMainPage(), "rate");
    EXPECT_NE(panel->getChildByTag(VELDO_MessageBox::kTag), nullptr);   // "no connection" for 4 s
    EXPECT_FALSE(store.getBoolForKey(VELDO_SettingsKeys::ISVOTED, false));
    EXPECT_EQ(store.getIntegerForKey(VELDO_SettingsKeys::MINUTES_NEXT_POPUP_VOTE, 0), 5);
    EXPECT_EQ(callsOf("openReviewsPage"), 0);
    // Outlasts the 4 s message, so the second tap is not made while that box is still up.
    advance(5.f);

    host().bridge().setConnectionStatus(1);
    tapRow(panel->getMainPage(), "rate");
    EXPECT_EQ(callsOf("openReviewsPage"), 1);
    EXPECT_TRUE(store.getBoolForKey(VELDO_SettingsKeys::ISVOTED, false));
    // The clock is read again here, after the tap. If the tap fell in minute 100 and this line
    // runs in minute 101, the stored 100 + kMinutesToNextVote still meets the bound, thanks to the
    // - 1.
    EXPECT_GE(store.getIntegerForKey(VELDO_SettingsKeys::MINUTES_NEXT_POPUP_VOTE, 0),
              engine::Clock::minutesSinceEpoch() + Panel::kMinutesToNextVote - 1);
    const auto events = host().bridge().getTrackedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (DesktopBridge::TrackedEvent{"Vote", "StoreVyra_Settings", "Vote Click", 0}));
}

TEST_F(VELDO_Vyra_Settings_PanelTest, BackClosesFromAnyPageAndTurnsTheDeviceBackOnce) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    // Closing takes the panel off the owner, which could free it; this reference keeps it valid
    // for the getParent() check.
    engine::RefPtr<Panel> keep(panel);
    slideTo(panel, panel->getMainPage(), "help", panel->getHelpPage());
    slideTo(panel, panel->getHelpPage(), "faq_1", panel->getHelpDetailPage());
    back();
    panel->onBtnCloseClick(nullptr);   // a second close while it slides out
    advance(1.f);
    EXPECT_EQ(panel->getParent(), nullptr);
    // Two requests to close, but a single turn of the device: the second must not repeat what the
    // first began.
    EXPECT_EQ(callsOf("changeDeviceOrientation"), 1);
    EXPECT_TRUE(m_log.empty());        // the owner did not hear the key
}

TEST_F(VELDO_Vyra_Settings_PanelTest, TheCloseButtonClosesOnPress) {
    Panel* panel = open();
    ASSERT_NE(panel, nullptr);
    engine::RefPtr<Panel> keep(panel);
    engine::Node* close = row(panel->getMainPage(), "start")->getChildByName("close");
    ASSERT_NE(close, nullptr);
    const engine::Size& size = close->getContentSize();
    const engine::Vec2 at = close->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    press(at.x, at.y);
    // Checked between press and release, since this button acts when the finger goes down and not
    // on a finished tap.
    EXPECT_TRUE(panel->isClosing());
    release(at.x, at.y);
    advance(1.f);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(callsOf("changeDeviceOrientation"), 1);
}

} // namespace
