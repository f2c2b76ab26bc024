/*
 * Checks when animation callbacks fire and what pose the skeleton holds, by stepping an animation
 * state in fixed eighths of a second. Each step updates the state's clocks and then applies the
 * pose to the skeleton, and listeners append a line stamped with the step number to a shared log.
 * The table-driven test replays scripts of requests and compares whole logs, so a missing, extra
 * or reordered callback fails it. The other tests read bones, slots and track entries directly,
 * covering mixing, time scales, requests made from inside callbacks, and rejected input.
 */
#include "AnimationState.h"
#include "LogCapture.h"
#include "Skeleton.h"
#include "SpineFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An exact binary fraction, so that loop ends and key times are hit without rounding.
constexpr float kStep = 0.125f;

/// The animated test skeleton with a state whose callbacks (all kinds but dispose) are logged as
/// "s<step> <kind> <animation>[ <event>]".
class StateFixture : public ::testing::Test {
protected:
    // Some tests call this again between cases to get a fresh skeleton and state. It resets
    // neither the log nor the step number, so a caller that depends on those must reset them
    // itself.
    void SetUp() override {
        data = test::loadSource("test_animated");
        ASSERT_TRUE(data);
        skeleton = std::make_unique<spine::Skeleton>(data);
        stateData = std::make_shared<spine::AnimationStateData>(data);
        state = std::make_unique<spine::AnimationState>(stateData);
        auto record = [this](const char* kind) {
            // Only the pointer to the kind is captured, which works because the callers pass
            // string literals.
            return [this, kind](spine::TrackEntry& e) { log.push_back(prefix() + kind + " " + e.getAnimation().getName()); };
        };
        state->setStartListener(record("start"));
        state->setInterruptListener(record("interrupt"));
        state->setEndListener(record("end"));
        state->setCompleteListener(record("complete"));
        state->setEventListener([this](spine::TrackEntry& e, const spine::Event& event) {
            log.push_back(prefix() + "event " + e.getAnimation().getName() + " " + event.getName());
        });
    }

    std::string prefix() const { return "s" + std::to_string(stepNumber) + " "; }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Counted before the update, so callbacks fired during the first step are stamped s1,
            // and s0 is left for those fired by a request made before any step.
            ++stepNumber;
            state->update(kStep);
            state->apply(*skeleton);
        }
    }

    float boneX(const char* bone) const { return skeleton->findBone(bone)->getX(); }

    std::shared_ptr<spine::SkeletonData> data;
    std::unique_ptr<spine::Skeleton> skeleton;
    std::shared_ptr<spine::AnimationStateData> stateData;
    std::unique_ptr<spine::AnimationState> state;
    std::vector<std::string> log;
    int stepNumber = 0;
};

struct Action {
    int afterSteps;                   ///< runs once that many steps are done; logged with that step number
    std::function<void(spine::AnimationState&)> run;
};

struct TimingCase {
    const char* name;
    std::vector<Action> actions;
    // Total steps to run; the expected list must cover every callback up to then.
    int steps;
    std::vector<std::string> expected;
};

} // namespace

