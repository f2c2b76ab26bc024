/*
 * Runs an animated baby whose mood moves through states on integer inputs. Taps and animation ends
 * become inputs, and the current state answers with the next state, or with null when the input
 * means nothing to it. The crying timer sends no input: it raises a flag that the happy breathing
 * loop reads. The wish, that flag and the object-coming flag live on the toy, because a state is
 * replaced at each transition. The wish is drawn on leaving the turn to sad, decides whether a
 * tapped object counts as wanted, and is cleared on leaving the cheer-up.
 */
#include "NeonatoObject.h"

#include "ToyRandom.h"
#include "ToySlot.h"

#include "KidReaction.h"
#include "ToySound.h"
#include "TrackCompletion.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Random.h"
#include "Touch.h"
#include "VELDO_AudioEngine.h"

#include <array>
#include <utility>

namespace {

constexpr const char* kSkeletonFile = "bambolotto.skel";
constexpr const char* kAtlasFile = "bambolotto.atlas";
constexpr const char* kLogTag = "NEONATO";

// The art's "play_sound" strings that stand for a family of files.
constexpr std::array<SoundTemplate, 6> kEventSounds = {{
    {"neonato_bleah_%d.mp3", 3},
    {"neonato_breath_sad_%d.mp3", 3},
    {"neonato_cry_%d.mp3", 6},
    {"neonato_laugh_%d.mp3", 7},
    {"neonato_sonaglio_%d.mp3", 4},
    {"neonato_object_drop_%d.mp3", 3},
}};

// Each object has a track of its own, so its way in and out plays beside the body animation
// instead of replacing it.
constexpr NeonatoObjectArt kSootherArt{NeonatoObject::kSootherTrack, "ciuccio_in", "ciuccio_out"};
constexpr NeonatoObjectArt kBottleArt{NeonatoObject::kBottleTrack, "biberon_in", "biberon_out"};
constexpr NeonatoObjectArt kDollArt{NeonatoObject::kDollTrack, "pupazzo_in", "pupazzo_out"};
constexpr NeonatoObjectArt kRattleArt{NeonatoObject::kRattleTrack, "sonaglio_in", "sonaglio_out"};

/// The object state of an object input (4 to 11); null for any other input.
NeonatoState* objectStateFor(int input) {
    // Each call allocates a fresh state, which the handlers below return as their answer. The sad
    // states use this full table, so an object the baby does not want still gets a reaction from
    // them.
    switch (input) {
    case NeonatoObject::SootherWanted: return new NeonatoSootherOkState();
    case NeonatoObject::SootherNotWanted: return new NeonatoSootherKoState();
    case NeonatoObject::BottleWanted: return new NeonatoBottleOkState();
    case NeonatoObject::BottleNotWanted: return new NeonatoBottleKoState();
    case NeonatoObject::DollWanted: return new NeonatoToyOkState();
    case NeonatoObject::DollNotWanted: return new NeonatoToyKoState();
    case NeonatoObject::RattleWanted: return new NeonatoToy2OkState();
    case NeonatoObject::RattleNotWanted: return new NeonatoToy2KoState();
    default: return nullptr;
    }
}

/// The wanted object's state for a wanted object input (4, 6, 8, 10); null for any other.
NeonatoState* wantedStateFor(int input) {
    // The happy states and the cheer-up answer through this filter, so a not-wanted input leaves
    // them as they are and cannot start a cry.
    const bool wanted = input == NeonatoObject::SootherWanted || input == NeonatoObject::BottleWanted ||
                        input == NeonatoObject::DollWanted || input == NeonatoObject::RattleWanted;
    return wanted ? objectStateFor(input) : nullptr;
}

void playEffect(const std::string& file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

// ---- the toy ----

NeonatoObject* NeonatoObject::create() {
    auto* toy = new NeonatoObject();
    return engine::finishCreate(toy, toy->initNeonato());
}

NeonatoObject::~NeonatoObject() = default;   // drops both states

bool NeonatoObject::initNeonato() {
    // Nothing below may run after a failed load, since the slots and the listener need the
    // skeleton.
    if (!initWithBinary(kSkeletonFile, kAtlasFile)) return false;
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_headSlot = findToySlot(skeleton, "o_head", kLogTag);
    m_bodySlot = findToySlot(skeleton, "o_body", kLogTag);
    m_rattleSlot = findToySlot(skeleton, "touch_sonaglio", kLogTag);
    m_sootherSlot = findToySlot(skeleton, "touch_ciuccio", kLogTag);
    m_dollSlot = findToySlot(skeleton, "touch_bambolotto", kLogTag);
    m_bottleSlot = findToySlot(skeleton, "touch_biberon", kLogTag);
    // One listener serves the whole skeleton, so sounds keyed in the body animation and in the
    // object animations all arrive here.
    skeleton->setEventListener([this](spine::TrackEntry&, const spine::Event& event) { onSkeletonEvent(event); });
    // The timer runs on this node, so it waits until the toy is on the scene and stops with it.
    armCryingTimer(kFirstCryingSeconds);
    return true;
}

void NeonatoObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() != "play_sound") return;
    (void)playToyEventSound(event.getStringValue(), kEventSounds);
}

