/*
 * Runs a bear that is offered three foods, eats the one tapped and reacts by whether it likes it.
 * Taps, animation ends and the idle countdown all go through handleInput to the current state,
 * which answers with the next state or null. The idle state alone answers touches; the others wait
 * for their own animation's end, so taps meanwhile have no effect. A meal goes from idle to
 * eating, then to a good or bad reaction, and back to idle. The place of the food is carried by
 * the input numbers and by a separate state class for each place, while the foods themselves are
 * kept on the toy.
 */
#include "OrsacchiottoObject.h"

#include "KidReaction.h"
#include "ToyRandom.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Random.h"
#include "Touch.h"

#include <string>

namespace {

constexpr const char* kTag = "ORSO";

constexpr std::array<SoundTemplate, 4> kSounds = {{
    {"orso_lick_%d.mp3", 3},
    {"orso_eat_%d.mp3", 4},
    {"orso_laugh_%d.mp3", 2},
    {"orso_bleah_%d.mp3", 9},
}};

// Indexed by the food number, so the order must follow the numbering of the foods. A stem is the
// variable part of the animation names, as in "show_gelato", "gelato_in" and "gelato_end".
constexpr std::array<const char*, OrsacchiottoObject::FoodKinds> kStems = {"cipolla", "gelato", "hamburger",
                                                                           "limone",  "miele",  "pepper"};

/// The three sets of foods, places 1 to 3; each holds exactly one food the bear likes.
using Set = std::array<std::int32_t, OrsacchiottoObject::kPlaces>;
// The liked food stands at a different place in each set: gelato first, hamburger second, miele
// third. A change here must agree with isLiked.
constexpr std::array<Set, 3> kSets = {{
    {OrsacchiottoObject::Gelato, OrsacchiottoObject::Pepper, OrsacchiottoObject::Cipolla},
    {OrsacchiottoObject::Limone, OrsacchiottoObject::Hamburger, OrsacchiottoObject::Cipolla},
    {OrsacchiottoObject::Limone, OrsacchiottoObject::Pepper, OrsacchiottoObject::Miele},
}};

// Counted in calls of updateState, not in seconds. A draw of 0.5 gives 600 + 100 × 0.5 = 650 calls
// before the bear acts by itself.
constexpr float kIdleFrames = 600.f;
constexpr float kIdleSpanFrames = 100.f;

std::string named(std::int32_t food, const char* suffix) { return std::string(OrsacchiottoObject::foodStem(food)) + suffix; }

} // namespace

// ---- the toy ----

OrsacchiottoObject* OrsacchiottoObject::create() {
    auto* orso = new OrsacchiottoObject();
    if (!orso->initWithBinary("orso.skel", "orso.atlas")) {
        // Deleted by hand because the toy has not yet been handed to autorelease; after that call
        // a delete here would be wrong.
        delete orso;
        return nullptr;
    }
    orso->autorelease();
    orso->findParts();
    orso->getSkeleton()->setEventListener(
        [orso](spine::TrackEntry&, const spine::Event& event) { orso->onSkeletonEvent(event); });
    // Comes after the listener is set, so sound events of the first animations are heard. The
    // state machine is not started here; that is left to startFSM.
    orso->showRandomSet();
    return orso;
}

OrsacchiottoObject::~OrsacchiottoObject() = default;

void OrsacchiottoObject::findParts() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_bodySlot = findToySlot(skeleton, "o_body", kTag);
    m_headSlot = findToySlot(skeleton, "o_head", kTag);
    // Slot names count from 1 and the array from 0: "touch_slot_1" goes to index 0.
    for (int i = 0; i < kPlaces; ++i) m_foodSlots[i] = findToySlot(skeleton, "touch_slot_" + std::to_string(i + 1), kTag);
}

void OrsacchiottoObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() == "play_sound") playToyEventSound(event.getStringValue(), kSounds);
}

void OrsacchiottoObject::showRandomSet() {
    // The size is cast to int so that the remainder is taken between signed numbers; a rand() of 7
    // gives 7 % 3 = 1, the second set.
    const Set& set = kSets[static_cast<std::size_t>(engine::Random::rand() % static_cast<int>(kSets.size()))];
    for (int i = 0; i < kPlaces; ++i) {
        m_foods[i] = set[i];
        // Each place shows its food on its own track, 1 to 3, so the three appear together. With
        // the first set, place 2 plays "show_pepper" on track 2.
        getSkeleton()->setAnimation(1 + i, std::string("show_") + foodStem(set[i]), false);
    }
}

