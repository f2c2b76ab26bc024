/*
 * Runs a toy that loads one colour, or mixes two, and fires a set of three bubbles that can then
 * be popped. A touch becomes either a pop or a button input to a state machine, which goes from
 * idle through loading, perhaps mixing, to shooting and back. The ends of the loader animations
 * send the inputs that move it on. A state answers an input with a newly allocated next state, or
 * null to stay. The per-bubble flags are shared by all this: they decide which sets are free, and
 * they outlast the state that fired the set. create leaves the machine unstarted, so startFSM has
 * to follow.
 */
#include "SparaBolleObject.h"

#include "KidReaction.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "ToyStateHandle.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Log.h"
#include "Random.h"
#include "SkeletonAnimation.h"
#include "Touch.h"

#include <string>

namespace {

constexpr const char* kTag = "SPARABOLLE";
constexpr const char* kSkeletonFile = "bolle.skel";
constexpr const char* kAtlasFile = "bolle.atlas";
// The number filled in here and in kBubblePop is the bubble's, counted from 1 across all sets,
// while kFlight takes the set's: set 2 flies with spara_bolle_combo2 and its bubbles pop with
// bolla_explode_4 to bolla_explode_6.
constexpr const char* kBubbleSlot = "bolle_png_spine/bolle%d";
constexpr const char* kBubblePop = "bolla_explode_%d";
constexpr const char* kFlight = "spara_bolle_combo%d";
constexpr const char* kShot = "spara_bolle_shot";
constexpr const char* kBlueLoader = "start_loader_3_blu";
constexpr const char* kYellowLoader = "start_loader_2_giallo";
constexpr const char* kRedLoader = "start_loader_1_rosso";
constexpr const char* kPopSound = "sparabolle_bubble_pop_%d.mp3";
constexpr const char* kFillingSound = "sparabolle_loader_filling_%d.mp3";
constexpr const char* kFailSound = "sparabolle_loader_fail_%d.mp3";
constexpr const char* kSuccessSound = "sparabolle_loader_success_%d.mp3";
constexpr int kPopVariants = 3;
constexpr int kLoaderSoundVariants = 4;
// A random source stuck on taken sets would draw for ever: past this many draws the first free
// set is taken instead (never reached with a working source: each draw finds a free set with a
// chance of at least 1 in 4).
constexpr int kMaxSetDraws = 1000;

// Variants are numbered from 1: with 3 of them the remainder is 0 to 2 and the file number 1 to 3.
// The count must not be zero, as it is the divisor.
int playVariant(const char* pattern, int variants) {
    return VELDO_AudioEngine::sharedInstance()->playEffect(
        formatSoundVariant(pattern, 1 + engine::Random::rand() % variants));
}

// This only asks whether a set is free. The set drawn for the answer is dropped and nothing is
// reserved, so the shot draws its own later.
bool hasFreeSet(const SparaBolleObject& toy) { return toy.getAvailableSetIndex() != -1; }

// The mixes a primary leads to while it loads, or right after its shot: with a free set, each of
// the two other primaries starts the mix of the pair.
SparaBolleState* mixFromBlue(const SparaBolleObject& toy, int input) {
    // Blue's own button falls through to null, so pressing blue again while it loads neither
    // restarts the loader nor changes the state.
    if (input == SparaBolleObject::kYellowPressed && hasFreeSet(toy)) return new SparaBolleLoadingGreenState();
    if (input == SparaBolleObject::kRedPressed && hasFreeSet(toy)) return new SparaBolleLoadingPurpleState();
    return nullptr;
}

SparaBolleState* mixFromYellow(const SparaBolleObject& toy, int input) {
    if (input == SparaBolleObject::kBluePressed && hasFreeSet(toy)) return new SparaBolleLoadingGreenState();
    if (input == SparaBolleObject::kRedPressed && hasFreeSet(toy)) return new SparaBolleLoadingOrangeState();
    return nullptr;
}

SparaBolleState* mixFromRed(const SparaBolleObject& toy, int input) {
    if (input == SparaBolleObject::kBluePressed && hasFreeSet(toy)) return new SparaBolleLoadingPurpleState();
    if (input == SparaBolleObject::kYellowPressed && hasFreeSet(toy)) return new SparaBolleLoadingOrangeState();
    return nullptr;
}

// Starts a loader animation once on `track`; its end sends `done` and then clears the busy flag of
// `state`, which the input may well have freed (a loading whose end shoots and returns to idle).
void startLoader(SparaBolleObject& toy, SparaBolleState& state, int track, const char* animation,
                 SparaBolleObject::SparabolleInput done) {
    (void)playVariant(kFillingSound, kLoaderSoundVariants);
    spine::TrackEntry* entry = toy.getSkeleton()->setAnimation(track, animation, false);
    // Raised only when there is an entry, since it is the callback on that entry that lowers it
    // again.
    if (entry) state.m_busy = true;
    ToyStateHandle<SparaBolleState> self(&state);
    SparaBolleObject* owner = &toy;   // the skeleton, and with it this callback, belong to the toy
    // Starting a mix does not stop the first colour's loader, which runs on another track. Its end
    // therefore still arrives here and goes to whichever state is current by then, not to the one
    // that started it.
    whenTrackCompletes(entry, [self, owner, done] {
        owner->handleInput(done);
        if (SparaBolleState* alive = self.get()) alive->m_busy = false;
    });
}

} // namespace

