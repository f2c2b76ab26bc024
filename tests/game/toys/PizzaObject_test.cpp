/*
 * Takes the pizza toy through its whole cycle: the wait, the falling dough, four spreads,
 * toppings, oven, baking, taking out and handing over, after which new dough falls. Taps on
 * skeleton slots drive the state machine, and the tests read the result from the state's keyword,
 * the animation on each track, the sounds played and the sprites in the page's container. The
 * helpers build on one another, toCottura on toStesa4 and drop, and each expects the toy in the
 * state where the one before left it. Two further fixtures cover a page with kids and a skeleton
 * without the expected art.
 */
#include "PizzaObject.h"

#include "BareToySkeleton.h"
#include "ToyFixture.h"

#include "LogCapture.h"
#include "PlayedSounds.h"

#include "Sprite.h"
#include "Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;

// Placeholder art (seconds).
constexpr float kDoughFallSeconds = 1.f;    // "massa che cade"
constexpr float kSpreadSeconds = 0.5f;      // "stendere01" to "stendere04"
constexpr float kFallSeconds = 0.5f;        // a topping falling
constexpr float kInfornareSeconds = 0.8f;   // "pizza_infornare"
constexpr float kLoopSeconds = 1.5f;        // one loop of "pizza_cuocere"
constexpr float kSfornataSeconds = 1.f;     // "pizza_sfornare_pala_presfornare" and the outcome
constexpr float kExitSeconds = 0.8f;        // "pizza_uscita"
// Added to an animation's length so that the clock is past its end, and the state change that
// hangs on it has happened, before the next check or tap.
constexpr float kMargin = 0.05f;

using test::pictureOf;

class PizzaObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_pizza = PizzaObject::create();
        ASSERT_NE(m_pizza, nullptr);
        m_page->placeToy(m_pizza, 0.5f, 0.55f, 0.725f, 0.825f);   // the toy table's row
        // This frame comes before startFSM, so it does not count towards the 150 frames of the
        // first state.
        step();
        m_pizza->setEnabled(true);
        m_pizza->startFSM();
    }

    void tapSlot(const char* slot) {
        const engine::Vec2 at = test::slotCentre(m_pizza, slot);
        tap(at.x, at.y);
    }
    void tapPizza() { tapSlot("touch_pizza"); }
    void tapOven() { tapSlot("forno"); }
    [[nodiscard]] std::string keyword() const {
        return m_pizza->getState() ? m_pizza->getState()->getKeyword() : "none";
    }
    [[nodiscard]] std::string onTrack(int track) const { return playing(m_pizza->getSkeleton(), track); }

    /// From the first state to the spread dough with the bowls in.
    void toStesa4() {
        tap(5.f, 5.f);   // anywhere: the dough falls
        advance(kDoughFallSeconds + kMargin);
        for (int i = 0; i < 3; ++i) {
            tapPizza();
            advance(kSpreadSeconds + kMargin);
        }
        // The fourth spread is not waited out: the toppings can be tapped as soon as Stesa4State
        // begins. A failed assertion here leaves only this helper, and the calling test goes on.
        tapPizza();
        ASSERT_EQ(keyword(), "Stesa4State");
    }
    /// Drops toppings (slot names) one after another, each once it has landed.
    void drop(const std::vector<const char*>& slots) {
        for (const char* slot : slots) {
            tapSlot(slot);
            advance(kFallSeconds + kMargin);
        }
    }
    /// From the spread dough to the oven, baking its first loop.
    void toCottura(const std::vector<const char*>& toppings = {"touch_pomodoro"}) {
        toStesa4();
        drop(toppings);
        tapPizza();
        ASSERT_EQ(keyword(), "InfornareState");
        advance(kInfornareSeconds + kMargin);
        ASSERT_EQ(keyword(), "CotturaState");
    }
    /// The finished pizzas flying in the container (the sparkles left out).
    [[nodiscard]] std::vector<engine::Sprite*> flyingPizzas() const {
        std::vector<engine::Sprite*> pizzas;
        for (engine::Node* child : m_page->getContainer()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            // With position 0, rfind can match only at the start, which makes this a prefix test.
            // A burn overlay's name has the same prefix, but it is a child of its pizza and so is
            // not listed as a second one.
            if (sprite && pictureOf(sprite).rfind("pizza_", 0) == 0) pizzas.push_back(sprite);
        }
        return pizzas;
    }

    PizzaObject* m_pizza = nullptr;
};

