/*
 * Drives the digger toy through taps on its art slots and timed frame advances, checking its state
 * keyword, its animation tracks, the kid reactions and the sounds. The fixture starts the state
 * machine before each test, so the tests begin in the idle state with the heap not yet called. A
 * dig runs from PickGroundState through DropGroundState and GoBackState to idle, while the
 * container drives in and out on its own track. Most timing cases depend on which of the two
 * finishes first. The siren runs beside the states and answers in them too.
 */
#include "RuspaObject.h"

#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "AudioEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Placeholder lengths (assets/skeletons/ruspa.json): heap 1 s; container in 1 s, out 1.2 s; dig 1.5 s,
// unload 1 s, arm back 0.5 s; engine and drive 1 s, arm 0.8 s.
class RuspaObjectTest : public test::ToyFixture {
protected:
    // The order matters: the toy is placed and stepped once before it is enabled, and the state
    // machine starts last. No frame runs after startFSM(), so a test can still see the moment
    // before the heap is called. A failed assertion here keeps the test body from running on a
    // null toy.
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = RuspaObject::create();
        ASSERT_NE(m_toy, nullptr);
        // The toy table's row: (0.775 W, 0.5 H), factors 0.5 and 0.75.
        m_page->placeToy(m_toy, 0.775f, 0.5f, 0.5f, 0.75f);
        step();
        m_toy->setEnabled(true);
        m_toy->startFSM();
    }

    // A toy that was never started has a null state; "none" lets a comparison fail with a readable
    // text instead of dereferencing it.
    [[nodiscard]] std::string keyword() const { return m_toy->getState() ? m_toy->getState()->getKeyword() : "none"; }
    // The slot's centre is looked up again at each tap, so the point follows the toy's current
    // pose, and whichever toy m_toy then points to.
    void tapSlot(const std::string& slot) {
        const engine::Vec2 point = test::slotCentre(m_toy, slot);
        tap(point.x, point.y);
    }
    /// The heap in place: the idle state's first frame called it, 1 s ago.
    void waitForHeap() {
        // The heap needs 1 s to slide in; the extra 0.1 s covers the idle frame that calls it.
        advance(1.1f);
        ASSERT_TRUE(m_toy->isGroundVisible());
    }

    // Empties the page's list as it reads, so each check sees only the reactions since the last
    // one.
    [[nodiscard]] std::vector<std::string> takeKidExpressions() {
        std::vector<std::string> texts = m_page->getKidExpressions();
        m_page->clearKidExpressions();
        return texts;
    }

    RuspaObject* m_toy = nullptr;
};

// Each row must end in idle, because the next row's tap is ignored otherwise.
TEST_F(RuspaObjectTest, EachRegionStartsItsAnimationAndItsEndGoesBackToIdle) {
    struct Case {
        const char* slot;
        const char* state;
        const char* animation;
        float seconds;
        bool kidReacts;
    };
    const Case cases[] = {
        {"touch_engine", "EngineState", "motor", 1.0f, true},
        {"touch_move", "MoveState", "move", 1.0f, false},
        {"touch_arm", "MoveArmState", "move_arm", 0.8f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        tapSlot(c.slot);
        EXPECT_EQ(keyword(), c.state);
        EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kBodyTrack), c.animation);
        EXPECT_EQ(takeKidExpressions(), c.kidReacts ? std::vector<std::string>{"TODO"} : std::vector<std::string>{});
        // A reaction wrongly posted by this tap would show up in the next row's check, or in the
        // one after the loop, which expects exactly one.
        tapSlot("touch_engine");   // busy with its animation: ignored
        EXPECT_EQ(keyword(), c.state);
        advance(c.seconds);
        EXPECT_EQ(keyword(), "IdleState");
    }
    // The engine posts the kid reaction each time it starts.
    tapSlot("touch_engine");
    EXPECT_EQ(takeKidExpressions(), std::vector<std::string>{"TODO"});
}

