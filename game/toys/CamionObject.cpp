/*
 * Runs a fire truck whose body actions are states, with a siren and a fire living beside them on
 * tracks of their own. A touch becomes an input for the current state, which either returns the
 * next state or null to stay. A new state plays its body animation on entering, and the end of
 * that animation sends the input that leads onward, back to idle in the end. The fire is started
 * by a timer, grows with each loop and is put out by an event in the art, not by the states.
 * startFSM has to run before any fire can break out, as it sets the first timer.
 */
#include "CamionObject.h"

#include "KidReaction.h"
#include "ToySound.h"
#include "TrackCompletion.h"

#include "ToyRandom.h"
#include "ToySlot.h"
#include "ToyStateHandle.h"
#include "VELDO_AudioEngine.h"

#include "Log.h"
#include "Random.h"

#include "Bone.h"
#include "Event.h"
#include "SkeletonAnimation.h"
#include "Slot.h"
#include "TrackEntry.h"

namespace {

constexpr const char* kLogTag = "CAMION";
constexpr const char* kFireTimerKey = "CamionObject::startFire";
constexpr const char* kPlaySoundEvent = "play_sound";
constexpr const char* kFireOffEvent = "fire_off";
constexpr float kFireStartScale = 0.5f;    // of the setup scale, when a fire breaks out
constexpr float kFireGrowth = 0.05f;       // of the setup scale, per loop
// Measured against the setup scale: from 0.5 in steps of 0.05, a fire is back at about its setup
// size after ten loops and reaches the limit after about fifty.
constexpr float kFireMaxScale = 3.f;       // no growth once the fire is this many times its size
constexpr int kFirePlaces = 3;

// numbered("fire", 2) gives "fire2", and with the suffix "_off" it gives "fire2_off".
[[nodiscard]] std::string numbered(const char* prefix, int number, const char* suffix = "") {
    return prefix + std::to_string(number) + suffix;
}

} // namespace

// ---- creation ----

CamionObject::CamionObject() = default;

// Also covers a truck destroyed without cleanup(), such as one that create() deletes after a
// failed load.
CamionObject::~CamionObject() {
    VELDO_AudioEngine::sharedInstance()->stopEffect(m_sirenSoundId);
    VELDO_AudioEngine::sharedInstance()->stopEffect(m_fireSoundId);
}

CamionObject* CamionObject::create() {
    auto* truck = new CamionObject();
    if (!truck->initCamion()) {
        engine::logError("CAMION: the fire truck could not be made");
        delete truck;
        return nullptr;
    }
    truck->autorelease();
    return truck;
}