TEST_F(PizzaObjectTest, FirstStateEndsOnThe150thFrameOrAtOnceOnAnyTouch) {
    EXPECT_EQ(keyword(), "FirstState");
    EXPECT_EQ(onTrack(PizzaObject::kDoughTrack), "start_animation");
    step(149);
    EXPECT_EQ(keyword(), "FirstState");
    step();
    EXPECT_EQ(keyword(), "EnterState");
    EXPECT_EQ(onTrack(PizzaObject::kDoughTrack), "massa che cade");

    // A fresh toy, touched far from any of its regions: the touch alone ends the wait.
    m_pizza->removeFromParent();
    // The toy from SetUp has already left the first state, so the touch needs a new one.
    m_pizza = PizzaObject::create();
    ASSERT_NE(m_pizza, nullptr);
    m_page->placeToy(m_pizza, 0.5f, 0.55f, 0.725f, 0.825f);
    step();
    m_pizza->startFSM();
    tap(5.f, 5.f);   // disabled: nothing
    EXPECT_EQ(keyword(), "FirstState");
    m_pizza->setEnabled(true);
    // Far short of 150 frames, so the change of state that follows can only come from the touch.
    step(10);
    tap(5.f, 5.f);
    EXPECT_EQ(keyword(), "EnterState");
}

TEST_F(PizzaObjectTest, FourTapsSpreadTheDoughEachOnceThePreviousAnimationEnded) {
    tap(5.f, 5.f);
    // Were this tap kept for later, the dough would already be spreading once it had landed, and
    // the first round of the loop would find the wrong state.
    tapPizza();   // the dough is still falling: lost, not queued
    EXPECT_EQ(keyword(), "EnterState");
    (void)test::takePlayedSounds();
    advance(kDoughFallSeconds + kMargin);
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"woosh1.mp3"}) << "the art's own sound event";
    const char* spreads[] = {"stendere01", "stendere02", "stendere03"};
    const char* states[] = {"Stesa1State", "Stesa2State", "Stesa3State"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(spreads[i]);
        (void)test::takePlayedSounds();
        tapPizza();
        EXPECT_EQ(keyword(), states[i]);
        EXPECT_EQ(onTrack(PizzaObject::kDoughTrack), spreads[i]);
        EXPECT_EQ(test::takePlayedSounds(), Sounds{"cono_fill_too_much.mp3"});
        // Ignored like the tap during the fall. A queued tap would put the next round one state
        // ahead.
        tapPizza();   // during the spread
        EXPECT_EQ(keyword(), states[i]);
        advance(kSpreadSeconds + kMargin);
    }
    tapPizza();
    EXPECT_EQ(keyword(), "Stesa4State");
    EXPECT_EQ(onTrack(PizzaObject::kDoughTrack), "stendere04");
    EXPECT_EQ(onTrack(PizzaObject::kBowlsTrack), "ingredienti_entrata");
}

