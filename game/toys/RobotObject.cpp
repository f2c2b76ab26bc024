/*
 * Runs a robot toy as a state machine: touches, animation ends and an idle countdown all become
 * integer inputs, and the current state answers each with a new state or null to stay. A challenge
 * passes through a start state, a waiting state and a success or failure state, then falls back to
 * idle. The states hold the transitions and animation names, while the toy's play, start, wait and
 * end helpers drive the skeleton and send back the input that moves the machine on. The art must
 * be loaded before the machine starts, since entering the first state already plays an animation.
 */
#include "RobotObject.h"

#include "KidReaction.h"
#include "ToySound.h"
#include "TrackCompletion.h"

#include "ToyRandom.h"
#include "ToySlot.h"

#include "Log.h"
#include "Random.h"

#include "Event.h"
#include "SkeletonAnimation.h"
#include "Slot.h"
#include "TrackEntry.h"

#include <array>

namespace {

constexpr const char* kLogTag = "ROBOT";
constexpr const char* kPlaySoundEvent = "play_sound";
// The width is the 780.6 of `m_designSize`: 0.15 × 780.6 = 117.09. Nothing ties the two together,
// so a new design width needs a new value here.
constexpr float kSnapDistance = 117.09f;   // 0.15 × the design width

// The art's sound families: a "play_sound" naming one of these plays a random variant of it.
constexpr std::array<SoundTemplate, 12> kRobotSounds = {{
    {"robot_arm_back_%d.mp3", 2},
    {"robot_charge_%d.mp3", 3},
    {"robot_fail_%d.mp3", 7},
    {"robot_fly_fail_%d.mp3", 2},
    {"robot_fly_fail_fall_%d.mp3", 3},
    {"robot_fly_success_%d.mp3", 5},
    {"robot_hit_%d.mp3", 3},
    {"robot_punch_%d.mp3", 9},
    {"robot_shot_load_%d.mp3", 3},
    {"robot_shot_fail_%d.mp3", 5},
    {"robot_shot_success_%d.mp3", 7},
    {"target_taunt_%d.mp3", 3},
}};

} // namespace

// ---- creation ----

RobotObject* RobotObject::create(const std::string& skeletonFile, const std::string& atlasFile) {
    auto* robot = new RobotObject();
    // A failed robot is deleted directly because it has not been autoreleased yet. A successful
    // one is autoreleased, so the caller must add it to a parent or retain it to keep it.
    if (!robot->initRobot(skeletonFile, atlasFile)) {
        engine::logError(std::string(kLogTag) + ": the robot could not be made from " + skeletonFile);
        delete robot;
        return nullptr;
    }
    robot->autorelease();
    return robot;
}