void NeonatoObject::armCryingTimer(float delaySeconds) {
    // At most one timer is pending, found again by its tag. On a timer step this call comes from
    // inside the callback of the very action it stops.
    stopActionByTag(kCryingTimerTag);
    engine::Action* timer = engine::Sequence::create(engine::DelayTime::create(delaySeconds),
                                                     engine::CallFunc::create([this] { setCanStartCrying(); }));
    timer->setTag(kCryingTimerTag);
    runAction(timer);
}

void NeonatoObject::setCanStartCrying() {
    // The timer keeps stepping in every mood, but the flag matters only at the end of a happy
    // breath. A flag raised during a smile or the sad cycle is dropped when happy breathing is
    // entered again.
    m_canStartCrying = true;
    // A draw of 0.25 gives 10 + 4 × (0.5 − 1) = 8 s; a draw of 0.5 gives exactly 10 s.
    armCryingTimer(kCryingSeconds + kCryingSpreadSeconds * (2.f * toyUnitRandom() - 1.f));
}

void NeonatoObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

void NeonatoObject::startFSM() { (void)m_fsm.start(*this, new NeonatoBreathHappyState()); }

void NeonatoObject::update(float dt) { m_fsm.updateState(dt, *this); }

void NeonatoObject::chooseWhatIWant() {
    if (m_wantedObject != NoWish) return;
    // The draw order differs from the numbering of the wishes: a rand() of 6 gives index 2, the
    // doll, and a rand() of 8 gives index 0, the bottle.
    static constexpr std::array<Wish, 4> kByDraw = {Bottle, Soother, Doll, Rattle};
    m_wantedObject = kByDraw[static_cast<std::size_t>(engine::Random::rand() % 4)];
}

// Adding 1 works because each not-wanted input directly follows its wanted one in NeonatoInput;
// keep the pairs adjacent. With the doll wished for, a tap on the bottle gives 6 + 1 = 7,
// BottleNotWanted, while a tap on the doll gives 8, DollWanted.
int NeonatoObject::objectInput(int object, int wanted) const {
    // With no wish every object counts as wanted.
    return m_wantedObject == object || m_wantedObject == NoWish ? wanted : wanted + 1;
}

void NeonatoObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The baby is tested before the objects, so where an object overlaps the body or head the tap
    // counts as a touch of the baby.
    if (slotContainsPoint(m_bodySlot, point) || slotContainsPoint(m_headSlot, point)) {
        handleInput(Touched);   // also while an object is coming
        return;
    }
    struct ObjectSlot {
        spine::Slot* slot;
        int object;
        int wantedInput;
    };
    const std::array<ObjectSlot, 4> objects = {{
        {m_rattleSlot, Rattle, RattleWanted},
        {m_sootherSlot, Soother, SootherWanted},
        {m_dollSlot, Doll, DollWanted},
        {m_bottleSlot, Bottle, BottleWanted},
    }};
    // The first slot hit ends the search, even when its tap is dropped. Where objects overlap, the
    // order of the table decides: rattle, soother, doll, bottle.
    for (const ObjectSlot& object : objects) {
        if (!slotContainsPoint(object.slot, point)) continue;
        // One object at a time: a tap while one is coming is dropped here.
        if (!m_toolComing) handleInput(objectInput(object.object, object.wantedInput));
        return;
    }
}

void NeonatoObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void NeonatoObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

// ---- the states ----

void NeonatoState::playBodyOnce(NeonatoObject& toy, const std::string& animation, int input) {
    spine::TrackEntry* entry = toy.getSkeleton()->setAnimation(NeonatoObject::kBodyTrack, animation, false);
    // The callback belongs to the toy's skeleton and reaches the toy, never this state.
    NeonatoObject* owner = &toy;
    // The input goes to whichever state is current when the animation ends, which need not be the
    // one that started it.
    whenTrackCompletes(entry, [owner, input] { owner->handleInput(input); });
}

void NeonatoState::playBodyLoop(NeonatoObject& toy, const std::string& animation, std::function<void()> onLoop) {
    spine::TrackEntry* entry = toy.getSkeleton()->setAnimation(NeonatoObject::kBodyTrack, animation, true);
    // A missing loop has no end to wait for: the state stays until an input moves it on (running the
    // step at once could send the baby round its sad cycle without end).
    if (entry) entry->setCompleteListener([onLoop = std::move(onLoop)](spine::TrackEntry&) { onLoop(); });
}

NeonatoState* NeonatoBreathHappyState::handleInput(NeonatoObject& /*toy*/, int input) {
    switch (input) {
    case NeonatoObject::Touched: return new NeonatoSmileState();
    case NeonatoObject::Sadder: return new NeonatoHappy2SadState();
    default: return wantedStateFor(input);
    }
}

void NeonatoBreathHappyState::enter(NeonatoObject& toy) {
    toy.setCanStartCrying(false);
    NeonatoObject* owner = &toy;
    playBodyLoop(toy, "bambo_breath_happy", [owner] {
        if (!owner->getCanStartCrying()) return;
        // The flag is spent here, so one timer step pays for one turn to sad.
        owner->setCanStartCrying(false);
        owner->handleInput(NeonatoObject::Sadder);
    });
}

NeonatoState* NeonatoSmileState::handleInput(NeonatoObject& /*toy*/, int input) {
    // A touch gets null from the filter below, so tapping a smiling baby does not restart the
    // smile.
    if (input == NeonatoObject::SmileFinished) return new NeonatoBreathHappyState();
    return wantedStateFor(input);
}

void NeonatoSmileState::enter(NeonatoObject& toy) {
    // The remainder plus 1 runs from 1 to 3: a rand() of 5 gives 5 % 3 + 1 = 3, so "bambo_happy3"
    // plays.
    playBodyOnce(toy, formatSoundVariant("bambo_happy%d", engine::Random::rand() % 3 + 1), NeonatoObject::SmileFinished);
}

NeonatoState* NeonatoHappy2SadState::handleInput(NeonatoObject& /*toy*/, int input) {
    // Here Sadder means that this state's own animation has ended. Touches are ignored from here
    // through the sad cycle; just an object changes its course.
    if (input == NeonatoObject::Sadder) return new NeonatoCryState();
    return objectStateFor(input);
}

void NeonatoHappy2SadState::enter(NeonatoObject& toy) { playBodyOnce(toy, "bambo_happy->sad", NeonatoObject::Sadder); }

// This also runs when a tapped object cuts the turn short. That object was accepted because no
// wish existed yet, and the wish drawn here is cleared again when its cheer-up is left.
void NeonatoHappy2SadState::exit(NeonatoObject& toy) { toy.chooseWhatIWant(); }

NeonatoState* NeonatoCryState::handleInput(NeonatoObject& /*toy*/, int input) {
    // Crying and sad breathing hand over to each other by the same Sadder input, so the cycle
    // lasts until an object is brought.
    if (input == NeonatoObject::Sadder) return new NeonatoBreathSadState();
    return objectStateFor(input);
}

void NeonatoCryState::enter(NeonatoObject& toy) { playBodyOnce(toy, "bambo_pianto", NeonatoObject::Sadder); }

NeonatoState* NeonatoBreathSadState::handleInput(NeonatoObject& /*toy*/, int input) {
    if (input == NeonatoObject::Sadder) return new NeonatoCryState();
    return objectStateFor(input);
}