TEST_F(RuspaObjectTest, HeapSlidesInOnTheFirstIdleFrameAndIgnoresTapsUntilItStands) {
    // Starting the state machine does not call the heap by itself; the idle state's first update
    // does.
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kGroundTrack), "");
    step();
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kGroundTrack), "terra_enter");
    EXPECT_FALSE(m_toy->isGroundVisible());
    advance(0.5f);
    tapSlot("touch_terra");
    EXPECT_EQ(keyword(), "IdleState");
    waitForHeap();
    tapSlot("touch_terra");
    EXPECT_EQ(keyword(), "PickGroundState");
}

TEST_F(RuspaObjectTest, DigThatEndsWithTheContainerReadyUnloadsByItselfAndTheContainerLeaves) {
    waitForHeap();
    tapSlot("touch_terra");
    ASSERT_EQ(keyword(), "PickGroundState");
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kContainerTrack), "cassone_enter");
    // At 1.2 s the container's 1 s entry is over, but the 1.5 s dig is not. The next 0.4 s brings
    // the total to 1.6 s, just past the end of the dig.
    advance(1.2f);   // the container stands ready; the digging goes on
    EXPECT_TRUE(m_toy->isContainerVisible());
    tapSlot("touch_cassone");   // during the digging: ignored
    EXPECT_EQ(keyword(), "PickGroundState");
    advance(0.4f);   // the digging ends: no tap needed
    EXPECT_EQ(keyword(), "DropGroundState");
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kBodyTrack), "terra_scarico");
    advance(1.0f);
    EXPECT_EQ(keyword(), "GoBackState");
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kContainerTrack), "cassone_exit");
    advance(0.5f);
    EXPECT_EQ(keyword(), "IdleState");
    // The container's 1.2 s exit began together with the arm's 0.5 s return, so it outlasts the
    // return to idle by about 0.7 s.
    advance(0.8f);
    EXPECT_FALSE(m_toy->isContainerVisible());
    EXPECT_FALSE(m_toy->isContainerAnimating());
    EXPECT_TRUE(m_toy->isGroundVisible()) << "the heap stays for good";
}

TEST_F(RuspaObjectTest, DigThatEndsBeforeTheContainerStandsWaitsForATapOnIt) {
    waitForHeap();
    tapSlot("touch_cassone");   // idle: the container is not there
    EXPECT_EQ(keyword(), "IdleState");
    tapSlot("touch_terra");
    // A slow truck: it needs 4 s to arrive.
    m_toy->getSkeleton()->getCurrent(RuspaObject::kContainerTrack)->setTimeScale(0.25f);
    // The dig ends at 1.5 s with the truck only part of the way in. The state stays
    // PickGroundState but is no longer busy, which is what lets a later tap on the container
    // through.
    advance(2.0f);
    EXPECT_EQ(keyword(), "PickGroundState");
    EXPECT_FALSE(m_toy->getState()->m_busy);
    // 4.5 s in total, past the truck's 4 s. Its arrival does not start the unloading: that happens
    // by itself only when the container already stands as the digging ends.
    advance(2.5f);
    ASSERT_TRUE(m_toy->isContainerVisible());
    EXPECT_EQ(keyword(), "PickGroundState") << "waits for the child";
    tapSlot("touch_cassone");
    EXPECT_EQ(keyword(), "DropGroundState");
}

TEST_F(RuspaObjectTest, DigStartedWhileTheLastContainerLeavesCallsItBackWhenTheDiggingEnds) {
    waitForHeap();
    tapSlot("touch_terra");
    // Dig and unload take 1.5 + 1 = 2.5 s, so the container has been leaving for about 0.1 s here.
    advance(2.6f);   // dig, then unload by itself
    ASSERT_EQ(keyword(), "GoBackState");
    // About 3.2 s after the first tap: the arm was back at 3 s, but the container is not gone
    // until 3.7 s. The second dig has to start inside that gap.
    advance(0.6f);   // the arm is back; the container still drives out
    ASSERT_EQ(keyword(), "IdleState");
    ASSERT_TRUE(m_toy->isContainerAnimating());
    tapSlot("touch_terra");
    ASSERT_EQ(keyword(), "PickGroundState");
    advance(1.6f);   // the digging ends after the container has gone: it is called again
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kContainerTrack), "cassone_enter");
    EXPECT_EQ(keyword(), "PickGroundState");
    // The container called at the end of the digging needs its full 1 s to arrive, and as the dig
    // is already over, only a tap starts the unloading.
    advance(1.1f);
    tapSlot("touch_cassone");
    EXPECT_EQ(keyword(), "DropGroundState");
}