// "move" is a one-shot of 1 s (event step at 0.5, play_sound at 1); "spin" a 1 s loop (step at 0.25,
// play_sound at 1). A step is 1/8 s.
TEST_F(StateFixture, CallbackTimingFollowsTheDocumentedSemantics) {
    using S = spine::AnimationState;
    // Time carries over when a queued entry takes its turn. "move" ends at 1 s, step 8; "spin"
    // starts in step 9 with 0.125 s already on its clock, so its key at 0.25 s fires in step 10.
    // The replaced entry ends a step or more after its interrupt. With a 0.25 s mix, the queued
    // empty animation is due at 1 - 0.25 = 0.75 s, step 6, and starts in step 7, so the final
    // event and completion of "move" never come.
    const std::vector<TimingCase> cases = {
        {"one-shot completes once",
         {{0, [](S& s) { s.setAnimation(0, "move", false); }}},
         16,
         {"s0 start move", "s4 event move step", "s8 event move play_sound", "s8 complete move"}},
        {"loop completes at every loop end, each event once per crossing",
         {{0, [](S& s) { s.setAnimation(0, "spin", true); }}},
         28,
         {"s0 start spin", "s2 event spin step", "s8 event spin play_sound", "s8 complete spin", "s10 event spin step",
          "s16 event spin play_sound", "s16 complete spin", "s18 event spin step", "s24 event spin play_sound",
          "s24 complete spin", "s26 event spin step"}},
        {"queued behind a running one-shot starts at its end",
         {{0, [](S& s) { s.setAnimation(0, "move", false); s.addAnimation(0, "spin", true, 0.f); }}},
         10,
         {"s0 start move", "s4 event move step", "s8 event move play_sound", "s8 complete move", "s9 interrupt move",
          "s9 start spin", "s10 end move", "s10 event spin step"}},
        {"queued behind a loop starts at the end of the loop in progress",
         {{0, [](S& s) { s.setAnimation(0, "spin", true); }}, {4, [](S& s) { s.addAnimation(0, "move", false, 0.f); }}},
         10,
         {"s0 start spin", "s2 event spin step", "s8 event spin play_sound", "s8 complete spin", "s9 interrupt spin",
          "s9 start move", "s10 end spin"}},
        {"queued behind a completed one-shot starts at the next update",
         {{0, [](S& s) { s.setAnimation(0, "move", false); }}, {12, [](S& s) { s.addAnimation(0, "spin", true, 0.f); }}},
         14,
         {"s0 start move", "s4 event move step", "s8 event move play_sound", "s8 complete move", "s13 interrupt move",
          "s13 start spin", "s14 end move", "s14 event spin step"}},
        {"queued with a delay waits that long after the last entry starts",
         {{0, [](S& s) { s.setAnimation(0, "spin", true); s.addAnimation(0, "move", false, 0.5f); }}},
         6,
         {"s0 start spin", "s2 event spin step", "s5 interrupt spin", "s5 start move", "s6 end spin"}},
        {"a replaced entry never completes",
         {{0, [](S& s) { s.setAnimation(0, "move", false); }}, {4, [](S& s) { s.setAnimation(0, "spin", true); }}},
         12,
         {"s0 start move", "s4 event move step", "s4 interrupt move", "s4 start spin", "s6 end move",
          "s6 event spin step", "s12 event spin play_sound", "s12 complete spin"}},
        {"a cleared entry and its queue never call back again",
         {{0, [](S& s) { s.setAnimation(0, "move", false); s.addAnimation(0, "spin", true, 0.f); }},
          {4, [](S& s) { s.clearTrack(0); }}},
         16,
         {"s0 start move", "s4 event move step", "s4 end move"}},
        {"time scale 0 freezes an entry without completing it",
         {{0, [](S& s) { s.setAnimation(0, "move", false)->setTimeScale(0.f); }}},
         16,
         {"s0 start move"}},
        {"an empty animation queued behind a one-shot mixes it out before its end",
         {{0, [](S& s) { s.setAnimation(0, "move", false); s.addEmptyAnimation(0, 0.25f, 0.f); }}},
         12,
         {"s0 start move", "s4 event move step", "s7 interrupt move", "s7 start <empty>", "s7 complete <empty>",
          "s9 end move", "s10 end <empty>"}},
        {"sparse tracks run side by side",
         {{0, [](S& s) { s.setAnimation(100, "move", false); s.setAnimation(3, "spin", true); }}},
         8,
         {"s0 start move", "s0 start spin", "s2 event spin step", "s4 event move step", "s8 event spin play_sound",
          "s8 complete spin", "s8 event move play_sound", "s8 complete move"}},
    };
    for (const TimingCase& c : cases) {
        SetUp();
        // Needed on every pass, since the log and step number would otherwise carry over from the
        // previous case.
        log.clear();
        stepNumber = 0;
        // Actions run between steps: those for 0 come before the first step, and the bound is
        // inclusive so that one could also run after the last.
        for (int s = 0; s <= c.steps; ++s) {
            for (const Action& a : c.actions)
                if (a.afterSteps == s) a.run(*state);
            if (s < c.steps) step();
        }
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(StateFixture, OneShotHoldsItsLastFrameAndClearingFreezesThePose) {
    state->setAnimation(0, "move", false);
    step(12);
    // Twelve steps are 1.5 s, half a second past the end, and the entry is still current and holds
    // x at 100.
    EXPECT_FLOAT_EQ(boneX("body"), 100.f);
    ASSERT_TRUE(state->getCurrent(0));
    EXPECT_TRUE(state->getCurrent(0)->isComplete());

    state->setAnimation(0, "move", false);
    step(4);
    EXPECT_FLOAT_EQ(boneX("body"), 50.f);
    state->clearTrack(0);
    // Stepping on with the track empty must not move the bone: clearing leaves the half-way pose
    // and does not bring back the setup pose.
    step(4);
    EXPECT_EQ(state->getCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(boneX("body"), 50.f);
}

TEST_F(StateFixture, EmptyAnimationWithAMixReturnsToTheSetupPose) {
    struct Case {
        float mix;
        int stepsToHalf;
        int stepsToSetup;
    };
    // A 0.5 s mix is half done after 2 steps of 0.125 s and complete after 4. With no mix there is
    // no half-way point to check, and one step is enough to reach the setup pose.
    for (Case c : {Case{0.5f, 2, 4}, Case{0.f, 0, 1}}) {
        SetUp();
        stepNumber = 0;
        state->setAnimation(0, "move", false);
        state->setAnimation(1, "fade", false);
        step(8);
        EXPECT_FLOAT_EQ(boneX("body"), 100.f);
        EXPECT_EQ(skeleton->findSlot("face")->getAttachment(), nullptr);
        state->setEmptyAnimation(0, c.mix);
        state->setEmptyAnimation(1, c.mix);
        if (c.stepsToHalf > 0) {
            step(c.stepsToHalf);
            EXPECT_FLOAT_EQ(boneX("body"), 50.f) << "mix " << c.mix;
        }
        step(c.stepsToSetup - c.stepsToHalf);
        EXPECT_FLOAT_EQ(boneX("body"), 0.f) << "mix " << c.mix;
        EXPECT_FLOAT_EQ(skeleton->findSlot("head")->getColor().a, 1.f) << "mix " << c.mix;
        EXPECT_FLOAT_EQ(skeleton->findBone("arm")->getShearX(), 0.f) << "mix " << c.mix;
        // The attachment was gone at the end of the animations, so its return shows that the mix
        // restores attachments as well as bone values and colours.
        ASSERT_TRUE(skeleton->findSlot("face")->getAttachment());
        EXPECT_EQ(skeleton->findSlot("face")->getAttachment()->getName(), "face_happy");
        step(4);
        EXPECT_EQ(state->getCurrent(0), nullptr) << "the empty entry ends after its mix";
        EXPECT_FLOAT_EQ(boneX("body"), 0.f);
    }
}

TEST_F(StateFixture, TimeScalesMultiply) {
    state->setTimeScale(2.f);
    spine::TrackEntry* entry = state->setAnimation(0, "move", false);
    entry->setTimeScale(1.5f);
    step();
    // The factors multiply to 3, so one step advances 0.375 s; "move" travels 100 units per
    // second, which gives x = 37.5.
    EXPECT_FLOAT_EQ(entry->getTrackTime(), kStep * 3.f);
    EXPECT_FLOAT_EQ(boneX("body"), 37.5f);
}

TEST_F(StateFixture, TrackAndAnimationTimesAtLoopEnds) {
    spine::TrackEntry* entry = state->setAnimation(0, "spin", true);
    // Before the first apply there is no last time, and -1 marks that.
    EXPECT_FLOAT_EQ(entry->getAnimationLast(), -1.f);
    std::vector<float> completionTimes;
    entry->setCompleteListener([&](spine::TrackEntry& e) { completionTimes.push_back(e.getTrackTime()); });
    step(20);
    EXPECT_EQ(completionTimes, (std::vector<float>{1.f, 2.f}));
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 2.5f);
    // The track time runs on across loops while the animation time wraps: 20 steps are 2.5 s,
    // which is 0.5 s into the third loop.
    EXPECT_FLOAT_EQ(entry->getAnimationLast(), 0.5f);
    EXPECT_FLOAT_EQ(entry->getAnimationEnd(), 1.f);
}

TEST_F(StateFixture, ListenerMayRestartItsOwnTrackFromItsCompletion) {
    int restarts = 0;
    std::function<void(spine::TrackEntry&)> again = [&](spine::TrackEntry& e) {
        // The counter rises on every completion, so it ends at 3 although only two restarts are
        // made. Each new entry gets the same listener again, because a listener set on an entry
        // belongs to that entry alone.
        if (++restarts < 3) state->setAnimation(e.getTrackIndex(), "move", false)->setCompleteListener(again);
    };
    state->setAnimation(0, "move", false)->setCompleteListener(again);
    // Three runs of 8 steps finish at step 24; the remaining 16 steps would reveal a further
    // restart.
    step(40);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "s8 complete move"), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.ends_with("start move"); }), 3);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.ends_with("complete move"); }), 3);
}

