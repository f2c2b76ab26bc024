/*
 * Opens panels over a layer that writes what it hears into a log, then checks the slide, the Back
 * key, touches and sound volume while panels come and go. The log's order is the main evidence: it
 * shows who received each Back key and when a panel reported itself closed. A panel's options are
 * read as it enters or leaves, so they must be set before that moment. Sound switches live in
 * stored settings, which are reset around each test.
 */
#include "VELDO_PanelLayer.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_Button.h"

#include "AudioEngine.h"
#include "HostFixture.h"
#include "LoggingOwnerLayer.h"
#include "PlayedSounds.h"
#include "Scene.h"
#include "Sprite.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KeyCode = VELDO_Layer::KeyCode;
using Log = std::vector<std::string>;

// Half of each window side: the point where a panel's content comes to rest.
constexpr float kCx = 640.f;   // the fixture's 1280 × 720 window
constexpr float kCy = 360.f;

using Owner = test::LoggingOwnerLayer;

// The smallest real panel: a picture as its content, and a log of the Back keys it hears.
class TestPanel : public VELDO_PanelLayer {
public:
    // Builds the panel in two steps. The log and name are set before init, a failed init deletes
    // the object and returns null, and success leaves it to the autorelease pool, so a parent or a
    // reference must take hold of it.
    static TestPanel* create(Log* log, const std::string& name) {
        auto* panel = new TestPanel();
        panel->m_log = log;
        panel->m_name = name;
        if (!panel->init()) {
            delete panel;
            return nullptr;
        }
        panel->autorelease();
        return panel;
    }
    bool init() override {
        if (!VELDO_PanelLayer::init()) return false;
        // The base class slides whatever this member points to, so it must be the node that is
        // added as a child.
        m_panelNode = engine::Sprite::create("popupmessage.png");
        if (!m_panelNode) return false;
        addChild(m_panelNode);
        return true;
    }
    void onKeyReleased(KeyCode code, engine::Event* event) override {
        // Logged before passing the key on, so the entry stands ahead of anything the closing
        // panel writes.
        m_log->push_back(m_name + " back");
        VELDO_PanelLayer::onKeyReleased(code, event);
    }

private:
    // Borrowed from the fixture, which outlives the panels.
    Log* m_log = nullptr;
    std::string m_name;
};

class VELDO_PanelLayerTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        engine::UserDefault::getInstance().reset();
        m_scene = runEmptyScene();
        m_owner = Owner::create(&m_log);
        ASSERT_NE(m_owner, nullptr);
        m_scene->addChild(m_owner);
    }
    void TearDown() override {
        // The extra references go first, so the panels are released while the host is still
        // running.
        m_kept.clear();
        test::HostFixture::TearDown();
        engine::UserDefault::getInstance().reset();
    }

    // Options are set before the panel is added, because adding it to a running scene starts its
    // entry at once, including the sound and the volume change. The extra reference lets a test
    // ask a panel about its parent after it has been removed.
    TestPanel* open(VELDO_Layer* parent, const std::string& name, bool duck = false) {
        TestPanel* panel = TestPanel::create(&m_log, name);
        EXPECT_NE(panel, nullptr);
        panel->setTurnDownVolume(duck);
        panel->setClosePanelSelector(m_owner, &Owner::onClosed);
        m_kept.emplace_back(panel);
        parent->addChild(panel, 93);
        return panel;
    }

    Log m_log;
    engine::Scene* m_scene = nullptr;
    Owner* m_owner = nullptr;
    std::vector<engine::RefPtr<TestPanel>> m_kept;   // panels asked about after they left
};