void NeonatoBreathSadState::enter(NeonatoObject& toy) {
    NeonatoObject* owner = &toy;
    playBodyLoop(toy, "bambo_breath_sad", [owner] {
        // A draw of 0.7 starts the next cry and a draw of 0.5 breathes once more, which makes 1 /
        // 0.4 = 2.5 breaths between cries on average.
        if (toyUnitRandom() > 0.6f) owner->handleInput(NeonatoObject::Sadder);
    });
}

NeonatoState* NeonatoSad2HappyState::handleInput(NeonatoObject& /*toy*/, int input) {
    // Touched is both the end of the cheer-up animation and a tap on the baby, so a tap ends the
    // cheer-up early.
    if (input == NeonatoObject::Touched) return new NeonatoBreathHappyState();
    // The wish is cleared only on exit, so while one is held just the wished object can be brought
    // again from here; the others arrive as not wanted and give null.
    return wantedStateFor(input);
}

void NeonatoSad2HappyState::enter(NeonatoObject& toy) {
    // The kid reacts before the cheer-up can end, even when its animation is missing.
    spine::TrackEntry* entry = toy.getSkeleton()->setAnimation(NeonatoObject::kBodyTrack, "bambo_sad->happy", false);
    KidReaction::postKidExpression();
    NeonatoObject* owner = &toy;
    whenTrackCompletes(entry, [owner] { owner->handleInput(NeonatoObject::Touched); });
}

void NeonatoSad2HappyState::exit(NeonatoObject& toy) { toy.gotWhatIWant(); }

NeonatoState* NeonatoBringState::handleInput(NeonatoObject& /*toy*/, int input) {
    // Each kind listens for one input only. A tap on the baby therefore moves a wanted bring on
    // before the object has left, but does nothing to an unwanted one.
    if (m_wanted && input == NeonatoObject::Touched) return new NeonatoSad2HappyState();
    if (!m_wanted && input == NeonatoObject::Sadder) return new NeonatoCryState();
    return nullptr;
}

void NeonatoBringState::enter(NeonatoObject& toy) {
    // Raised before any animation is started, because a missing way out runs the completion below
    // at once, and that lowers the flag again.
    toy.setToolComing(true);
    playEffect("neonato_object_pick.mp3");
    spine::SkeletonAnimation* skeleton = toy.getSkeleton();
    if (m_queueIn) {
        skeleton->addAnimation(m_art.track, m_art.in, false, 0.f);
    } else {
        skeleton->setAnimation(m_art.track, m_art.in, false);
    }
    // Queued behind the way in rather than set, so the object arrives fully before it leaves.
    spine::TrackEntry* out = skeleton->addAnimation(m_art.track, m_art.out, false, 0.f);
    NeonatoObject* owner = &toy;
    // Worked out now and copied into the callback, since a tap on the baby may have replaced this
    // state by the time the object is gone.
    const int input = m_wanted ? NeonatoObject::Touched : NeonatoObject::Sadder;
    whenTrackCompletes(out, [owner, input] {
        // The flag falls here and not on leaving the state: the object's track runs on after an
        // early change of state, and object taps must stay blocked until it is done.
        owner->setToolComing(false);
        playEffect(formatSoundVariant("neonato_object_drop_%d.mp3", engine::Random::rand() % 3 + 1));
        owner->handleInput(input);
    });
}

NeonatoSootherOkState::NeonatoSootherOkState() : NeonatoBringState(kSootherArt, true) {}
NeonatoSootherKoState::NeonatoSootherKoState() : NeonatoBringState(kSootherArt, false) {}
NeonatoBottleOkState::NeonatoBottleOkState() : NeonatoBringState(kBottleArt, true) {}
NeonatoBottleKoState::NeonatoBottleKoState() : NeonatoBringState(kBottleArt, false) {}
// The Toy pair carries the doll's art and the Toy2 pair the rattle's, matching the Doll and Rattle
// inputs in objectStateFor; change the two places together.
NeonatoToyOkState::NeonatoToyOkState() : NeonatoBringState(kDollArt, true, true) {}
NeonatoToyKoState::NeonatoToyKoState() : NeonatoBringState(kDollArt, false) {}
NeonatoToy2OkState::NeonatoToy2OkState() : NeonatoBringState(kRattleArt, true) {}
NeonatoToy2KoState::NeonatoToy2KoState() : NeonatoBringState(kRattleArt, false) {}
