/*
 * Turns presses on skeleton regions, ends of animations and frame ticks into integer inputs, which
 * all pass through the toy's handleInput to its current state. A state plays its animation on
 * entering, and the end of that animation sends the input that leads to the next state. Scooping
 * runs from idle through picking, dropping and going back to idle again. The heap, siren and
 * container animate on tracks of their own, so they can overlap the body's movement. The visible
 * and animating flags on the toy tell the states what is ready.
 */
#include "RuspaObject.h"

#include "KidReaction.h"
#include "ToySound.h"
#include "ToySlot.h"
#include "ToyStateHandle.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Touch.h"

#include "Event.h"
#include "SkeletonAnimation.h"
#include "TrackEntry.h"

namespace {

constexpr const char* kTag = "RUSPA";
constexpr const char* kSkeletonFile = "ruspa.skel";
constexpr const char* kAtlasFile = "ruspa.atlas";
constexpr const char* kSirenSound = "ruspa_siren.mp3";
constexpr const char* kSirenLoop = "sirena";

} // namespace

// ---- creation ----

RuspaObject* RuspaObject::create() {
    auto* ruspa = new RuspaObject();
    if (!ruspa->initWithBinary(kSkeletonFile, kAtlasFile)) {
        delete ruspa;
        return nullptr;
    }
    ruspa->autorelease();
    // Needs the loaded skeleton, because the slots are looked up in it.
    ruspa->findParts();
    ruspa->getSkeleton()->setEventListener(
        [ruspa](spine::TrackEntry&, const spine::Event& event) { ruspa->onSkeletonEvent(event); });
    return ruspa;
}

// The siren sound is started as a loop, so it would play on after the toy is gone.
RuspaObject::~RuspaObject() { VELDO_AudioEngine::sharedInstance()->stopEffect(m_sirenSoundId); }

void RuspaObject::findParts() {
    const spine::SkeletonAnimation* skeleton = getSkeleton();
    m_engineSlot = findToySlot(skeleton, "touch_engine", kTag);
    m_moveSlot = findToySlot(skeleton, "touch_move", kTag);
    m_armSlot = findToySlot(skeleton, "touch_arm", kTag);
    m_sirenSlot = findToySlot(skeleton, "touch_sirena", kTag);
    m_containerSlot = findToySlot(skeleton, "touch_cassone", kTag);
    m_groundSlot = findToySlot(skeleton, "touch_terra", kTag);
}

void RuspaObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() == "play_sound") (void)playToyEventSound(event.getStringValue());
}

// ---- state machine ----

void RuspaObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

void RuspaObject::startFSM() { (void)m_fsm.start(*this, new RuspaIdleState()); }

void RuspaObject::update(float dt) { m_fsm.updateState(dt, *this); }

void RuspaObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The first region that holds the point decides.
    const std::pair<spine::Slot*, RuspaInput> regions[] = {
        {m_engineSlot, Engine}, {m_moveSlot, Move},           {m_armSlot, Arm},
        {m_sirenSlot, Siren},   {m_containerSlot, Container}, {m_groundSlot, Ground},
    };
    // Where regions overlap, array order is priority: a point inside both the arm and the ground
    // slot sends Arm (3), and Ground (5) is not tried.
    for (const auto& [slot, input] : regions) {
        if (slotContainsPoint(slot, point)) {
            handleInput(input);
            return;
        }
    }
}

spine::TrackEntry* RuspaObject::playBody(const std::string& animation, int input) {
    spine::TrackEntry* entry = getSkeleton()->setAnimation(kBodyTrack, animation, false);
    // When the animation is missing, the input goes out inside this call, and so inside the enter
    // of the state that called playBody.
    whenTrackCompletes(entry, [this, input] { handleInput(input); });
    return entry;
}

// ---- parts of the scene ----

void RuspaObject::toggleSirene() {
    VELDO_AudioEngine* audio = VELDO_AudioEngine::sharedInstance();
    if (!m_sirenOn) {
        m_sirenOn = true;
        m_sirenEntry = getSkeleton()->setAnimation(kSirenTrack, kSirenLoop, true);
        m_sirenSoundId = audio->playEffect(kSirenSound, true);
        return;
    }
    m_sirenOn = false;
    // Only the siren plays on its track, so the entry is still the current one there.
    if (m_sirenEntry && getSkeleton()->getCurrent(kSirenTrack) == m_sirenEntry) m_sirenEntry->setLoop(false);
    m_sirenEntry = nullptr;
    getSkeleton()->setAnimation(kSirenTrack, "stop_sirena", false);
    audio->stopEffect(m_sirenSoundId);
    m_sirenSoundId = -1;   // stopped: the destructor has nothing left to stop
}

void RuspaObject::showGround() {
    if (m_groundVisible || m_groundAnimating) return;
    // Set before the animation starts, because a missing one runs the callback at once. Set
    // afterwards, the flag would overwrite the callback's false and stay true for good.
    m_groundAnimating = true;
    whenTrackCompletes(getSkeleton()->setAnimation(kGroundTrack, "terra_enter", false), [this] {
        m_groundVisible = true;
        m_groundAnimating = false;
    });
}

void RuspaObject::showContainer() {
    // Also does nothing while the container is leaving, as m_containerVisible stays true until the
    // exit animation ends.
    if (m_containerAnimating || m_containerVisible) return;
    m_containerAnimating = true;
    whenTrackCompletes(getSkeleton()->setAnimation(kContainerTrack, "cassone_enter", false), [this] {
        m_containerVisible = true;
        m_containerAnimating = false;
    });
}