std::int32_t OrsacchiottoObject::getFood(int place) const {
    // Places count from 1. A place of 0 or 4 gives -1, which isLiked answers with false and
    // foodStem keeps away from the table.
    return place >= 1 && place <= kPlaces ? m_foods[place - 1] : -1;
}

bool OrsacchiottoObject::isLiked(std::int32_t food) { return food == Gelato || food == Hamburger || food == Miele; }

const char* OrsacchiottoObject::foodStem(std::int32_t food) {
    return food >= 0 && food < FoodKinds ? kStems[food] : "";
}

void OrsacchiottoObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

void OrsacchiottoObject::startFSM() { (void)m_fsm.start(*this, new OrsacchiottoIdleState()); }

void OrsacchiottoObject::update(float dt) { m_fsm.updateState(dt, *this); }

void OrsacchiottoObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // A missing slot is never hit.
    if (slotContainsPoint(m_headSlot, point)) {
        handleInput(HeadTouched);
    } else if (slotContainsPoint(m_bodySlot, point)) {
        handleInput(BodyTouched);
    } else {
        for (int i = 0; i < kPlaces; ++i) {
            if (slotContainsPoint(m_foodSlots[i], point)) {
                // Relies on the three food-touch inputs being consecutive: index 2 gives
                // Food3Touched.
                handleInput(Food1Touched + i);
                return;
            }
        }
    }
}

void OrsacchiottoObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void OrsacchiottoObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

// ---- the states' shared steps ----

void OrsacchiottoState::playOnce(OrsacchiottoObject& toy, const char* animation) {
    OrsacchiottoObject* owner = &toy;   // the skeleton, and this callback, belong to the toy
    whenTrackCompletes(toy.getSkeleton()->setAnimation(OrsacchiottoObject::kBodyTrack, animation, false),
                       [owner] { owner->handleInput(OrsacchiottoObject::Finished); });
}

void OrsacchiottoState::eat(OrsacchiottoObject& toy, int place) {
    VELDO_AudioEngine::sharedInstance()->playEffect("orso_object_pick.mp3");
    const std::int32_t food = toy.getFood(place);
    spine::SkeletonAnimation* skeleton = toy.getSkeleton();
    // Replaces the breathing loop at once; the chewing is then queued behind this animation.
    skeleton->setAnimation(OrsacchiottoObject::kBodyTrack, named(food, "_in"), false);
    spine::TrackEntry* chew = skeleton->addAnimation(OrsacchiottoObject::kBodyTrack, named(food, "_eat"), false, 0.f);
    // The verdict is settled before the chewing starts and travels in the callback. Both groups of
    // inputs must be consecutive by place: a disliked food at place 2 gives Food1Disliked + 2 - 1,
    // which is Food2Disliked.
    const int verdict = (OrsacchiottoObject::isLiked(food) ? OrsacchiottoObject::Food1Liked
                                                           : OrsacchiottoObject::Food1Disliked) + place - 1;
    OrsacchiottoObject* owner = &toy;
    // The second animation's end decides, not the first's.
    whenTrackCompletes(chew, [owner, verdict] { owner->handleInput(verdict); });
}

void OrsacchiottoState::react(OrsacchiottoObject& toy, int place, bool liked) {
    const std::int32_t food = toy.getFood(place);
    spine::SkeletonAnimation* skeleton = toy.getSkeleton();
    // The caller's flag picks the reaction and the food is not judged again, so it has to match
    // the verdict that eat sent.
    skeleton->setAnimation(OrsacchiottoObject::kBodyTrack, named(food, liked ? "_reaction_good" : "_reaction_bad"),
                           false);
    spine::TrackEntry* end = skeleton->addAnimation(OrsacchiottoObject::kBodyTrack, named(food, "_end"), false, 0.f);
    if (liked) KidReaction::postKidExpression();
    OrsacchiottoObject* owner = &toy;
    // Hung on the closing animation, so the drop sound and the return to idle wait until the
    // reaction has played out.
    whenTrackCompletes(end, [owner] {
        VELDO_AudioEngine::sharedInstance()->playEffect(
            formatSoundVariant("orso_object_drop_%d.mp3", engine::Random::rand() % 3 + 1));
        owner->handleInput(OrsacchiottoObject::Finished);
    });
}