TEST_F(PizzaObjectTest, ToppingsShowFewThenManyThenOnlySound) {
    struct Row {
        const char* slot;
        PizzaObject::Topping topping;
        const char* fall;
        const char* few;
        const char* many;
    };
    const std::vector<Row> rows = {
        {"touch_carciofi", PizzaObject::Carciofi, "carcio", "carcio_poco", "carcio_tanto"},
        {"touch_funghi", PizzaObject::Funghi, "fung", "fung_poco", "fung_tanto"},
        {"touch_mozzarella", PizzaObject::Mozzarella, "mozz", "mozz_poco", "mozz_tanto"},
        {"touch_olive", PizzaObject::Olive, "oliv", "oliv_poco", "oliv_tanto"},
        {"touch_pomodoro", PizzaObject::Pomodoro, "pom", "pom_poco", "pom_tanto"},
    };
    toStesa4();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        // Every topping has a falling track and an amount track of its own, found by adding its
        // enum value to the first of each group, so toppings do not replace one another's
        // animations.
        const int fall = PizzaObject::kFirstFallTrack + row.topping;
        const int amount = PizzaObject::kFirstAmountTrack + row.topping;
        (void)test::takePlayedSounds();
        // One value is drawn for the fall's sound and one for the landing's: 1 picks "woosh2.mp3"
        // and 2 picks "pizza_ingrediente_3.mp3", as the files are numbered from one. The later
        // drops are unscripted and get the first of each family.
        scriptUniform({1});
        scriptRand({2});
        tapSlot(row.slot);
        EXPECT_EQ(onTrack(fall), row.fall);
        EXPECT_EQ(test::takePlayedSounds(), Sounds{"woosh2.mp3"});
        tapSlot(row.slot);   // still falling: nothing
        // The topping counts from the tap, not from its landing, and the second tap adds nothing
        // while it falls.
        EXPECT_EQ(m_pizza->getToppingCount(row.topping), 1);
        // From the second row on, landed toppings are already on the pizza, yet the one still
        // falling is enough to keep it out of the oven.
        EXPECT_FALSE(m_pizza->canInfornare());
        advance(kFallSeconds + kMargin);
        EXPECT_EQ(onTrack(amount), row.few);
        EXPECT_EQ(test::takePlayedSounds(), Sounds{"pizza_ingrediente_3.mp3"});
        drop({row.slot});
        EXPECT_EQ(onTrack(amount), row.many);
        // Setting an animation again would put a new entry on the track, so the same pointer after
        // the third drop shows that the track was left alone.
        spine::TrackEntry* many = m_pizza->getSkeleton()->getCurrent(amount);
        drop({row.slot});
        EXPECT_EQ(m_pizza->getSkeleton()->getCurrent(amount), many) << "a third drop shows nothing new";
        // Two drops with a fall and a landing each. The third drop keeps its sounds, and still
        // counts, though the picture no longer changes.
        EXPECT_EQ(test::takePlayedSounds(),
                  (Sounds{"woosh1.mp3", "pizza_ingrediente_1.mp3", "woosh1.mp3", "pizza_ingrediente_1.mp3"}));
        EXPECT_EQ(m_pizza->getToppingCount(row.topping), 3);
    }
    EXPECT_EQ(keyword(), "Stesa4State");
}

TEST_F(PizzaObjectTest, PizzaGoesInOnlyWithAToppingOnItAndNoneFalling) {
    toStesa4();
    tapPizza();
    tapOven();
    EXPECT_EQ(keyword(), "Stesa4State") << "no topping yet";
    tapSlot("touch_olive");
    tapOven();
    EXPECT_EQ(keyword(), "Stesa4State") << "the olives are still falling";
    advance(kFallSeconds + kMargin);
    (void)test::takePlayedSounds();
    // The oven sends the pizza in just as a tap on the pizza does, and under the same conditions.
    tapOven();
    EXPECT_EQ(keyword(), "InfornareState");
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"pizza_infornare_sfornare.mp3"});
    EXPECT_EQ(onTrack(PizzaObject::kBowlsTrack), "ingredienti_uscita");
    EXPECT_EQ(onTrack(PizzaObject::kOvenTrack), "pizza_infornare");
    advance(kInfornareSeconds + kMargin);
    EXPECT_EQ(keyword(), "CotturaState");
    EXPECT_EQ(onTrack(PizzaObject::kBakeTrack), "pizza_cuocere");
}