TEST_F(VELDO_PanelLayerTest, SlidesInOverTheBackdropTakesTheBackKeyAndGivesItBackWhenClosed) {
    (void)test::takePlayedSounds();
    TestPanel* panel = open(m_owner, "panel");
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"boing.mp3"});
    engine::Node* content = panel->getPanelNode();
    EXPECT_FLOAT_EQ(content->getPositionY(), -720.f);   // waits below the screen
    EXPECT_EQ(panel->getBckGray()->getOpacity(), 0);
    // The backdrop picture is 8 wide, so filling 1280 takes a scale of 160.
    EXPECT_FLOAT_EQ(panel->getBckGray()->getScaleX(), 1280.f / 8.f);

    // Half a second is past the backdrop's fade but before the content is required to have
    // arrived, so the two are checked apart.
    advance(0.5f);
    EXPECT_GT(content->getPositionY(), -720.f);
    EXPECT_EQ(panel->getBckGray()->getOpacity(), 255);   // the backdrop takes 0.25 s
    advance(0.5f);
    step();
    EXPECT_FLOAT_EQ(content->getPositionX(), kCx);
    EXPECT_FLOAT_EQ(content->getPositionY(), kCy);
    // No action may remain, or it could move the content again after it has settled.
    EXPECT_EQ(content->getNumberOfRunningActions(), 0u);

    // Back reaches only the panel; a second Back while it slides out does nothing more.
    back();
    EXPECT_TRUE(panel->isClosing());
    back();
    // One entry for two presses: the panel gives up the key as soon as it starts closing.
    EXPECT_EQ(m_log, (Log{"panel back"}));
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"boing.mp3"});
    advance(0.2f);
    EXPECT_EQ(panel->getParent(), m_owner);   // still sliding out (0.3 s)
    // Together 0.35 s, past the 0.3 s slide.
    advance(0.15f);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(panel->getBckGray()->getOpacity(), 0);
    back();
    // "closed" appears once, and ahead of the owner's Back, so the owner hears the key only after
    // the panel is gone.
    EXPECT_EQ(m_log, (Log{"panel back", "closed", "owner back"}));
}

TEST_F(VELDO_PanelLayerTest, BackClosesOnlyTheTopPanelAndThePanelBelowAnswersAgain) {
    TestPanel* lower = open(m_owner, "lower");
    advance(1.0f);
    // The upper panel is a child of the lower one here, not its neighbour.
    TestPanel* upper = open(lower, "upper");
    advance(1.0f);
    back();
    advance(0.5f);
    EXPECT_EQ(upper->getParent(), nullptr);
    EXPECT_EQ(lower->getParent(), m_owner);
    back();
    advance(0.5f);
    back();
    EXPECT_EQ(m_log, (Log{"upper back", "closed", "lower back", "closed", "owner back"}));
}

// Two panels on one layer: the Back key is the top one's alone, and whichever leaves, the key goes to
// the panel still open, not to the layer under both.
TEST_F(VELDO_PanelLayerTest, SiblingPanelsHandTheBackKeyToTheOneStillOpen) {
    // The two orders differ: when the lower panel leaves, the key must stay with the upper one;
    // when the upper leaves, the key must pass down to the lower.
    for (const bool upperLeavesFirst : {false, true}) {
        SCOPED_TRACE(upperLeavesFirst ? "the upper panel leaves first" : "the lower panel leaves first");
        m_log.clear();
        TestPanel* lower = open(m_owner, "lower");
        advance(1.0f);
        TestPanel* upper = open(m_owner, "upper");
        advance(1.0f);
        EXPECT_FALSE(lower->isKeyBackButtonEnabled());
        TestPanel* leaving = upperLeavesFirst ? upper : lower;
        TestPanel* staying = upperLeavesFirst ? lower : upper;
        // Closed through its button, because the Back key would reach only the top panel and could
        // not make the lower one leave first.
        leaving->onBtnCloseClick(nullptr);
        advance(0.5f);
        ASSERT_EQ(leaving->getParent(), nullptr);
        back();
        advance(0.5f);
        EXPECT_EQ(staying->getParent(), nullptr) << "the Back key closed the panel still open";
        back();
        const std::string stayingBack = upperLeavesFirst ? "lower back" : "upper back";
        EXPECT_EQ(m_log, (Log{"closed", stayingBack, "closed", "owner back"}));
    }
}

TEST_F(VELDO_PanelLayerTest, WithTheEntryAnimationOffTheContentWaitsBelowTheScreen) {
    // Created by hand because the animation must be off before the panel is added, and the usual
    // helper adds it straight away. No close callback is set, so the log can hold only the Back
    // entry.
    TestPanel* panel = TestPanel::create(&m_log, "panel");
    ASSERT_NE(panel, nullptr);
    panel->setEnablePanelAnimationOnEnter(false);
    m_owner->addChild(panel);
    advance(1.5f);
    EXPECT_FLOAT_EQ(panel->getPanelNode()->getPositionY(), -720.f);
    EXPECT_EQ(panel->getBckGray()->getOpacity(), 0);
    back();   // still the top panel for the Back key
    EXPECT_EQ(m_log, (Log{"panel back"}));
}