// ---- The toy ----

SparaBolleObject* SparaBolleObject::create() {
    auto* toy = new SparaBolleObject();
    if (!toy->initWithBinary(kSkeletonFile, kAtlasFile)) {
        engine::logError(std::string(kTag) + ": the bubble machine cannot be built");
        // Deleted by hand because the toy has not been handed to autorelease yet; after that call
        // a delete here would be a second release.
        delete toy;
        return nullptr;
    }
    toy->autorelease();
    spine::SkeletonAnimation* skeleton = toy->getSkeleton();
    for (int k = 1; k <= kBubbleCount; ++k) {
        toy->m_bubbleSlots[static_cast<std::size_t>(k - 1)] = findToySlot(skeleton, formatSoundVariant(kBubbleSlot, k), kTag);
    }
    toy->m_blueButtonSlot = findToySlot(skeleton, "touch_btn_blu", kTag);
    toy->m_redButtonSlot = findToySlot(skeleton, "touch_btn_red", kTag);
    toy->m_yellowButtonSlot = findToySlot(skeleton, "touch_btn_yellow", kTag);
    return toy;
}

SparaBolleObject::~SparaBolleObject() = default;

void SparaBolleObject::startFSM() { (void)m_fsm.start(*this, new SparaBolleIdleState()); }

// Button presses, loader ends and the end of a shot all enter the machine through this one call,
// so a state sees them as the same kind of input.
void SparaBolleObject::handleInput(SparabolleInput input) { m_fsm.handleInput(*this, input); }

void SparaBolleObject::update(float dt) {
    VELDO_SkeletonNode::update(dt);
    // The updateState bodies of the states below are empty: they change on inputs alone, and the
    // time step moves nothing in the machine itself.
    m_fsm.updateState(dt, *this);
}

void SparaBolleObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // Bubbles are tested before the buttons, so one floating over a button takes the touch. Among
    // overlapping bubbles the lowest number wins.
    for (spine::Slot* bubble : m_bubbleSlots) {
        // A bubble's place ends the test even when the bubble is not out.
        if (slotContainsPoint(bubble, point)) {
            bubblePressed(bubble, false);
            return;
        }
    }
    const struct {
        spine::Slot* slot;
        SparabolleInput input;
    } buttons[] = {{m_blueButtonSlot, kBluePressed}, {m_redButtonSlot, kRedPressed}, {m_yellowButtonSlot, kYellowPressed}};
    for (const auto& button : buttons) {
        if (!slotContainsPoint(button.slot, point)) continue;
        // The button clicks whether or not the machine takes the press.
        (void)VELDO_AudioEngine::sharedInstance()->playEffect(kButtonSound);
        handleInput(button.input);
        return;
    }
}

void SparaBolleObject::eventReleasedInternal(engine::Touch*) {}

void SparaBolleObject::eventCancelledInternal(engine::Touch*) {}

void SparaBolleObject::bubblePressed(spine::Slot* slot, bool force) {
    // Without this test a null slot would match the first bubble whose own slot is null, and pop
    // it.
    if (!slot) return;
    for (int k = 1; k <= kBubbleCount; ++k) {
        if (m_bubbleSlots[static_cast<std::size_t>(k - 1)] == slot) {
            popBubble(k, force);
            return;
        }
    }
}