TEST_F(PizzaObjectTest, LoopsAtTheOvenTapDecideTheOutcomeAndTheOverlay) {
    struct Row {
        int loops;
        const char* outcome;
        const char* overlay;   // "" for none
    };
    const std::vector<Row> rows = {
        {1, "pizza_sfornare_giusto", ""},
        {2, "pizza_sfornare_cottatroppo", "pizza_bruciatura_01.png"},
        {3, "pizza_sfornare_cottatroppo", "pizza_bruciatura_01.png"},
        {4, "pizza_sfornare_bruciata", "pizza_bruciatura_02.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.loops);
        // The rows share one toy. The first starts from the opening wait; each later one finds the
        // dough that the previous hand-over set falling and must not begin with the touch that
        // ends the wait.
        if (keyword() == "EnterState") {
            advance(kDoughFallSeconds + kMargin);
            for (int i = 0; i < 3; ++i) {
                tapPizza();
                advance(kSpreadSeconds + kMargin);
            }
            tapPizza();
            drop({"touch_pomodoro"});
            tapPizza();
            advance(kInfornareSeconds + kMargin);
        } else {
            toCottura();
        }
        ASSERT_EQ(keyword(), "CotturaState");
        EXPECT_EQ(m_pizza->getCottura(), 0) << "every pizza starts unbaked";
        tapOven();
        EXPECT_EQ(keyword(), "CotturaState") << "not before the first loop";
        // Stops short of the loop's end, and the 0.4 s below crosses it. For two loops the bake
        // stands near 0.05 + 2.7 = 2.75 s, one loop counted, then near 3.15 s, past the second end
        // at 3 s.
        advance(row.loops * kLoopSeconds - 0.3f);
        EXPECT_EQ(m_pizza->getCottura(), row.loops - 1);
        advance(0.4f);
        ASSERT_EQ(m_pizza->getCottura(), row.loops);
        m_page->clearKidExpressions();
        (void)test::takePlayedSounds();
        tapOven();
        EXPECT_EQ(keyword(), "SfornataState");
        EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
        EXPECT_EQ(test::takePlayedSounds(), Sounds{"pizza_infornare_sfornare.mp3"});
        EXPECT_EQ(onTrack(PizzaObject::kOvenTrack), "pizza_sfornare_pala_presfornare");
        tapPizza();   // busy until the outcome ends
        EXPECT_EQ(keyword(), "SfornataState");
        advance(0.5f + kMargin);
        EXPECT_EQ(onTrack(PizzaObject::kOvenTrack), row.outcome);
        // The loop running at the tap still ends and counts, after the outcome was chosen.
        advance(kLoopSeconds);
        // The count has now moved on from what it was at the oven tap: one loop has become two and
        // three have become four. The overlay checked below must still fit the outcome chosen at
        // the tap, so a pizza taken out after one loop stays clean.
        EXPECT_EQ(m_pizza->getCottura(), row.loops + 1);

        scriptRand({1});   // "pizza_urlo_2.mp3"
        (void)test::takePlayedSounds();
        tapPizza();
        EXPECT_EQ(keyword(), "ExitState");
        EXPECT_EQ(onTrack(PizzaObject::kOvenTrack), "pizza_uscita");
        const Sounds sounds = test::takePlayedSounds();
        ASSERT_FALSE(sounds.empty());
        // Only the first sound is fixed; the exit may add others after it.
        EXPECT_EQ(sounds.front(), "pizza_urlo_2.mp3");
        EXPECT_EQ(m_pizza->getCottura(), 0);
        const std::vector<engine::Sprite*> pizzas = flyingPizzas();
        ASSERT_EQ(pizzas.size(), 1u);
        EXPECT_EQ(pictureOf(pizzas[0]), "pizza_R_00.png");
        if (*row.overlay) {
            ASSERT_EQ(pizzas[0]->getChildrenCount(), 1u);
            auto* overlay = dynamic_cast<engine::Sprite*>(pizzas[0]->getChildren()[0]);
            EXPECT_EQ(pictureOf(overlay), row.overlay);
            EXPECT_FLOAT_EQ(overlay->getPosition().x, 160.f);   // the middle of the 320 × 320 picture
        } else {
            EXPECT_EQ(pizzas[0]->getChildrenCount(), 0u);
        }
        advance(kExitSeconds + kMargin);
        EXPECT_EQ(keyword(), "EnterState");
        advance(1.5f);   // the flight ends; this page has no kids to eat, so the pizza waits above
        m_page->clearFoods();
        step();
        // flyingPizzas returns its own list, so removing the sprites does not disturb the loop.
        // Without this the next row would find two pizzas in the container.
        for (engine::Sprite* flown : flyingPizzas()) flown->removeFromParent();
    }
}

TEST_F(PizzaObjectTest, QuickHandOverStillCountsTheLastLoopAndTheNextPizzaStartsUnbaked) {
    // The art's outcome (1 s) is shorter than what is left of the loop at the tap (1.4 s): the
    // child hands the pizza over before that loop ends, and the loop ends during the hand-over.
    toCottura();
    // Leaves the bake about 0.15 s into its third loop, with two counted.
    advance(2.f * kLoopSeconds + 0.1f);
    ASSERT_EQ(m_pizza->getCottura(), 2);
    tapOven();
    // The third loop is now about 1.2 s in, so it ends some 0.3 s after the hand-over, while the
    // exit of 0.8 s is still playing.
    advance(kSfornataSeconds + kMargin);
    ASSERT_EQ(m_pizza->getCottura(), 2) << "the loop of the tap is still running";
    tapPizza();
    ASSERT_EQ(keyword(), "ExitState");
    const std::vector<engine::Sprite*> pizzas = flyingPizzas();
    ASSERT_EQ(pizzas.size(), 1u);
    ASSERT_EQ(pizzas[0]->getChildrenCount(), 1u) << "an overdone pizza carries the light overlay";
    EXPECT_EQ(pictureOf(dynamic_cast<engine::Sprite*>(pizzas[0]->getChildren()[0])), "pizza_bruciatura_01.png");
    advance(0.5f);   // the loop of the tap ends now, after the hand-over
    advance(kExitSeconds);
    ASSERT_EQ(keyword(), "EnterState");
    // Zero needs both the reset at the hand-over and the late end of the loop being kept out of
    // the new count; otherwise this would read 1.
    EXPECT_EQ(m_pizza->getCottura(), 0) << "the last pizza's loop does not bake the next one";
}

TEST_F(PizzaObjectTest, PictureFollowsTomatoMozzarellaAndTheOthers) {
    struct Row {
        std::vector<PizzaObject::Topping> toppings;
        const char* picture;
    };
    using T = PizzaObject;
    // Tomato and mozzarella choose the letter: both give M, tomato alone R, mozzarella alone B,
    // neither V. The number is 07 as soon as one of the other three toppings is there and 00
    // without them.
    const std::vector<Row> rows = {
        {{T::Pomodoro, T::Mozzarella, T::Funghi}, "pizza_M_07.png"},
        {{T::Pomodoro, T::Mozzarella}, "pizza_M_00.png"},
        {{T::Pomodoro, T::Olive}, "pizza_R_07.png"},
        {{T::Pomodoro}, "pizza_R_00.png"},
        {{T::Mozzarella, T::Carciofi}, "pizza_B_07.png"},
        {{T::Mozzarella}, "pizza_B_00.png"},
        {{T::Olive}, "pizza_V_07.png"},
        {{T::Carciofi}, "pizza_V_07.png"},
        {{T::Funghi}, "pizza_V_07.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        // The toppings are added directly, without going through the states, so the previous row's
        // must be cleared or they would change the letter or the number.
        m_pizza->resetPizza();
        for (PizzaObject::Topping topping : row.toppings) m_pizza->addTopping(topping);
        EXPECT_EQ(m_pizza->pictureName(), row.picture);
    }
}

TEST_F(PizzaObjectTest, FifthPizzaWhileFourWaitIsNotEaten) {
    // Four blank sprites fill the queue. The toy's own push is then the fifth: it is counted, but
    // the list stays at four.
    for (int i = 0; i < 4; ++i) m_page->pushFoodToEat(engine::Sprite::create());
    toCottura();
    advance(kLoopSeconds + 0.1f);
    tapOven();
    advance(kSfornataSeconds + kMargin);
    tapPizza();
    EXPECT_EQ(m_page->getFoods().size(), 4u);
    EXPECT_EQ(m_page->getPushCount(), 5u);
    advance(1.5f);
    EXPECT_EQ(m_page->getEatCalls(), 1) << "the kid is still called";
    EXPECT_TRUE(flyingPizzas().empty()) << "the refused pizza is gone once it has flown";
}

// Keeps the helpers and the SetUp of the base fixture and changes only the page, which now has
// kids. GoogleTest does not run the base fixture's tests again for it.
class PizzaWithKidTest : public PizzaObjectTest {
protected:
    [[nodiscard]] bool withKids() const override { return true; }
};

TEST_F(PizzaWithKidTest, HandedOverPizzaIsEatenByTheKid) {
    chooseKid();
    toCottura({"touch_pomodoro", "touch_mozzarella"});
    advance(kLoopSeconds + 0.1f);
    tapOven();
    advance(kSfornataSeconds + kLoopSeconds);   // the kid's face at the tap ends meanwhile
    tapPizza();
    const std::vector<engine::Sprite*> pizzas = flyingPizzas();
    ASSERT_EQ(pizzas.size(), 1u);
    // Holds the sprite past its removal from the container, so that its parent and reference count
    // can still be read at the end.
    engine::RefPtr<engine::Sprite> pizza(pizzas[0]);
    EXPECT_EQ(pictureOf(pizza.get()), "pizza_M_00.png");
    ASSERT_EQ(m_page->getFoods().size(), 1u);
    // The sprite that flies and the one queued as food are the same object, not a copy.
    EXPECT_EQ(m_page->getFoods()[0].get(), pizza.get());
    advance(1.5f);   // the longest flight
    EXPECT_TRUE(m_page->getFoods().empty()) << "the kid has taken the pizza";
    advance(4.f);
    EXPECT_EQ(pizza->getParent(), nullptr) << "eaten";
    // The one reference left is the test's own, so neither the page nor the kid still holds the
    // eaten pizza.
    EXPECT_EQ(pizza->getReferenceCount(), 1u);
    EXPECT_EQ(keyword(), "EnterState") << "a new ball of dough";
}

// Derives from ToyFixture directly because PizzaObjectTest creates its toy in SetUp, before the
// bare skeleton could be installed.
class PizzaBareArtTest : public test::ToyFixture {};

TEST_F(PizzaBareArtTest, MissingSlotsBoneAndAnimationsAreLoggedAndTheCycleGoesOn) {
    test::installBareToySkeleton(writablePath() + "/bare", "pizza");
    // Opened before the toy is created, since the warnings about missing slots come during create.
    test::LogCapture log;
    PizzaObject* pizza = PizzaObject::create();
    ASSERT_NE(pizza, nullptr);
    EXPECT_GE(log.warnings(), 7) << "one per missing slot, and the missing start animation";
    m_page->placeToy(pizza, 0.5f, 0.55f, 0.725f, 0.825f);
    pizza->setEnabled(true);
    pizza->startFSM();
    // Without a start animation the wait still ends by its frame count. The missing fall then
    // holds nothing up, so the first input below already spreads the dough.
    step(150);
    // Every animation is missing, so no state waits for one; the inputs stand in for the taps.
    for (int i = 0; i < 4; ++i) pizza->handleInput(PizzaObject::PizzaTouched);
    ASSERT_EQ(pizza->getState()->getKeyword(), "Stesa4State");
    pizza->addOlive();
    // With no falling animation to wait for, the olives count as landed at once.
    EXPECT_TRUE(pizza->canInfornare());
    // One input passes through InfornareState straight into CotturaState, as there is no animation
    // between them to end.
    pizza->handleInput(PizzaObject::OvenTouched);
    ASSERT_EQ(pizza->getState()->getKeyword(), "CotturaState");
    EXPECT_EQ(pizza->getCottura(), 1) << "a missing loop counts once";
    pizza->handleInput(PizzaObject::OvenTouched);
    // The hand-over runs through ExitState in the same way and is back at new dough before the
    // call returns.
    pizza->handleInput(PizzaObject::PizzaTouched);
    EXPECT_EQ(pizza->getState()->getKeyword(), "EnterState");
    EXPECT_EQ(m_page->getFoods().size(), 1u) << "the pizza left from the toy's origin";
    step(100);
}

} // namespace

