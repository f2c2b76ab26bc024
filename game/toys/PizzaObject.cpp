/*
 * Runs the pizza toy as a state machine: touches and finished animations become input numbers, the
 * current state answers with the next state or with null to stay, and entering a state starts its
 * animations and sounds. The path is the first wait, the falling dough, four spreads with the
 * toppings in the last, the oven, the baking, the way out, the hand-over, then falling dough
 * again. States are replaced along the way, so the topping counts and baked loops, which must
 * outlive them, are held by the toy.
 */
#include "PizzaObject.h"

#include "FoodFlight.h"
#include "KidReaction.h"
#include "ToySlot.h"
#include "ToySound.h"
#include "ToyStateHandle.h"
#include "TrackCompletion.h"
#include "VELDO_AudioEngine.h"

#include "Bone.h"
#include "Log.h"
#include "Random.h"
#include "Sprite.h"
#include "Touch.h"

#include <array>
#include <string>

namespace {

constexpr const char* kTag = "PIZZA";
constexpr const char* kSpreadSound = "cono_fill_too_much.mp3";
constexpr const char* kOvenSound = "pizza_infornare_sfornare.mp3";
constexpr const char* kBakeSound = "pizza_cottura.mp3";

/// The art's names of one topping.
struct ToppingArt {
    const char* fall;
    const char* few;    // lying on the pizza after the first drop
    const char* many;   // after the second
};
// Indexed by the `Topping` value, so the rows must keep the order of that enum: row 1 is Funghi,
// row 4 is Pomodoro.
constexpr std::array<ToppingArt, PizzaObject::ToppingCount> kToppingArt = {{
    {"carcio", "carcio_poco", "carcio_tanto"},
    {"fung", "fung_poco", "fung_tanto"},
    {"mozz", "mozz_poco", "mozz_tanto"},
    {"oliv", "oliv_poco", "oliv_tanto"},
    {"pom", "pom_poco", "pom_tanto"},
}};

void playEffect(const std::string& file) { VELDO_AudioEngine::sharedInstance()->playEffect(file); }

} // namespace

// ---- the toy ----

PizzaObject* PizzaObject::create() {
    auto* pizza = new PizzaObject();
    if (!pizza->initWithBinary("pizza.skel", "pizza.atlas")) {
        delete pizza;
        return nullptr;
    }
    pizza->autorelease();
    pizza->findParts();
    // Set before "start_animation", so that the sound events of that first animation are heard
    // too. The bare pointer holds because the skeleton belongs to the toy.
    pizza->getSkeleton()->setEventListener(
        [pizza](spine::TrackEntry&, const spine::Event& event) { pizza->onSkeletonEvent(event); });
    pizza->getSkeleton()->setAnimation(kDoughTrack, "start_animation", false);
    return pizza;
}

PizzaObject::~PizzaObject() = default;

void PizzaObject::findParts() {
    spine::SkeletonAnimation* skeleton = getSkeleton();
    m_pizzaSlot = findToySlot(skeleton, "touch_pizza", kTag);
    m_oliveSlot = findToySlot(skeleton, "touch_olive", kTag);
    m_pomodoroSlot = findToySlot(skeleton, "touch_pomodoro", kTag);
    m_mozzarellaSlot = findToySlot(skeleton, "touch_mozzarella", kTag);
    m_funghiSlot = findToySlot(skeleton, "touch_funghi", kTag);
    m_carciofiSlot = findToySlot(skeleton, "touch_carciofi", kTag);
    m_ovenSlot = findToySlot(skeleton, "forno", kTag);
}

void PizzaObject::onSkeletonEvent(const spine::Event& event) {
    if (event.getName() == "play_sound") playToyEventSound(event.getStringValue());
}

void PizzaObject::handleInput(int input) { m_fsm.handleInput(*this, input); }

void PizzaObject::startFSM() { (void)m_fsm.start(*this, new PizzaFirstState(kFirstStateFrames)); }

void PizzaObject::update(float dt) { m_fsm.updateState(dt, *this); }

bool PizzaObject::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    // A disabled toy must stay in its first wait, so this check comes before the input is sent.
    // Only the first state reacts to AnyTouch.
    if (!getEnabled()) return false;
    // Any touch that begins, wherever it falls, ends the first wait.
    handleInput(AnyTouch);
    return VELDO_SkeletonNode::onTouchBegan(touch, event);
}