void RuspaObject::hideContainer() {
    if (m_containerAnimating || !m_containerVisible) return;
    m_containerAnimating = true;
    whenTrackCompletes(getSkeleton()->setAnimation(kContainerTrack, "cassone_exit", false), [this] {
        m_containerVisible = false;
        m_containerAnimating = false;
    });
}

// ---- states ----

RuspaState* RuspaState::handleInput(RuspaObject& toy, int input) {
    // Caught ahead of the states, so the siren can be switched even in the middle of a dig; null
    // keeps the current state and its animation running.
    if (input == RuspaObject::Siren) {
        toy.toggleSirene();
        return nullptr;
    }
    return answer(toy, input);
}

// Runs on each update while idle. The answer to Tick is null, so this state is not replaced from
// inside its own updateState.
void RuspaIdleState::updateState(float, RuspaObject& toy) { toy.handleInput(RuspaObject::Tick); }

RuspaState* RuspaIdleState::answer(RuspaObject& toy, int input) {
    switch (input) {
    case RuspaObject::Engine: return new RuspaEngineState();
    case RuspaObject::Move: return new RuspaMoveState();
    case RuspaObject::Arm: return new RuspaMoveArmState();
    // A press on the heap counts only once its entrance has finished; before that it is dropped,
    // not remembered.
    case RuspaObject::Ground: return toy.isGroundVisible() ? new RuspaPickGroundState() : nullptr;
    // Repeated ticks are harmless: the first starts the entrance, and the flags in showGround turn
    // the later ones away.
    case RuspaObject::Tick: toy.showGround(); return nullptr;
    default: return nullptr;
    }
}

void RuspaEngineState::enter(RuspaObject& toy) {
    toy.playBody("motor", RuspaObject::Done);
    KidReaction::postKidExpression();
}

RuspaState* RuspaEngineState::answer(RuspaObject&, int input) {
    // Other presses are dropped until the animation ends, so tapping the arm while the engine runs
    // neither interrupts it nor queues a move.
    return input == RuspaObject::Done ? new RuspaIdleState() : nullptr;
}

void RuspaMoveState::enter(RuspaObject& toy) { toy.playBody("move", RuspaObject::Done); }

RuspaState* RuspaMoveState::answer(RuspaObject&, int input) {
    return input == RuspaObject::Done ? new RuspaIdleState() : nullptr;
}

void RuspaMoveArmState::enter(RuspaObject& toy) { toy.playBody("move_arm", RuspaObject::Done); }

RuspaState* RuspaMoveArmState::answer(RuspaObject&, int input) {
    return input == RuspaObject::Done ? new RuspaIdleState() : nullptr;
}

void RuspaPickGroundState::enter(RuspaObject& toy) {
    // Called before the digging starts, so the container drives in during the dig.
    toy.showContainer();
    spine::TrackEntry* entry = toy.getSkeleton()->setAnimation(RuspaObject::kBodyTrack, "terra_raccolta3", false);
    if (!entry) {
        // No digging to wait for: unload as soon as the container allows.
        toy.handleInput(RuspaObject::Container);
        return;
    }
    // Set only once there is an entry to wait for; otherwise no listener would ever clear it and
    // the state would refuse Container for good.
    m_busy = true;
    ToyStateHandle<RuspaState> self(this);
    RuspaObject* owner = &toy;   // the skeleton, and with it this callback, belong to the toy
    // playBody would not do here: it only sends an input, while this end must first clear m_busy
    // and perhaps call the container back.
    entry->setCompleteListener([self, owner](spine::TrackEntry&) {
        // The digging is over before its input goes out, so a ready container unloads at once.
        if (RuspaState* state = self.get()) state->m_busy = false;
        // A container still leaving when the digging began has gone by now: call it back.
        if (!owner->isContainerVisible() && !owner->isContainerAnimating()) owner->showContainer();
        owner->handleInput(RuspaObject::Container);
    });
}

RuspaState* RuspaPickGroundState::answer(RuspaObject& toy, int input) {
    // Container (6) comes from the end of the digging or from a press on the container. If the
    // digging ends while the container is still driving in, that input is refused, and a press
    // after its arrival starts the unloading.
    if (input != RuspaObject::Container || m_busy || !toy.isContainerVisible()) return nullptr;
    return new RuspaDropGroundState();
}

// Sends Dropped (7) rather than Done (0), the input this state waits for before the arm goes back.
void RuspaDropGroundState::enter(RuspaObject& toy) { toy.playBody("terra_scarico", RuspaObject::Dropped); }

RuspaState* RuspaDropGroundState::answer(RuspaObject&, int input) {
    return input == RuspaObject::Dropped ? new RuspaGoBackState() : nullptr;
}

void RuspaGoBackState::enter(RuspaObject& toy) {
    // Comes before playBody, whose Done may arrive at once. Idle does not wait for the exit to
    // finish, so a new dig can begin while the container is still leaving.
    toy.hideContainer();
    toy.playBody("terra_fine", RuspaObject::Done);
}

RuspaState* RuspaGoBackState::answer(RuspaObject&, int input) {
    return input == RuspaObject::Done ? new RuspaIdleState() : nullptr;
}