// Takes a bubble number from 1 and does not check it; callers keep it within 1 to kBubbleCount.
// Unless forced, a bubble that is absent or already popping is left alone, so repeated taps do not
// restart its pop or repeat the sound.
void SparaBolleObject::popBubble(int bubble, bool force) {
    const auto index = static_cast<std::size_t>(bubble - 1);
    if (!force && (!m_bubblePresent[index] || m_bubblePopping[index])) return;
    (void)playVariant(kPopSound, kPopVariants);
    m_bubblePopping[index] = true;
    spine::TrackEntry* pop =
        getSkeleton()->setAnimation(kFirstBubbleTrack + bubble - 1, formatSoundVariant(kBubblePop, bubble), false);
    // The popped look stays on the bubble's track (the pop holds its last frame) until the set's
    // next shot resets the track.
    whenTrackCompletes(pop, [this, index] {
        // Presence falls only here, at the end of the pop, so a set stays taken until the last of
        // its three bubbles has finished popping, not merely been touched.
        m_bubblePopping[index] = false;
        m_bubblePresent[index] = false;
    });
    KidReaction::postKidExpression();
}

bool SparaBolleObject::isSetFree(int set) const {
    // A set owns three consecutive bubbles: set 2 runs from 3 * 2 - 2 = 4 to 3 * 2 = 6, which are
    // indices 3 to 5 in the flags.
    for (int k = 3 * set - 2; k <= 3 * set; ++k) {
        if (m_bubblePresent[static_cast<std::size_t>(k - 1)]) return false;
    }
    return true;
}

int SparaBolleObject::getAvailableSetIndex() const {
    int firstFree = -1;
    // Counting down leaves the lowest free set in firstFree: with sets 2 and 3 free it holds 3,
    // then 2. When it is still -1 the method returns before drawing, because no draw could
    // succeed.
    for (int set = kSetCount; set >= 1; --set) {
        if (isSetFree(set)) firstFree = set;
    }
    if (firstFree == -1) return -1;
    for (int draw = 0; draw < kMaxSetDraws; ++draw) {
        const int set = engine::Random::rand() % kSetCount + 1;
        if (isSetFree(set)) return set;
    }
    engine::logWarning(std::string(kTag) + ": the random source keeps drawing taken sets; the first free one is used");
    return firstFree;
}

// Marks all three bubbles present at once, which is what makes the set taken for the next search.
// A number outside the range changes nothing.
void SparaBolleObject::lockSet(int set) {
    if (set < 1 || set > kSetCount) return;
    for (int k = 3 * set - 2; k <= 3 * set; ++k) m_bubblePresent[static_cast<std::size_t>(k - 1)] = true;
}

void SparaBolleObject::unlockSet(int set) {
    if (set < 1 || set > kSetCount) return;
    // By bubble, not by slot, so that a bubble whose slot the art lacks still pops and frees its set.
    for (int k = 3 * set - 2; k <= 3 * set; ++k) popBubble(k, false);
}

void SparaBolleObject::prepareBolleSet(int set, int& flightTrack, int& colourTrack) {
    // On a bad set number both outputs keep the values the caller gave them.
    if (set < 1 || set > kSetCount) return;
    // The last pops of the set still hold their popped look, above the flight's tracks: cleared,
    // the new bubbles show.
    for (int k = 3 * set - 2; k <= 3 * set; ++k) getSkeleton()->setEmptyAnimation(kFirstBubbleTrack + k - 1, 0.f);
    // Flight and colour have one track per set, so several sets can be in the air at once without
    // replacing each other's animations.
    flightTrack = kFirstFlightTrack + set - 1;
    colourTrack = kFirstColourTrack + set - 1;
}

bool SparaBolleObject::isBubblePresent(int bubble) const {
    // The range is tested first, and the short circuit keeps a bad number from ever reaching the
    // array.
    return bubble >= 1 && bubble <= kBubbleCount && m_bubblePresent[static_cast<std::size_t>(bubble - 1)];
}

bool SparaBolleObject::isBubblePopping(int bubble) const {
    return bubble >= 1 && bubble <= kBubbleCount && m_bubblePopping[static_cast<std::size_t>(bubble - 1)];
}

// ---- Idle ----