TEST_F(StateFixture, ListenersMayClearAllTracksInsideACallback) {
    // Both tracks are emptied while the state is still delivering callbacks, so the state must
    // cope with losing the very entry whose event it is handling.
    state->setAnimation(0, "move", false)->setEventListener([&](spine::TrackEntry&, const spine::Event& e) {
        if (e.getName() == "step") state->clearTracks();
    });
    state->setAnimation(1, "spin", true);
    step(16);
    // The step event of "move" clears both tracks; spin's later events and completion never come.
    EXPECT_EQ(log.back(), "s4 end spin");
    EXPECT_EQ(std::count(log.begin(), log.end(), "s4 end move"), 1);
}

TEST_F(StateFixture, EventsArriveAfterThePoseIsApplied) {
    // Starts at a value the bone never has, so a listener that is not called fails the check too.
    float worldX = -1.f;
    state->setAnimation(0, "move", false)->setEventListener([&](spine::TrackEntry&, const spine::Event& e) {
        if (e.getName() == "step") worldX = skeleton->findBone("arm")->getWorldX();
    });
    // The event falls in step 4. The pose of step 3 would give 37.5 + 50 = 87.5, so 100 proves the
    // new pose is already in place.
    step(4);
    EXPECT_FLOAT_EQ(worldX, 100.f); // body at 50, arm 50 further
}

