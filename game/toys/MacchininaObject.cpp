/*
 * Builds the car from its skeleton, registers its puzzle pieces and plays its actions through a
 * state machine. Touches, animation ends and the idle countdown all arrive as inputs at
 * handleInput; the current state answers with a new state, or with null for an input it ignores.
 * Entering an action state plays one body animation, whose end is sent back as the input that
 * state waits for. The solved car has to be started with startFSM, which begins with the horn and
 * then settles into idling.
 */
#include "MacchininaObject.h"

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

#include <cmath>

namespace {

constexpr const char* kLogTag = "MACCHININA";
constexpr const char* kPlaySoundEvent = "play_sound";
constexpr float kSnapShare = 0.15f;   // of the design width

} // namespace

// ---- creation ----

MacchininaObject* MacchininaObject::create(const std::string& skeletonFile, const std::string& atlasFile) {
    auto* car = new MacchininaObject();
    if (!car->initCar(skeletonFile, atlasFile)) {
        engine::logError(std::string(kLogTag) + ": the toy car could not be made from " + skeletonFile);
        delete car;
        return nullptr;
    }
    // Autorelease comes after the load has succeeded, so the failure path above can delete the
    // object with no second release to follow.
    car->autorelease();
    return car;
}

bool MacchininaObject::initCar(const std::string& skeletonFile, const std::string& atlasFile) {
    if (!initWithBinary(skeletonFile, atlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_clacsonSlot = findToySlot(skeleton, "touch_clacson", kLogTag);
    m_engineSlot = findToySlot(skeleton, "touch_motor", kLogTag);
    m_moveSlot = findToySlot(skeleton, "touch_move", kLogTag);
    m_flameSlot = findToySlot(skeleton, "touch_flame", kLogTag);
    skeleton->setEventListener([](spine::TrackEntry&, const spine::Event& event) {
        if (event.getName() == kPlaySoundEvent) (void)playToyEventSound(event.getStringValue());
    });
    // The pieces, each with the bone that moves it; a piece's place is its bone's pose as loaded.
    (void)addPiece("car_motor", "car_motor");
    (void)addPiece("ruota1", "car_wheel1");
    (void)addPiece("ruota2", "car_wheel2");
    (void)addPiece("car_sticker", "car_sticker");
    (void)addPiece("car_alettone", "car_alettone");
    for (const char* fixed : {"car_shadow", "ruota3", "ruota4", "car_body"}) (void)addFixedSlot(fixed);
    // With the design width of 573.49 this comes to about 86 units.
    m_snapDistance = kSnapShare * m_designSize.width;
    hideArtSlots();
    return true;
}

void MacchininaObject::hideArtSlots() {
    for (const char* name : {"car_davanti", "car_shadow"}) {
        // The slots are looked up by name on both calls, at load and at the start; one the
        // skeleton lacks is skipped.
        if (spine::Slot* slot = getSkeleton()->findSlot(name)) slot->setAlpha(0.f);
    }
}

// ---- the state machine ----

void MacchininaObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

void MacchininaObject::update(float dt) { m_fsm.updateState(dt, *this); }

void MacchininaObject::startFSM() {
    // The page resets the solved car to its setup pose before starting it: hide again what the art
    // keeps hidden.
    hideArtSlots();
    (void)getSkeleton()->setAnimation(kIntroTrack, "animation", false);
    (void)m_fsm.start(*this, new MacchininaClacsonAndLightsState());
}

void MacchininaObject::eventPressedInternal(engine::Touch* touch) {
    if (!getIsComplete()) return;   // the puzzle twin: its pieces are dragged, nothing plays
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The order decides overlaps: horn, engine, drive, then flame, and the first hit takes the
    // press.
    if (slotContainsPoint(m_clacsonSlot, point)) {
        handleInput(Clacson);
    } else if (slotContainsPoint(m_engineSlot, point)) {
        handleInput(Engine);
    } else if (slotContainsPoint(m_moveSlot, point)) {
        handleInput(Move);
    } else if (slotContainsPoint(m_flameSlot, point)) {
        handleInput(RunAway);
    }
}

void MacchininaObject::playBody(const std::string& animation, int input) {
    // The callback belongs to this node's skeleton, so the node outlives it.
    whenTrackCompletes(getSkeleton()->setAnimation(m_bodyTrack, animation, false), [this, input] { handleInput(input); });
}

// The thirds in numbers: r = 3332 gives 0.9997, so k = 0 and the horn; 3333 gives exactly 1, the
// engine; 6666 gives 2, the drive. Driving thus has 3334 of the 10000 values and the other two
// have 3333 each.
int MacchininaObject::idleInputFor(std::uint32_t draw) {
    const std::uint32_t r = draw % 10000u;
    // k = 0, 1, 2 by thirds of 0 .. 9999; 3 only for 9999, which drives like 2.
    const auto k = static_cast<int>(std::trunc(static_cast<float>(r * 3.0 / 9999.0)));
    if (k == 0) return Clacson;
    if (k == 1) return Engine;
    return Move;
}

// ---- states ----

MacchininaIdleState* MacchininaIdleState::createFresh() {
    // A draw of 0.5 gives a wait of 450 frames.
    return new MacchininaIdleState(MacchininaObject::kIdleFrames + MacchininaObject::kIdleFramesSpan * toyUnitRandom());
}

MacchininaState* MacchininaIdleState::handleInput(MacchininaObject&, int input) {
    switch (input) {
    case MacchininaObject::Engine: return new MacchininaEngineState();
    case MacchininaObject::Move: return new MacchininaMoveState();
    case MacchininaObject::Clacson: return new MacchininaClacsonAndLightsState();
    case MacchininaObject::RunAway: return new MacchininaRunAwayState();
    // Done and ComeBack end up here: they report the end of an animation, and idling plays none.
    default: return nullptr;
    }
}

void MacchininaIdleState::updateState(float, MacchininaObject& toy) {
    // Counts updates and ignores the elapsed time, so the wait in seconds depends on the frame
    // rate: 400 frames last about 6.7 seconds at 60 per second.
    m_framesLeft -= 1.f;
    // The input can replace this state while its own update is still running, so nothing after
    // this call may touch a member.
    if (m_framesLeft <= 0.f) toy.handleInput(MacchininaObject::idleInputFor(engine::Random::uniform32()));
}

// Taps return null here, so the running animation is not cut short; the same holds for the other
// action states below.
MacchininaState* MacchininaEngineState::handleInput(MacchininaObject&, int input) {
    return input == MacchininaObject::Done ? MacchininaIdleState::createFresh() : nullptr;
}
void MacchininaEngineState::enter(MacchininaObject& toy) { toy.playBody("car_smoke", MacchininaObject::Done); }

MacchininaState* MacchininaMoveState::handleInput(MacchininaObject&, int input) {
    return input == MacchininaObject::Done ? MacchininaIdleState::createFresh() : nullptr;
}
void MacchininaMoveState::enter(MacchininaObject& toy) { toy.playBody("car_move", MacchininaObject::Done); }

MacchininaState* MacchininaClacsonAndLightsState::handleInput(MacchininaObject&, int input) {
    return input == MacchininaObject::Done ? MacchininaIdleState::createFresh() : nullptr;
}
void MacchininaClacsonAndLightsState::enter(MacchininaObject& toy) {
    toy.playBody("car_clacson", MacchininaObject::Done);
}

MacchininaState* MacchininaRunAwayState::handleInput(MacchininaObject&, int input) {
    // Waits for ComeBack instead of Done, so the car drives back in before it can idle again:
    // "car_fiamma" ends, "car_enter" plays, and its Done leads to idle.
    return input == MacchininaObject::ComeBack ? new MacchininaComeBackState() : nullptr;
}
void MacchininaRunAwayState::enter(MacchininaObject& toy) {
    toy.playBody("car_fiamma", MacchininaObject::ComeBack);
    KidReaction::postKidExpression();
}

MacchininaState* MacchininaComeBackState::handleInput(MacchininaObject&, int input) {
    return input == MacchininaObject::Done ? MacchininaIdleState::createFresh() : nullptr;
}
void MacchininaComeBackState::enter(MacchininaObject& toy) { toy.playBody("car_enter", MacchininaObject::Done); }