TEST_F(VELDO_PanelLayerTest, WithoutManagingTheKeyOnExitTheLayerBelowStaysDeaf) {
    TestPanel* panel = open(m_owner, "panel");
    // Turned off after the panel has entered: it took the key on the way in but will not give it
    // back on the way out.
    panel->setEnabledManageKeyBackOnExit(false);
    advance(1.0f);
    panel->onBtnCloseClick(nullptr);
    advance(0.5f);
    back();
    // The Back key pressed after closing leaves no trace, since the owner was never switched on
    // again.
    EXPECT_EQ(m_log, (Log{"closed"}));
}

TEST_F(VELDO_PanelLayerTest, SwallowsTouchesAndEndsAPressInProgressBelowWithoutItsAction) {
    VELDO_Button* below = VELDO_Button::create("btnok.png");
    ASSERT_NE(below, nullptr);
    // The button must lie outside the content, so that a tap there tests the backdrop and not the
    // picture.
    below->setPosition(kCx, 100.f);   // outside the panel's content, under the backdrop
    below->setSelectorRelease(m_owner, &Owner::onButton);
    m_owner->addChild(below);

    // The finger goes down before the panel opens and comes up after, so the button has seen a
    // press whose release must not count.
    press(kCx, 100.f);
    open(m_owner, "panel");
    release(kCx, 100.f);   // the panel's entry cut this press off
    advance(1.0f);
    tap(kCx, 100.f);       // the backdrop takes it
    EXPECT_EQ(m_log, Log{});
}

TEST_F(VELDO_PanelLayerTest, TurnsTheSoundDownWhileOpenUnlessSwitchedOff) {
    struct Row {
        const char* what;
        bool duck;
        bool musicDisabled;
        bool effectsDisabled;
        float musicOpen;
        float effectsOpen;
    };
    // Normal volumes are 0.2 for music and 1.0 for effects, and turning down brings either to 0.1.
    // A kind of sound that is switched off in the settings keeps its volume.
    const Row rows[] = {
        {"no ducking", false, false, false, 0.2f, 1.0f},
        {"ducking", true, false, false, 0.1f, 0.1f},
        {"music off", true, true, false, 0.2f, 0.1f},
        {"effects off", true, false, true, 0.1f, 1.0f},
    };
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::UserDefault::getInstance().setBoolForKey("MUSIC_DISABLED", row.musicDisabled);
        // Effects are allowed while the test sound starts, since it needs a playing effect to
        // measure. The row's own setting is applied afterwards, before the panel opens.
        engine::UserDefault::getInstance().setBoolForKey("SFX_DISABLED", false);
        const int music = sound->playBackgroundMusic("boing.mp3", true);
        const int effect = sound->playEffect("boing.mp3", true);
        ASSERT_GE(effect, 0);
        engine::UserDefault::getInstance().setBoolForKey("SFX_DISABLED", row.effectsDisabled);

        TestPanel* panel = open(m_owner, "panel", row.duck);
        EXPECT_FLOAT_EQ(audio.getVolume(music), row.musicOpen);
        EXPECT_FLOAT_EQ(audio.getVolume(effect), row.effectsOpen);
        panel->runCloseAnimationAndRemove();
        advance(0.5f);
        // Both volumes must be back at normal in each row, including those where one was never
        // lowered.
        EXPECT_FLOAT_EQ(audio.getVolume(music), 0.2f);
        EXPECT_FLOAT_EQ(audio.getVolume(effect), 1.0f);
        sound->stopEffect(effect);
        sound->stopBackgroundMusic();
    }
}

TEST_F(VELDO_PanelLayerTest, NestedDuckingPanelsKeepTheSoundDownUntilTheLastLeaves) {
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    const int music = sound->playBackgroundMusic("boing.mp3", true);
    TestPanel* lower = open(m_owner, "lower", true);
    advance(1.0f);
    TestPanel* upper = open(lower, "upper", true);
    advance(1.0f);
    upper->runCloseAnimationAndRemove();
    advance(0.5f);
    // The upper panel has gone but the lower still wants quiet. If each panel simply restored the
    // volume on leaving, it would already be 0.2 here.
    EXPECT_FLOAT_EQ(engine::AudioEngine::shared().getVolume(music), 0.1f);
    lower->runCloseAnimationAndRemove();
    advance(0.5f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::shared().getVolume(music), 0.2f);
    // The count is shared by all panels, so one left over would keep the sound down for panels
    // opened later.
    EXPECT_EQ(VELDO_PanelLayer::duckingPanels(), 0);
    sound->stopBackgroundMusic();
}

} // namespace