TEST_F(RuspaObjectTest, SirenTogglesInEveryStateAndItsStoppedSoundIsForgotten) {
    auto& audio = engine::AudioEngine::shared();
    (void)test::takePlayedSounds();
    // The heap must stand before the siren goes on, since the dig below starts with a tap on it.
    waitForHeap();
    tapSlot("touch_sirena");
    EXPECT_TRUE(m_toy->isSirenOn());
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kSirenTrack), "sirena");
    const auto& records = audio.getPlayRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "ruspa_siren.mp3");
    EXPECT_TRUE(records[0].loop);
    // The id is kept so that this very playback can be checked after the siren is switched off,
    // and told apart from the second one.
    const int sirenId = records[0].id;
    EXPECT_TRUE(audio.isPlaying(sirenId));

    tapSlot("touch_terra");   // digging: the siren still answers
    tapSlot("touch_sirena");
    EXPECT_EQ(keyword(), "PickGroundState");
    EXPECT_FALSE(m_toy->isSirenOn());
    EXPECT_EQ(test::playing(m_toy->getSkeleton(), RuspaObject::kSirenTrack), "stop_sirena");
    EXPECT_FALSE(audio.isPlaying(sirenId));

    // The container arrived at 1 s, so the dig's end at 1.5 s leads straight into unloading,
    // without a tap.
    advance(1.6f);   // unloading
    ASSERT_EQ(keyword(), "DropGroundState");
    tapSlot("touch_sirena");
    EXPECT_EQ(keyword(), "DropGroundState");
    EXPECT_TRUE(m_toy->isSirenOn());
    const int secondId = audio.getPlayRecords().back().id;
    EXPECT_NE(secondId, sirenId);
    // Removing the toy stops the siren that plays.
    m_toy->removeFromParent();
    // The fixture's pointer must not be used once the toy has left its parent; the siren is
    // checked through the audio engine alone.
    m_toy = nullptr;
    step();
    EXPECT_FALSE(audio.isPlaying(secondId));
}

TEST_F(RuspaObjectTest, ArtSoundEventsPlayTheirNames) {
    (void)test::takePlayedSounds();
    tapSlot("touch_engine");
    // The sound comes from an event in the engine animation, not from the tap itself, so some
    // frames must run first.
    step(10);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"ruspa_motor.mp3"});
}

TEST_F(RuspaObjectTest, DisabledToyAndToyBeforeItsStartIgnoreTouches) {
    // Disabling stops the touches but leaves the current state as it was.
    m_toy->setEnabled(false);
    tapSlot("touch_engine");
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_TRUE(takeKidExpressions().empty());

    auto* fresh = RuspaObject::create();
    ASSERT_NE(fresh, nullptr);
    m_page->placeToy(fresh, 0.775f, 0.5f, 0.5f, 0.75f);
    m_toy->removeFromParent();
    // tapSlot() works on m_toy, so the new toy must take its place before the tap; the old one is
    // removed first, leaving one digger on the page.
    m_toy = fresh;
    step();
    fresh->setEnabled(true);
    tapSlot("touch_engine");
    // Enabled but never started, the toy has no state to take the tap, and the touch must not
    // create one.
    EXPECT_EQ(fresh->getState(), nullptr);
    EXPECT_TRUE(takeKidExpressions().empty());
}

} // namespace