void PizzaObject::eventPressedInternal(engine::Touch* touch) {
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    // The oven first: in the art it overlaps the pizza once the pizza is inside.
    const std::array<std::pair<spine::Slot*, PizzaInput>, 7> regions = {{
        {m_ovenSlot, OvenTouched},
        {m_pizzaSlot, PizzaTouched},
        {m_carciofiSlot, CarciofiTouched},
        {m_funghiSlot, FunghiTouched},
        {m_oliveSlot, OliveTouched},
        {m_pomodoroSlot, PomodoroTouched},
        {m_mozzarellaSlot, MozzarellaTouched},
    }};
    // The first match ends the search, so one touch gives at most one region input, and a touch
    // outside all the regions gives none.
    for (const auto& [slot, input] : regions) {
        if (slotContainsPoint(slot, point)) {   // a missing slot is never hit
            handleInput(input);
            return;
        }
    }
}

void PizzaObject::eventReleasedInternal(engine::Touch* /*touch*/) {}

void PizzaObject::eventCancelledInternal(engine::Touch* /*touch*/) {}

// The count rises at the drop, while the picture on the pizza changes only when the fall ends.
// Pomodoro, for example, is 4: it falls on track 2 + 4 = 6 and lies on track 8 + 4 = 12, clear of
// the baking on 7 and the oven on 13.
void PizzaObject::addTopping(Topping topping) {
    ToppingState& state = m_toppings[topping];
    if (state.falling) return;
    ++state.count;
    FoodFlight::playWhoosh();
    spine::TrackEntry* fall = getSkeleton()->setAnimation(kFirstFallTrack + topping, kToppingArt[topping].fall, false);
    // Must come before the completion is registered: with a missing animation the callback runs at
    // once, and a flag raised after it would block this topping and the oven for good.
    state.falling = true;
    whenTrackCompletes(fall, [this, topping] {
        ToppingState& done = m_toppings[topping];
        const ToppingArt& art = kToppingArt[topping];
        // A third or later drop matches neither line: the picture of the second stays, while the
        // sound still plays and the flag is still cleared.
        if (done.count == 1) getSkeleton()->setAnimation(kFirstAmountTrack + topping, art.few, false);
        if (done.count == 2) getSkeleton()->setAnimation(kFirstAmountTrack + topping, art.many, false);
        playEffect(formatSoundVariant("pizza_ingrediente_%d.mp3", engine::Random::rand() % 4 + 1));
        done.falling = false;
    });
}

bool PizzaObject::canInfornare() const {
    std::int32_t total = 0;
    for (const ToppingState& topping : m_toppings) {
        // The total already includes a topping in the air, so the flag is what makes the oven wait
        // until it has landed.
        if (topping.falling) return false;
        total += topping.count;
    }
    return total > 0;
}

void PizzaObject::resetPizza() {
    for (ToppingState& topping : m_toppings) topping = ToppingState{};
    m_cottura = 0;
    m_cotturaAtOvenTap = 0;
}

std::string PizzaObject::pictureName() const {
    const bool tomato = m_toppings[Pomodoro].count >= 1;
    const bool mozzarella = m_toppings[Mozzarella].count >= 1;
    const bool others = m_toppings[Carciofi].count >= 1 || m_toppings[Funghi].count >= 1 || m_toppings[Olive].count >= 1;
    // Without tomato and mozzarella one picture serves whatever else was dropped. Otherwise tomato
    // with olives gives "pizza_R_07.png", and tomato with mozzarella alone gives "pizza_M_00.png".
    if (!tomato && !mozzarella) return "pizza_V_07.png";
    const char* base = tomato ? (mozzarella ? "pizza_M" : "pizza_R") : "pizza_B";
    return std::string(base) + (others ? "_07.png" : "_00.png");
}

// The limits are one higher than those of outcomeFor because dropPizza adds the loop that was
// running at the tap. A tap after 2 loops comes out overdone and asks here for 3, the first
// overlay; a tap after 4 comes out burnt and asks for 5, the second.
const char* PizzaObject::burnOverlayFor(std::int32_t loops) {
    if (loops >= 5) return "pizza_bruciatura_02.png";
    if (loops >= 3) return "pizza_bruciatura_01.png";
    return "";
}

// One completed loop is right, 2 and 3 are overdone, 4 or more are burnt.
const char* PizzaObject::outcomeFor(std::int32_t loops) {
    if (loops >= 4) return "pizza_sfornare_bruciata";
    if (loops >= 2) return "pizza_sfornare_cottatroppo";
    return "pizza_sfornare_giusto";
}