// Only a failed load makes this fail. The slots and the bone can be looked up only once the
// skeleton exists.
bool CamionObject::initCamion() {
    if (!initWithBinary(kSkeletonFile, kAtlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_sirenSlot = findToySlot(skeleton, "touch_sirene", kLogTag);
    m_engineSlot = findToySlot(skeleton, "touch_motore", kLogTag);
    m_ladderSlot = findToySlot(skeleton, "touch_scala", kLogTag);
    m_waterSlot = findToySlot(skeleton, "touch_acqua", kLogTag);
    m_moveSlot = findToySlot(skeleton, "touch_move", kLogTag);
    m_fireSlot = findToySlot(skeleton, "fire0001", kLogTag);
    m_controlSlot = findToySlot(skeleton, "touch_control", kLogTag);
    m_fireBone = skeleton->findBone("fire");
    if (m_fireBone) {
        // Kept as the unit for every later fire size, and as the size to restore when the fire
        // goes out.
        m_fireBoneScale = {m_fireBone->getScaleX(), m_fireBone->getScaleY()};
    } else {
        engine::logWarning("CAMION: no bone fire: fires keep their size");
    }
    skeleton->setEventListener([this](spine::TrackEntry&, const spine::Event& event) { onSkeletonEvent(event); });
    return true;
}

void CamionObject::cleanup() {
    VELDO_SkeletonNode::cleanup();
    // A looped siren would go on sounding after the truck is cleared away.
    VELDO_AudioEngine::sharedInstance()->stopEffect(m_sirenSoundId);
    VELDO_AudioEngine::sharedInstance()->stopEffect(m_fireSoundId);
    // The ids are forgotten so that a later stop does not name a sound that has already been
    // stopped.
    m_sirenSoundId = -1;
    m_fireSoundId = -1;
}

// ---- the state machine ----

void CamionObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

// Drives the states frame by frame; the raised ladder counts its time this way.
void CamionObject::update(float dt) { m_fsm.updateState(dt, *this); }

// If the machine does not start, no fire timer is set either.
void CamionObject::startFSM() {
    if (!m_fsm.start(*this, new CamionIdleState())) return;
    schedule([this](float) { startFire(); }, kFirstFireSeconds, kFireTimerKey);
}

// The first region that matches takes the touch, so the order decides overlaps: the control comes
// first and the move region last.
void CamionObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    if (slotContainsPoint(m_controlSlot, point)) {
        handleInput(ManEnter);
    } else if (slotContainsPoint(m_sirenSlot, point)) {
        handleInput(Siren);
    } else if (slotContainsPoint(m_engineSlot, point)) {
        handleInput(Engine);
    } else if (slotContainsPoint(m_ladderSlot, point)) {
        // Closes a raised ladder, or raises it from idle: each state takes the one it understands.
        handleInput(LadderDown);
        // Has to come second. From idle, the input above is ignored and this one raises the
        // ladder; with the ladder up, the one above closes it and this one is ignored. The other
        // way round, a tap from idle would raise the ladder and then ask for it to close.
        handleInput(LadderUp);
    } else if (slotContainsPoint(m_waterSlot, point)) {
        // A fire counts as burning only after its first loop, so until then a tap here gives plain
        // water.
        handleInput(m_fireBurning ? WaterOnFire : Water);
    } else if (m_fireBurning && slotContainsPoint(m_fireSlot, point)) {
        handleInput(WaterOnFire);
    } else if (slotContainsPoint(m_moveSlot, point)) {
        handleInput(Move);
    }
}

void CamionObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() == kPlaySoundEvent) {
        (void)playToyEventSound(event.getStringValue());
    } else if (event.getName() == kFireOffEvent) {
        // The art decides the moment the fire dies, so it can match the water on screen.
        stopFire();
    }
}

// ---- siren ----

void CamionObject::toggleSirene() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    VELDO_AudioEngine* audio = VELDO_AudioEngine::sharedInstance();
    if (!m_sirenOn) {
        m_sirenOn = true;
        m_sirenEntry = skeleton->setAnimation(m_sirenTrack, "sirena", true);
        if (m_sirenEntry) {
            // An entry's end can come after a newer one has taken its place, as when the siren is
            // switched off and quickly on again. The comparison keeps the old entry's end from
            // clearing the new pointer.
            m_sirenEntry->setEndListener([this](spine::TrackEntry& entry) {
                if (m_sirenEntry == &entry) m_sirenEntry = nullptr;
            });
        }
        // The sound loops, so its id is the only means of stopping it later.
        m_sirenSoundId = audio->playEffect(kSirenSound, true);
        return;
    }
    m_sirenOn = false;
    if (m_sirenEntry) {
        // The pointer is dropped here, before the stop animation replaces the entry on the track.
        m_sirenEntry->setLoop(false);
        m_sirenEntry = nullptr;
    }
    (void)skeleton->setAnimation(m_sirenTrack, "stop_sirena", false);
    audio->stopEffect(m_sirenSoundId);
    m_sirenSoundId = -1;
}

// ---- fire ----

void CamionObject::startFire() {
    // One fire at a time. A fire passes through two phases: starting, from here to the end of its
    // first loop, then burning, until stopFire.
    if (m_fireStarting || m_fireBurning) return;
    // The remainder is 0 to 2, so the place is 1 to 3, matching the animations fire1 to fire3.
    const int place = 1 + engine::Random::rand() % kFirePlaces;
    spine::TrackEntry* entry = getSkeleton()->setAnimation(m_fireTrack, numbered("fire", place), true);
    // Without the place's animation no fire breaks out; the timer goes on and draws again.
    if (!entry) return;
    m_fireStarting = true;
    if (m_fireBone) m_fireBone->setScale(kFireStartScale * m_fireBoneScale.x, kFireStartScale * m_fireBoneScale.y);
    m_firePosition = place;
    m_fireEntry = entry;
    entry->setCompleteListener([this](spine::TrackEntry&) { onFireLoop(); });
    entry->setEndListener([this](spine::TrackEntry& ended) {
        if (m_fireEntry == &ended) m_fireEntry = nullptr;
    });
    // Only the fire timer stops; the per-frame update that drives the states goes on.
    unschedule(kFireTimerKey);
}