bool RobotObject::initRobot(const std::string& skeletonFile, const std::string& atlasFile) {
    // Everything below needs the loaded skeleton, so a failed load leaves before any slot is
    // looked up.
    if (!initWithBinary(skeletonFile, atlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_blueButtonSlot = findToySlot(skeleton, "touch_btn_blue", kLogTag);
    m_redButtonSlot = findToySlot(skeleton, "touch_btn_red", kLogTag);
    m_yellowButtonSlot = findToySlot(skeleton, "touch_btn_yellow", kLogTag);
    m_targetSlot = findToySlot(skeleton, "touch_target", kLogTag);
    m_bodySlot = findToySlot(skeleton, "touch_robot", kLogTag);
    // The listener captures nothing and asks no state, so the art's sounds play on the puzzle twin
    // as well as on the playable robot.
    skeleton->setEventListener([](spine::TrackEntry&, const spine::Event& event) {
        if (event.getName() == kPlaySoundEvent) (void)playToyEventSound(event.getStringValue(), kRobotSounds);
    });
    (void)addPiece("touch_arm1", "arm1");
    (void)addPiece("touch_arm2", "arm2");
    (void)addPiece("touch_gamba1", "gamba1");
    (void)addPiece("touch_gamba2", "gamba2");
    (void)addPiece("touch_testa", "head");
    // The two body slots are registered as fixed, apart from the five pieces above. As with the
    // pieces, the result is dropped, so a refused slot does not fail the creation.
    for (const char* fixed : {"robot_png_spine/body1", "robot_png_spine/body2"}) (void)addFixedSlot(fixed);
    m_snapDistance = kSnapDistance;
    return true;
}

// ---- the state machine ----

void RobotObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

// The time step is passed on, but the idle countdown counts calls, not seconds, so its real length
// follows the frame rate.
void RobotObject::update(float dt) { m_fsm.updateState(dt, *this); }

// The first state accepts only `Done`, so button presses are ignored until "robot_touch1" has
// ended and idle begins.
void RobotObject::startFSM() {
    (void)getSkeleton()->setAnimation(kIntroTrack, "animation", false);
    (void)m_fsm.start(*this, new RobotTouch1State());
}

void RobotObject::eventPressedInternal(engine::Touch* touch) {
    if (!getIsComplete()) return;   // the puzzle twin: its pieces are dragged, nothing plays
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The order settles overlaps: a point inside both a button and the body counts as the button,
    // and one press sends at most one input.
    if (slotContainsPoint(m_blueButtonSlot, point)) {
        handleInput(Blue);
    } else if (slotContainsPoint(m_redButtonSlot, point)) {
        handleInput(Red);
    } else if (slotContainsPoint(m_yellowButtonSlot, point)) {
        handleInput(Yellow);
    } else if (slotContainsPoint(m_targetSlot, point)) {
        handleInput(Target);
    } else if (slotContainsPoint(m_bodySlot, point)) {
        // An even draw: u = 0.7 gives 0.4 and sends `BodyTouch1`, while u = 0.5 gives 0 and sends
        // `BodyTouch2`. No state acts on either input.
        handleInput(2.f * toyUnitRandom() - 1.f > 0.f ? BodyTouch1 : BodyTouch2);
    }
}

// Only the input number is kept, not the state that asked, so it goes to whichever state is
// current when the track ends. With a missing animation it is sent before this call returns, hence
// possibly from inside a state's `enter`.
void RobotObject::playOnce(int track, const std::string& animation, int input) {
    // The callback belongs to this node's skeleton, so the node outlives it.
    whenTrackCompletes(getSkeleton()->setAnimation(track, animation, false), [this, input] { handleInput(input); });
}

void RobotObject::startChallenge(const char* arrive, const char* stand, const char* start) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    (void)skeleton->setAnimation(m_targetTrack, arrive, false);
    (void)skeleton->addAnimation(m_targetTrack, stand, true);
    // Comes last because a missing `start` sends `Started` at once; the target's animations must
    // already be set by then, or they would overwrite those of a later state.
    playOnce(m_robotTrack, start, Started);
}

void RobotObject::waitChallenge(const char* stand, int loops) {
    spine::TrackEntry* entry = getSkeleton()->setAnimation(m_robotTrack, stand, true);
    if (!entry) {
        handleInput(Timeout);   // no waiting animation: no time to answer
        return;
    }
    // The listener runs at the end of every loop, while the track time keeps growing across loops.
    // With a 2 s animation and `loops` = 3, the ends give 2 / 2 = 1, 4 / 2 = 2 and 6 / 2 = 3, and
    // only the third sends `Timeout`.
    entry->setCompleteListener([this, loops](spine::TrackEntry& waiting) {
        // Loops counted as the animation state counts them, so the last one is never missed.
        const float end = waiting.getAnimationEnd();
        // The zero-length test comes first to avoid dividing by zero; such an animation times out
        // at its first completion.
        if (end <= 0.f || waiting.getTrackTime() / end >= static_cast<float>(loops)) handleInput(Timeout);
    });
}

void RobotObject::endChallenge(const char* targetAnimation, const char* robotAnimation, bool success) {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    (void)skeleton->setAnimation(m_targetTrack, targetAnimation, false);
    // `Done` is handled before the target track is cleared, so a state entered on `Done` must not
    // start anything on that track: after a success it would be wiped. Idle uses the robot track
    // only. After a failure the track is left alone until the next challenge replaces its
    // animation.
    whenTrackCompletes(skeleton->setAnimation(m_robotTrack, robotAnimation, false), [this, success] {
        handleInput(Done);
        if (success) getSkeleton()->clearTrack(m_targetTrack);
    });
    // Posted as the success animation begins, not when it ends.
    if (success) KidReaction::postKidExpression();
}

// ---- states ----

RobotState* RobotTouch1State::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
void RobotTouch1State::enter(RobotObject& toy) { toy.playOnce(toy.getRobotTrack(), "robot_touch1", RobotObject::Done); }

RobotState* RobotTouch2State::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
void RobotTouch2State::enter(RobotObject& toy) { toy.playOnce(toy.getRobotTrack(), "robot_touch2", RobotObject::Done); }

// A draw of 0.5 gives 600 × 0.5 = 300 updates, about 5 s at 60 frames per second. Each return to
// idle draws again.
RobotIdleState* RobotIdleState::createFresh() { return new RobotIdleState(RobotObject::kIdleFramesSpan * toyUnitRandom()); }

// `Target` is ignored here too, as it counts only while a challenge waits for its answer.
RobotState* RobotIdleState::handleInput(RobotObject&, int input) {
    switch (input) {
    case RobotObject::Blue: return new RobotFlyStartState();
    case RobotObject::Yellow: return new RobotShotStartState();
    case RobotObject::Red: return new RobotPunchStartState();
    default: return nullptr;   // the body touches among them: the robot just breathes on
    }
}

// When the countdown runs out, the robot sends itself a button input, so a challenge it starts
// takes the same path as one the child starts. A remainder of 0, 1 or 2 picks fly, punch or shot:
// rand() = 7 gives 7 % 3 = 1, `Red`, the punch. The call changes the state, so it stays the last
// statement.
void RobotIdleState::updateState(float, RobotObject& toy) {
    m_framesLeft -= 1.f;
    if (m_framesLeft > 0.f) return;
    constexpr int kChallenges[] = {RobotObject::Blue, RobotObject::Red, RobotObject::Yellow};
    toy.handleInput(kChallenges[engine::Random::rand() % 3]);
}

void RobotIdleState::enter(RobotObject& toy) { (void)toy.getSkeleton()->setAnimation(toy.getRobotTrack(), "robot_breath", true); }

// Fly: blue, one waiting loop.
RobotState* RobotFlyStartState::handleInput(RobotObject&, int input) {
    // Presses made while the target is still arriving are dropped, not remembered; the answer
    // counts only from the waiting state on.
    return input == RobotObject::Started ? new RobotFlyStandState() : nullptr;
}
void RobotFlyStartState::enter(RobotObject& toy) { toy.startChallenge("blue_arrive", "blue_stand", "fly_start"); }

RobotState* RobotFlyStandState::handleInput(RobotObject&, int input) {
    // A touch on the body falls to the default, so it neither loses the challenge nor stops the
    // wait.
    switch (input) {
    case RobotObject::Blue:
    case RobotObject::Target: return new RobotFlySuccessState();
    case RobotObject::Yellow:
    case RobotObject::Red:
    case RobotObject::Timeout: return new RobotFlyFailState();
    default: return nullptr;
    }
}
void RobotFlyStandState::enter(RobotObject& toy) { toy.waitChallenge("fly_stand", RobotObject::kFlyLoops); }

RobotState* RobotFlySuccessState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
void RobotFlySuccessState::enter(RobotObject& toy) { toy.endChallenge("blue_stop", "fly_inthesky", true); }

RobotState* RobotFlyFailState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
// The space in "blue_go away" is part of the animation's name, as in the red and yellow ones; the
// lookup is by exact name.
void RobotFlyFailState::enter(RobotObject& toy) { toy.endChallenge("blue_go away", "fly_fall", false); }

// Punch: red, three waiting loops.
RobotState* RobotPunchStartState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Started ? new RobotPunchStandState() : nullptr;
}
void RobotPunchStartState::enter(RobotObject& toy) { toy.startChallenge("red_arrive", "red_stand", "punch_start"); }