// ---- the states ----

namespace {
/// The answer of every state that ends with its animation.
OrsacchiottoState* backToIdle(int input) {
    // Null for every other input is what makes these states ignore taps and run to their end.
    return input == OrsacchiottoObject::Finished ? new OrsacchiottoIdleState() : nullptr;
}
} // namespace

// Drawn in the constructor, so each return to idle, which makes a new state, starts a fresh
// countdown.
OrsacchiottoIdleState::OrsacchiottoIdleState() : m_framesLeft(kIdleFrames + kIdleSpanFrames * toyUnitRandom()) {}

OrsacchiottoState* OrsacchiottoIdleState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    switch (input) {
    case OrsacchiottoObject::HeadTouched: return new OrsacchiottoPernacchiaState();
    case OrsacchiottoObject::BodyTouched: return new OrsacchiottoRisataState();
    case OrsacchiottoObject::Food1Touched: return new OrsacchiottoEat1State();
    case OrsacchiottoObject::Food2Touched: return new OrsacchiottoEat2State();
    case OrsacchiottoObject::Food3Touched: return new OrsacchiottoEat3State();
    default: return nullptr;
    }
}

void OrsacchiottoIdleState::updateState(float /*dt*/, OrsacchiottoObject& toy) {
    m_framesLeft -= 1.f;
    if (m_framesLeft > 0.f) return;
    // Maps the draw to a range around 0: 0.75 gives 0.5 and picks the head, 0.25 gives -0.5 and
    // picks the body. Exactly 0.5 gives 0, which also picks the body.
    const float coin = 2.f * toyUnitRandom() - 1.f;
    // Sends the same inputs as a tap, so the bear blows up into the same two reactions without a
    // child touching it. Keep this the last step, because the call moves the machine off this
    // state.
    toy.handleInput(coin > 0.f ? OrsacchiottoObject::HeadTouched : OrsacchiottoObject::BodyTouched);
}

void OrsacchiottoIdleState::enter(OrsacchiottoObject& toy) {
    // Added rather than set, so the loop starts behind whatever the body track still plays instead
    // of cutting it off.
    toy.getSkeleton()->addAnimation(OrsacchiottoObject::kBodyTrack, "orso_breath", true, 0.f);
}

OrsacchiottoState* OrsacchiottoPernacchiaState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}

void OrsacchiottoPernacchiaState::enter(OrsacchiottoObject& toy) { playOnce(toy, "orso_pernacchia"); }

OrsacchiottoState* OrsacchiottoRisataState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}

void OrsacchiottoRisataState::enter(OrsacchiottoObject& toy) { playOnce(toy, "orso_risata"); }

OrsacchiottoState* OrsacchiottoEat1State::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    // Only the verdict for this state's own place is accepted; Finished, touches and the verdicts
    // of other places give null.
    if (input == OrsacchiottoObject::Food1Liked) return new OrsacchiottoEat1GoodState();
    if (input == OrsacchiottoObject::Food1Disliked) return new OrsacchiottoEat1BadState();
    return nullptr;
}

OrsacchiottoState* OrsacchiottoEat2State::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    if (input == OrsacchiottoObject::Food2Liked) return new OrsacchiottoEat2GoodState();
    if (input == OrsacchiottoObject::Food2Disliked) return new OrsacchiottoEat2BadState();
    return nullptr;
}

OrsacchiottoState* OrsacchiottoEat3State::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    // A full round at place 3 is Food3Touched in idle, Food3Liked or Food3Disliked here, then
    // Finished in the reaction state.
    if (input == OrsacchiottoObject::Food3Liked) return new OrsacchiottoEat3GoodState();
    if (input == OrsacchiottoObject::Food3Disliked) return new OrsacchiottoEat3BadState();
    return nullptr;
}

OrsacchiottoState* OrsacchiottoEat1GoodState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}
OrsacchiottoState* OrsacchiottoEat2GoodState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}
OrsacchiottoState* OrsacchiottoEat3GoodState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}
// The bad reactions leave by the same Finished input as the good ones, so a disliked food also
// brings the bear back to idle, ready for another tap.
OrsacchiottoState* OrsacchiottoEat1BadState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}
OrsacchiottoState* OrsacchiottoEat2BadState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}
OrsacchiottoState* OrsacchiottoEat3BadState::handleInput(OrsacchiottoObject& /*toy*/, int input) {
    return backToIdle(input);
}