// Runs at the end of every loop. The first run turns a starting fire into a burning one, which is
// what lets water be aimed at it; the later runs only let it grow and sound.
void CamionObject::onFireLoop() {
    m_fireBurning = true;
    m_fireStarting = false;
    // Width alone is checked, and both axes grow by the same share of their setup scale, so the
    // proportions hold.
    if (m_fireBone && m_fireBone->getScaleX() < kFireMaxScale * m_fireBoneScale.x) {
        m_fireBone->setScale(m_fireBone->getScaleX() + kFireGrowth * m_fireBoneScale.x,
                             m_fireBone->getScaleY() + kFireGrowth * m_fireBoneScale.y);
    }
    // Sounds on loops 0, 2, 4 and so on, every second one.
    if (m_fireLoops % 2 == 0) m_fireSoundId = VELDO_AudioEngine::sharedInstance()->playEffect(kFireLoopSound);
    ++m_fireLoops;
}

void CamionObject::stopFire() {
    // A fire still in its first loop cannot be put out; the call is then ignored.
    if (m_fireStarting || !m_fireBurning) return;
    // Back to zero so that the next fire sounds on its very first loop.
    m_fireLoops = 0;
    VELDO_AudioEngine::sharedInstance()->stopEffect(m_fireSoundId);
    m_fireSoundId = -1;
    if (m_fireEntry) {
        // No more loops and no more events from the fire being put out.
        m_fireEntry->setLoop(false);
        m_fireEntry->clearListeners();
        m_fireEntry = nullptr;
        if (m_fireBone) m_fireBone->setScale(m_fireBoneScale.x, m_fireBoneScale.y);
        (void)getSkeleton()->setAnimation(m_fireTrack, "fire_hide", false);
    }
    m_firePosition = -1;
    m_fireBurning = false;
    m_fireStarting = false;
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(kFireOffSound);
    // Sets the timer again under the same key that startFire removes, which closes the cycle of
    // fires.
    schedule([this](float) { startFire(); }, kNextFireSeconds, kFireTimerKey);
}

// ---- states ----

bool CamionState::toggledSiren(CamionObject& toy, int input) {
    if (input != CamionObject::Siren) return false;
    toy.toggleSirene();
    return true;
}

// With `queued` the animation waits behind the one on the body track; without it, it replaces that
// one at once. When it completes, `input` goes to the truck and so to whichever state is current
// by then, not necessarily to this one.
void CamionState::playBody(CamionObject& toy, const std::string& animation, bool queued, int input) {
    spine::SkeletonAnimation* skeleton = toy.getSkeleton();
    const int track = toy.getBodyTrack();
    spine::TrackEntry* entry =
        queued ? skeleton->addAnimation(track, animation, false) : skeleton->setAnimation(track, animation, false);
    if (entry) m_busy = true;
    // The callback belongs to the toy's skeleton; the state may be gone by the time it runs.
    ToyStateHandle<CamionState> self(this);
    CamionObject* owner = &toy;
    whenTrackCompletes(entry, [self, owner, input] {
        owner->handleInput(input);
        // Sending the input may replace this state, so the handle is asked only afterwards and
        // gives null if the state is gone.
        if (CamionState* state = self.get()) state->m_busy = false;
    });
}

// Idle is the only state that starts a body action from a touch. The others ignore such inputs, so
// a running action cannot be cut short by another one.
CamionState* CamionIdleState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    switch (input) {
    case CamionObject::Engine: return new CamionEngineState();
    case CamionObject::Move: return new CamionMoveState();
    case CamionObject::Water: return new CamionWaterState();
    case CamionObject::WaterOnFire: return new CamionWaterToFireState();
    case CamionObject::LadderUp:
        // The ladder's time is drawn afresh at each raising, as a number of updates rather than
        // seconds.
        return new CamionLadderUpState(CamionObject::kLadderFrames + CamionObject::kLadderFramesSpan * toyUnitRandom());
    case CamionObject::ManEnter: return new CamionManEnterState();
    default: return nullptr;
    }
}