// The same rule as the fly wait with the colours exchanged: here `Blue` is a wrong answer and
// `Red` the right one.
RobotState* RobotPunchStandState::handleInput(RobotObject&, int input) {
    switch (input) {
    case RobotObject::Red:
    case RobotObject::Target: return new RobotPunchSuccessState();
    case RobotObject::Blue:
    case RobotObject::Yellow:
    case RobotObject::Timeout: return new RobotPunchFailState();
    default: return nullptr;
    }
}
void RobotPunchStandState::enter(RobotObject& toy) { toy.waitChallenge("punch_stand", RobotObject::kPunchLoops); }

RobotState* RobotPunchSuccessState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
void RobotPunchSuccessState::enter(RobotObject& toy) { toy.endChallenge("red_stop", "punch_combo", true); }

RobotState* RobotPunchFailState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
void RobotPunchFailState::enter(RobotObject& toy) { toy.endChallenge("red_go away", "punch_fail", false); }

// Shot: yellow, two waiting loops.
RobotState* RobotShotStartState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Started ? new RobotShotStandState() : nullptr;
}
void RobotShotStartState::enter(RobotObject& toy) {
    // Puts bones and slots back to their setup values, so that what earlier animations left
    // behind, and these do not key, does not show in the shot. The other two challenges start from
    // the current pose.
    toy.getSkeleton()->setToSetupPose();
    toy.startChallenge("yellow_arrive", "yellow_stand", "shot_start");
}

RobotState* RobotShotStandState::handleInput(RobotObject&, int input) {
    switch (input) {
    case RobotObject::Yellow:
    case RobotObject::Target: return new RobotShotSuccessState();
    case RobotObject::Blue:
    case RobotObject::Red:
    case RobotObject::Timeout: return new RobotShotFailState();
    default: return nullptr;
    }
}
// If "shot_stand" is missing, `Timeout` is sent from inside this call and the challenge goes
// straight to its failure.
void RobotShotStandState::enter(RobotObject& toy) { toy.waitChallenge("shot_stand", RobotObject::kShotLoops); }

RobotState* RobotShotSuccessState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
void RobotShotSuccessState::enter(RobotObject& toy) { toy.endChallenge("yellow_stop", "shot_missilepunch", true); }

RobotState* RobotShotFailState::handleInput(RobotObject&, int input) {
    return input == RobotObject::Done ? RobotIdleState::createFresh() : nullptr;
}
// Passing false means no kid reaction and no clearing of the target track, but `Done` still leads
// back to idle.
void RobotShotFailState::enter(RobotObject& toy) { toy.endChallenge("yellow_go away", "shot_fail", false); }