SparaBolleState* SparaBolleIdleState::handleInput(SparaBolleObject& toy, int input) {
    if (input != SparaBolleObject::kBluePressed && input != SparaBolleObject::kYellowPressed &&
        input != SparaBolleObject::kRedPressed) {
        // Loader ends and shot ends mean nothing in idle and are dropped here, which leaves red as
        // the only case for the last return below.
        return nullptr;
    }
    if (!hasFreeSet(toy)) return nullptr;   // every set is out: the buttons only click
    if (input == SparaBolleObject::kBluePressed) return new SparaBolleLoadingBlueState();
    if (input == SparaBolleObject::kYellowPressed) return new SparaBolleLoadingYellowState();
    return new SparaBolleLoadingRedState();
}

void SparaBolleIdleState::updateState(float, SparaBolleObject&) {}

void SparaBolleIdleState::enter(SparaBolleObject& toy) {
    // Emptying both loader tracks with no mix time removes the loaded colours at once, so the next
    // press starts from an empty machine.
    toy.getSkeleton()->setEmptyAnimation(SparaBolleObject::kLoaderTrack, 0.f);
    toy.getSkeleton()->setEmptyAnimation(SparaBolleObject::kMixTrack, 0.f);
}

void SparaBolleIdleState::exit(SparaBolleObject&) {}

// ---- Loading a primary ----

void SparaBolleLoadingPrimaryState::updateState(float, SparaBolleObject&) {}

void SparaBolleLoadingPrimaryState::enter(SparaBolleObject& toy) {
    startLoader(toy, *this, SparaBolleObject::kLoaderTrack, m_animation, m_loaded);
}

void SparaBolleLoadingPrimaryState::exit(SparaBolleObject&) {}

SparaBolleLoadingBlueState::SparaBolleLoadingBlueState()
    : SparaBolleLoadingPrimaryState(kBlueLoader, SparaBolleObject::kBlueLoaded) {}

SparaBolleState* SparaBolleLoadingBlueState::handleInput(SparaBolleObject& toy, int input) {
    // The loader's own end is checked first and always leads to the shot; anything else is a
    // possible mix. A mix chosen in time replaces this state, so the blue shot is then never made.
    if (input == SparaBolleObject::kBlueLoaded) return new SparaBolleShootingBlueState();
    return mixFromBlue(toy, input);
}

SparaBolleLoadingYellowState::SparaBolleLoadingYellowState()
    : SparaBolleLoadingPrimaryState(kYellowLoader, SparaBolleObject::kYellowLoaded) {}

SparaBolleState* SparaBolleLoadingYellowState::handleInput(SparaBolleObject& toy, int input) {
    if (input == SparaBolleObject::kYellowLoaded) return new SparaBolleShootingYellowState();
    return mixFromYellow(toy, input);
}

SparaBolleLoadingRedState::SparaBolleLoadingRedState()
    : SparaBolleLoadingPrimaryState(kRedLoader, SparaBolleObject::kRedLoaded) {}

SparaBolleState* SparaBolleLoadingRedState::handleInput(SparaBolleObject& toy, int input) {
    if (input == SparaBolleObject::kRedLoaded) return new SparaBolleShootingRedState();
    return mixFromRed(toy, input);
}

// ---- Mixing ----

SparaBolleState* SparaBolleMixingState::handleInput(SparaBolleObject&, int input) {
    // m_mixed is the input this state's own loader sends at its end. makeShooting is the
    // subclass's part: it supplies the shot of the mixed colour.
    if (input == m_mixed) return makeShooting();
    return nullptr;   // the first colour's end, and every button, wait for the mix
}

void SparaBolleMixingState::updateState(float, SparaBolleObject&) {}

void SparaBolleMixingState::enter(SparaBolleObject& toy) {
    const SparaBolleState* previous = toy.getOldState();
    // The first colour is already on the loader track, so the mix track has to show the second
    // one. Green entered from loading yellow plays the blue loader; entered from loading blue, its
    // keyword does not match and it plays the yellow one.
    const bool fromPrevious = previous && previous->getKeyword() == m_previousKeyword;
    startLoader(toy, *this, SparaBolleObject::kMixTrack, fromPrevious ? m_ifPrevious : m_otherwise, m_mixed);
}

void SparaBolleMixingState::exit(SparaBolleObject&) {}

SparaBolleLoadingGreenState::SparaBolleLoadingGreenState()
    : SparaBolleMixingState("LoadingYellowState", kBlueLoader, kYellowLoader, SparaBolleObject::kGreenMixed) {}

SparaBolleState* SparaBolleLoadingGreenState::makeShooting() const { return new SparaBolleShootingGreenState(); }