void PizzaObject::dropPizza() {
    playEffect(formatSoundVariant("pizza_urlo_%d.mp3", engine::Random::rand() % 4 + 1));
    const spine::Bone* bone = getSkeleton()->findBone("pizza");
    if (!bone) engine::logWarning("PIZZA: no bone pizza: the pizza leaves from the toy's origin");
    // The picture is chosen from the topping counts, so they may be cleared only after this call.
    engine::Sprite* food = FoodFlight::createFood(this, pictureName(), bone, kPictureHeightShare);
    // NOTE: the loop that ran at the oven tap always ends and counts, but it may end after the
    // hand-over; the overlay therefore counts it from the tap instead of waiting for it.
    const char* overlayFile = burnOverlayFor(m_cotturaAtOvenTap + 1);
    if (food && *overlayFile) {
        if (engine::Sprite* overlay = engine::Sprite::create(overlayFile)) {
            // Centred on the picture and made its child, so the burn travels with it in flight.
            overlay->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
            overlay->setPosition(food->getContentSize().width / 2.f, food->getContentSize().height / 2.f);
            food->addChild(overlay);
        }
    }
    for (ToppingState& topping : m_toppings) topping.count = 0;
    m_cottura = 0;
    if (food) FoodFlight::send(this, food, kFlightMinSeconds);
}

// ---- the states ----

void PizzaState::playBusy(PizzaObject& toy, int track, const char* animation) {
    busyUntil(toy.getSkeleton()->setAnimation(track, animation, false));
}

void PizzaState::busyUntil(spine::TrackEntry* entry) {
    // Raised before the callback is registered: when there is no entry the callback runs at once,
    // and it has to find the flag up in order to lower it.
    m_busy = true;
    // The state may be replaced before the entry ends. The handle then gives null, where a
    // captured `this` would point at a state that is gone.
    ToyStateHandle<PizzaState> self(this);
    whenTrackCompletes(entry, [self] {
        if (PizzaState* state = self.get()) state->m_busy = false;
    });
}

PizzaState* PizzaFirstState::handleInput(PizzaObject& /*toy*/, int input) {
    return input == PizzaObject::AnyTouch ? new PizzaEnterState() : nullptr;
}

void PizzaFirstState::updateState(float /*dt*/, PizzaObject& toy) {
    // Counts calls of update, not seconds: 150 of them last about 2.5 seconds at 60 frames a
    // second. The end of the wait is sent as AnyTouch, so a timeout and a touch leave through the
    // same handleInput.
    m_framesLeft -= 1.f;
    if (m_framesLeft <= 0.f) toy.handleInput(PizzaObject::AnyTouch);
}

PizzaState* PizzaEnterState::handleInput(PizzaObject& /*toy*/, int input) {
    if (m_busy) return nullptr;
    return input == PizzaObject::PizzaTouched ? new PizzaStesa1State() : nullptr;
}

void PizzaEnterState::enter(PizzaObject& toy) {
    spine::SkeletonAnimation* skeleton = toy.getSkeleton();
    skeleton->setToSetupPose();
    // Clearing freezes the setup pose; a late baking loop of the last pizza goes with it.
    skeleton->clearTracks();
    // Comes after the tracks are cleared, so that no loop of the last pizza can still add to the
    // new count.
    toy.resetPizza();
    playBusy(toy, PizzaObject::kDoughTrack, "massa che cade");
}

PizzaState* PizzaStesa1State::handleInput(PizzaObject& /*toy*/, int input) {
    if (m_busy) return nullptr;
    return input == PizzaObject::PizzaTouched ? new PizzaStesa2State() : nullptr;
}

void PizzaStesa1State::enter(PizzaObject& toy) {
    playEffect(kSpreadSound);
    playBusy(toy, PizzaObject::kDoughTrack, "stendere01");
}

PizzaState* PizzaStesa2State::handleInput(PizzaObject& /*toy*/, int input) {
    if (m_busy) return nullptr;
    return input == PizzaObject::PizzaTouched ? new PizzaStesa3State() : nullptr;
}

void PizzaStesa2State::enter(PizzaObject& toy) {
    playEffect(kSpreadSound);
    playBusy(toy, PizzaObject::kDoughTrack, "stendere02");
}

PizzaState* PizzaStesa3State::handleInput(PizzaObject& /*toy*/, int input) {
    if (m_busy) return nullptr;
    return input == PizzaObject::PizzaTouched ? new PizzaStesa4State() : nullptr;
}

void PizzaStesa3State::enter(PizzaObject& toy) {
    playEffect(kSpreadSound);
    playBusy(toy, PizzaObject::kDoughTrack, "stendere03");
}

// Topping taps act on the toy and return null, which keeps this state, so any number of toppings
// can be dropped. A tap on the pizza or the oven leads on only if something has landed and nothing
// is in the air.
PizzaState* PizzaStesa4State::handleInput(PizzaObject& toy, int input) {
    if (m_busy) return nullptr;
    switch (input) {
    case PizzaObject::CarciofiTouched: toy.addCarciofi(); return nullptr;
    case PizzaObject::FunghiTouched: toy.addFunghi(); return nullptr;
    case PizzaObject::MozzarellaTouched: toy.addMozzarella(); return nullptr;
    case PizzaObject::OliveTouched: toy.addOlive(); return nullptr;
    case PizzaObject::PomodoroTouched: toy.addPomodoro(); return nullptr;
    case PizzaObject::PizzaTouched:
    case PizzaObject::OvenTouched: return toy.canInfornare() ? new PizzaInfornareState() : nullptr;
    default: return nullptr;
    }
}