// Ignores everything but the siren until the end of "motore" sends Done. The move, ladder-closing
// and both water states follow the same pattern.
CamionState* CamionEngineState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::Done ? new CamionIdleState() : nullptr;
}
void CamionEngineState::enter(CamionObject& toy) { playBody(toy, "motore", false, CamionObject::Done); }

CamionState* CamionMoveState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::Done ? new CamionIdleState() : nullptr;
}
void CamionMoveState::enter(CamionObject& toy) { playBody(toy, "move", false, CamionObject::Done); }

CamionState* CamionLadderUpState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::LadderDown ? new CamionLadderDownState() : nullptr;
}
// Three things can close the ladder, whichever comes first: the end of this animation, the
// countdown in updateState, or a tap on the ladder. A LadderDown that arrives late is ignored by
// the closing state and by idle.
void CamionLadderUpState::enter(CamionObject& toy) { playBody(toy, "scala_apre", false, CamionObject::LadderDown); }
// Counts calls and ignores the elapsed time: with 3 left, the third update closes the ladder. The
// input is sent last because it may replace this state.
void CamionLadderUpState::updateState(float, CamionObject& toy) {
    m_framesLeft -= 1.f;
    if (m_framesLeft <= 0.f) toy.handleInput(CamionObject::LadderDown);
}

CamionState* CamionLadderDownState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::Done ? new CamionIdleState() : nullptr;
}
void CamionLadderDownState::enter(CamionObject& toy) { playBody(toy, "scala_chiude", false, CamionObject::Done); }

CamionState* CamionWaterState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::Done ? new CamionIdleState() : nullptr;
}
void CamionWaterState::enter(CamionObject& toy) { playBody(toy, "water", false, CamionObject::Done); }

CamionState* CamionWaterToFireState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::Done ? new CamionIdleState() : nullptr;
}
// The animation depends on where the fire is: place 2 plays "fire2_off".
void CamionWaterToFireState::enter(CamionObject& toy) {
    playBody(toy, numbered("fire", toy.getRandomFirePos(), "_off"), false, CamionObject::Done);
}

// First of five states in a fixed chain: enter, up, down, stand up, exit, then idle. Each
// animation's end sends the input named after the next step, and a second tap on the control
// changes nothing on the way.
CamionState* CamionManEnterState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::ManUp ? new CamionManUpState() : nullptr;
}
// Unlike the four steps after it, this one is not queued, so the man appears at once.
void CamionManEnterState::enter(CamionObject& toy) { playBody(toy, "man_enter", false, CamionObject::ManUp); }

CamionState* CamionManUpState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::ManDown ? new CamionManDownState() : nullptr;
}
// Queued from here to the exit, so each step follows the one before it on the track. The kid
// reacts as this state begins, when "man_enter" has completed.
void CamionManUpState::enter(CamionObject& toy) {
    playBody(toy, "man_up", true, CamionObject::ManDown);
    KidReaction::postKidExpression();
}

CamionState* CamionManDownState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::ManStandUp ? new CamionManStandUpState() : nullptr;
}
void CamionManDownState::enter(CamionObject& toy) { playBody(toy, "man_down", true, CamionObject::ManStandUp); }

CamionState* CamionManStandUpState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::ManExit ? new CamionManExitState() : nullptr;
}
void CamionManStandUpState::enter(CamionObject& toy) { playBody(toy, "man_standup", true, CamionObject::ManExit); }

CamionState* CamionManExitState::handleInput(CamionObject& toy, int input) {
    if (toggledSiren(toy, input)) return nullptr;
    return input == CamionObject::Done ? new CamionIdleState() : nullptr;
}
// Done closes the chain, and the truck takes new actions again.
void CamionManExitState::enter(CamionObject& toy) { playBody(toy, "man_exit", true, CamionObject::Done); }