SparaBolleLoadingOrangeState::SparaBolleLoadingOrangeState()
    : SparaBolleMixingState("LoadingYellowState", kRedLoader, kYellowLoader, SparaBolleObject::kOrangeMixed) {}

SparaBolleState* SparaBolleLoadingOrangeState::makeShooting() const { return new SparaBolleShootingOrangeState(); }

SparaBolleLoadingPurpleState::SparaBolleLoadingPurpleState()
    : SparaBolleMixingState("LoadingBlueState", kRedLoader, kBlueLoader, SparaBolleObject::kPurpleMixed) {}

SparaBolleState* SparaBolleLoadingPurpleState::makeShooting() const { return new SparaBolleShootingPurpleState(); }

// ---- Shooting ----

SparaBolleState* SparaBolleShootingState::handleInput(SparaBolleObject& toy, int input) {
    // Handled before handleMix, so a subclass that adds mixes cannot block the way back to idle.
    if (input == SparaBolleObject::kShotDone) return new SparaBolleIdleState();
    return handleMix(toy, input);
}

SparaBolleState* SparaBolleShootingState::handleMix(SparaBolleObject&, int) { return nullptr; }

void SparaBolleShootingState::updateState(float, SparaBolleObject&) {}

void SparaBolleShootingState::enter(SparaBolleObject& toy) {
    // The free set seen at the button press was not kept, so one is drawn again here. With none
    // left only the fail sound plays, and the state still goes on to idle.
    m_setIndex = toy.getAvailableSetIndex();
    if (m_setIndex == -1) {
        (void)playVariant(kFailSound, kLoaderSoundVariants);
    } else {
        const int set = m_setIndex;
        int flightTrack = 0;
        int colourTrack = 0;
        // Locked before any animation starts, so from here on a search for a free set no longer
        // offers this one.
        toy.lockSet(set);
        toy.prepareBolleSet(set, flightTrack, colourTrack);
        spine::SkeletonAnimation* skeleton = toy.getSkeleton();
        (void)skeleton->setAnimation(colourTrack, formatSoundVariant(m_combo, set), false);
        (void)playVariant(kSuccessSound, kLoaderSoundVariants);
        spine::TrackEntry* flight = skeleton->setAnimation(flightTrack, formatSoundVariant(kFlight, set), false);
        // The flight's end pops what is left of its set: it keeps the set, not this state, which is
        // gone long before.
        SparaBolleObject* owner = &toy;
        whenTrackCompletes(flight, [owner, set] { owner->unlockSet(set); });
        (void)skeleton->setAnimation(SparaBolleObject::kShotTrack, kShot, false);
    }
    // Sent from enter itself, without waiting for the animations: flight, colour and shot play on
    // along their own tracks while the machine can take a new press. It comes last because it asks
    // to leave this state.
    toy.handleInput(SparaBolleObject::kShotDone);
}

void SparaBolleShootingState::exit(SparaBolleObject&) {}

SparaBolleShootingBlueState::SparaBolleShootingBlueState() : SparaBolleShootingState("bolle_blu_combo_%d") {}

SparaBolleState* SparaBolleShootingBlueState::handleMix(SparaBolleObject& toy, int input) { return mixFromBlue(toy, input); }

SparaBolleShootingYellowState::SparaBolleShootingYellowState() : SparaBolleShootingState("bolle_yellow_combo_%d") {}

SparaBolleState* SparaBolleShootingYellowState::handleMix(SparaBolleObject& toy, int input) {
    return mixFromYellow(toy, input);
}

SparaBolleShootingRedState::SparaBolleShootingRedState() : SparaBolleShootingState("bolle_red_combo_%d") {}

SparaBolleState* SparaBolleShootingRedState::handleMix(SparaBolleObject& toy, int input) { return mixFromRed(toy, input); }

// The mixed colours define no handleMix here, so the base's null applies: a third colour cannot be
// added to a mix.
SparaBolleShootingGreenState::SparaBolleShootingGreenState() : SparaBolleShootingState("bolle_green_combo_%d") {}

SparaBolleShootingOrangeState::SparaBolleShootingOrangeState() : SparaBolleShootingState("bolle_orange_combo_%d") {}

SparaBolleShootingPurpleState::SparaBolleShootingPurpleState() : SparaBolleShootingState("bolle_violet_combo_%d") {}