void PizzaStesa4State::enter(PizzaObject& toy) {
    playEffect(kSpreadSound);
    toy.getSkeleton()->setAnimation(PizzaObject::kBowlsTrack, "ingredienti_entrata", false);
    // Not busy: the toppings can be dropped while the last spread plays.
    toy.getSkeleton()->setAnimation(PizzaObject::kDoughTrack, "stendere04", false);
}

PizzaState* PizzaInfornareState::handleInput(PizzaObject& /*toy*/, int input) {
    return input == PizzaObject::InfornareDone ? new PizzaCotturaState() : nullptr;
}

void PizzaInfornareState::enter(PizzaObject& toy) {
    playEffect(kOvenSound);
    toy.getSkeleton()->setAnimation(PizzaObject::kBowlsTrack, "ingredienti_uscita", false);
    spine::TrackEntry* peel = toy.getSkeleton()->setAnimation(PizzaObject::kOvenTrack, "pizza_infornare", false);
    PizzaObject* owner = &toy;   // the skeleton, and this callback, belong to the toy
    // Only this callback sends InfornareDone, so touches cannot cut the trip into the oven short.
    whenTrackCompletes(peel, [owner] { owner->handleInput(PizzaObject::InfornareDone); });
}

PizzaState* PizzaCotturaState::handleInput(PizzaObject& toy, int input) {
    if (input != PizzaObject::OvenTouched || toy.getCottura() < 1) return nullptr;
    // The loop still running may raise the count by one after this tap, so the value is fixed now
    // for both the overlay and the outcome. Tapped during the third loop, both work from 2, even
    // though the count later reaches 3.
    toy.setCotturaAtOvenTap(toy.getCottura());
    return new PizzaSfornataState(toy.getCottura());
}

void PizzaCotturaState::enter(PizzaObject& toy) {
    playEffect(kBakeSound);
    spine::TrackEntry* bake = toy.getSkeleton()->setAnimation(PizzaObject::kBakeTrack, "pizza_cuocere", true);
    PizzaObject* owner = &toy;
    // Fires at the end of every loop, also of the one still running when the state is left.
    whenTrackCompletes(bake, [owner] {
        playEffect(kBakeSound);
        owner->incrementCottura();
    });
}

void PizzaCotturaState::exit(PizzaObject& toy) {
    // Queued rather than set: a delay of 0 behind a looping entry waits for the end of the current
    // loop. Setting the empty animation directly would cut that loop off, and its completion would
    // not be counted.
    toy.getSkeleton()->addEmptyAnimation(PizzaObject::kBakeTrack, 0.f, 0.f);
}

PizzaState* PizzaSfornataState::handleInput(PizzaObject& /*toy*/, int input) {
    if (m_busy) return nullptr;
    return input == PizzaObject::PizzaTouched ? new PizzaExitState() : nullptr;
}

void PizzaSfornataState::enter(PizzaObject& toy) {
    playEffect(kOvenSound);
    spine::SkeletonAnimation* skeleton = toy.getSkeleton();
    skeleton->setAnimation(PizzaObject::kOvenTrack, "pizza_sfornare_pala_presfornare", false);
    spine::TrackEntry* outcome =
        skeleton->addAnimation(PizzaObject::kOvenTrack, PizzaObject::outcomeFor(m_loops), false, 0.f);
    // Waits for the queued second animation, not the first, so a tap on the pizza counts only once
    // the outcome has played in full.
    busyUntil(outcome);
    KidReaction::postKidExpression();
}

// Touches do nothing here. The end of "pizza_uscita" brings the next ball of dough, whose enter
// also clears the loop count kept from the oven tap.
PizzaState* PizzaExitState::handleInput(PizzaObject& /*toy*/, int input) {
    return input == PizzaObject::ExitDone ? new PizzaEnterState() : nullptr;
}

void PizzaExitState::enter(PizzaObject& toy) {
    spine::TrackEntry* out = toy.getSkeleton()->setAnimation(PizzaObject::kOvenTrack, "pizza_uscita", false);
    toy.dropPizza();
    PizzaObject* owner = &toy;
    // Registered after the hand-over: a missing animation then moves on only once the pizza is gone.
    whenTrackCompletes(out, [owner] { owner->handleInput(PizzaObject::ExitDone); });
}