TEST_F(StateFixture, EventValuesComeFromTheKeyOrTheEventDefaults) {
    std::vector<std::pair<std::string, int>> seen;
    state->setEventListener([&](spine::TrackEntry&, const spine::Event& e) {
        seen.emplace_back(e.getName() + ":" + e.getStringValue(), e.intValue);
    });
    state->setAnimation(0, "move", false);
    state->setAnimation(1, "spin", true);
    step(8);
    // The order follows time first: "spin" reaches its step key at 0.25 s with value 1, "move" at
    // 0.5 s with 7. Both sounds fall at 1 s, where track 0 goes before track 1.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"step:", 1}, {"step:", 7}, {"play_sound:move_end.mp3", 0}, {"play_sound:spin.mp3", 0}}));
}

TEST_F(StateFixture, MixDurationsByNameCrossFade) {
    EXPECT_TRUE(stateData->setMix("move", "lift", 0.5f));
    // Captures from here so that the unknown name accounts for exactly one warning.
    test::LogCapture capture;
    EXPECT_FALSE(stateData->setMix("move", "no_such", 0.5f));
    EXPECT_EQ(capture.warnings(), 1);

    state->setAnimation(0, "move", false);
    step(8);
    spine::TrackEntry* lift = state->setAnimation(0, "lift", false);
    EXPECT_FLOAT_EQ(lift->getMixDuration(), 0.5f);
    ASSERT_TRUE(lift->getMixingFrom());
    step(2);
    // Half way through the mix: move's x is half gone, lift's y half in (lift keys y 40 × t).
    EXPECT_FLOAT_EQ(boneX("body"), 50.f);
    // Five steps in all make 0.625 s, past the 0.5 s mix, so the old entry is let go and its x no
    // longer contributes.
    step(3);
    EXPECT_EQ(lift->getMixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(boneX("body"), 0.f);
}

TEST_F(StateFixture, BadRequestsGiveNoneWithAWarning) {
    test::LogCapture capture;
    EXPECT_EQ(state->setAnimation(0, "no_such", false), nullptr);
    EXPECT_EQ(state->addAnimation(0, "no_such", false, 0.f), nullptr);
    EXPECT_EQ(state->setAnimation(-1, "move", false), nullptr);
    // The limit is itself out of range, so track indices must stay below it.
    EXPECT_EQ(state->setAnimation(spine::AnimationState::kMaxTracks, "move", false), nullptr);
    EXPECT_EQ(capture.warnings(), 4);
    state->clearTrack(57); // nothing there: no effect
    EXPECT_EQ(state->getCurrent(57), nullptr);
    // Rejected requests must not fire a start callback or any other.
    EXPECT_TRUE(log.empty());
}
