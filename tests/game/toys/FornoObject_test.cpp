/*
 * Plays the oven toy through whole rounds: ingredients go in, the container is baked, the door
 * opens and the cake leaves for the page. Taps land on named slots of the skeleton, or call the
 * press handlers directly, and time moves on through advance and step. What happened is read back
 * from the animation track names, the played sounds, the toy's getters and the page's foods and
 * kid expressions. The waits add up animation lengths, so the constants below have to match the
 * placeholder art.
 */
#include "FornoObject.h"

#include "BareToySkeleton.h"
#include "FoodFlight.h"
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
using F = FornoObject;

// Placeholder art (seconds).
constexpr float kInSeconds = 0.4f;          // an ingredient going in
constexpr float kLevelSeconds = 0.3f;       // "livello0" to "livello3"
constexpr float kDoorOpenSeconds = 0.6f;    // "pronto0" to "pronto4"
constexpr float kDoorCloseSeconds = 0.4f;   // "sportello_close"
constexpr float kEmptySeconds = 0.3f;       // "empty_hoven"
constexpr float kShortBakeSeconds = 0.7f;   // on, shake, off
// The bakes differ by three shakes: 1.6 - 0.7 = 0.9 s, or 0.3 s for one shake.
constexpr float kLongBakeSeconds = 1.6f;    // on, four shakes, off
// Three frames at 60 a second, added so that an animation has surely ended when its result is
// checked.
constexpr float kMargin = 0.05f;
constexpr float kH = 720.f;

using test::pictureOf;

// Gives a test a placed and enabled oven with no sounds pending. The tests inside share one art
// set; the bare art test has its own fixture.
class FornoObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_forno = FornoObject::create();
        ASSERT_NE(m_forno, nullptr);
        m_page->placeToy(m_forno, 0.5f, 0.525f, 0.7f, 0.8f);   // the toy table's row
        step();
        m_forno->setEnabled(true);
        (void)test::takePlayedSounds();
    }
    // The slot's centre is looked up at the moment of the tap, so the toy must already be placed.
    void tapSlot(const char* slot) {
        const engine::Vec2 at = test::slotCentre(m_forno, slot);
        tap(at.x, at.y);
    }
    /// Taps ingredients in, one after another, each once the one before has gone in.
    void putIn(const std::vector<const char*>& slots) {
        for (const char* slot : slots) {
            tapSlot(slot);
            // An ingredient counts once its animation has ended, and a second tap on it before
            // then is ignored. Without this wait, repeated slots in a list would be lost.
            advance(kInSeconds + kMargin);
        }
    }
    // Spreads the total over the four ingredients in turn: 6 gives two eggs, two chocolate, one
    // sugar and one flour. Eggs are thus never behind, and a cake baked from this mix is a bigne.
    // The last wait is for the container's level animation.
    void putInMany(int total) {
        const char* all[] = {"uova", "cioccolato", "zucchero", "farina"};
        for (int i = 0; i < total; ++i) putIn({all[i % 4]});
        advance(kLevelSeconds);
    }
    /// Taps the container and waits until the oven has opened.
    void bake() {
        // Read before the tap, because the total decides how long the bake lasts: 1.6 + 0.6 + 0.05
        // = 2.25 s with something inside, 1.35 s with nothing.
        const bool full = m_forno->getTotal() > 0;
        tapSlot("touch_container");
        advance((full ? kLongBakeSeconds : kShortBakeSeconds) + kDoorOpenSeconds + kMargin);
        ASSERT_FALSE(m_forno->getDoorClosed());
    }
    [[nodiscard]] std::string onTrack(int track) const { return playing(m_forno->getSkeleton(), track); }
    [[nodiscard]] std::vector<engine::Sprite*> cakes() const {
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : m_page->getContainer()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            // Sparkles are sprites in the same container as the cakes, so they are told apart by
            // their picture.
            if (sprite && pictureOf(sprite) != FoodFlight::kSparkleImage) found.push_back(sprite);
        }
        return found;
    }

    FornoObject* m_forno = nullptr;
};

// The rows sit on both sides of each step: 1 to 5 ingredients give level 1, 6 to 10 level 2, 11 to
// 15 level 3, and from 16 on it stays at 4, as 40 shows. The cake's size and the door animation
// follow the same number.
TEST_F(FornoObjectTest, TotalsGiveTheContainerLevelAndTheBakeSize) {
    struct Row {
        int total;
        int level;
        const char* levelAnimation;   // "" for none
        const char* door;
    };
    const std::vector<Row> rows = {
        {0, 0, "", "pronto0"},           {1, 1, "livello0", "pronto1"},  {5, 1, "livello0", "pronto1"},
        {6, 2, "livello1", "pronto2"},   {10, 2, "livello1", "pronto2"}, {11, 3, "livello2", "pronto3"},
        {15, 3, "livello2", "pronto3"},  {16, 4, "livello3", "pronto4"}, {40, 4, "livello3", "pronto4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.total);
        // A new oven for each row, since the container level outlives a bake and would carry over
        // into the next row.
        m_forno->removeFromParent();
        m_forno = FornoObject::create();
        ASSERT_NE(m_forno, nullptr);
        m_page->placeToy(m_forno, 0.5f, 0.525f, 0.7f, 0.8f);
        m_forno->setEnabled(true);
        step();
        putInMany(row.total);
        EXPECT_EQ(m_forno->getTotal(), row.total);
        EXPECT_EQ(m_forno->getContainerLevel(), row.level);
        EXPECT_EQ(onTrack(F::kLevelTrack), row.levelAnimation);
        // The page outlives the ovens, so the reaction from the row before has to go before one is
        // counted here.
        m_page->clearKidExpressions();
        tapSlot("touch_container");
        EXPECT_EQ(m_page->getKidExpressions().size(), 1u) << "the kid reacts at the tap";
        // Stops just as the bake ends and leaves out the door's 0.6 s, so that the opening
        // animation is still on its track.
        advance(row.total ? kLongBakeSeconds : kShortBakeSeconds);
        EXPECT_EQ(onTrack(F::kDoorTrack), row.door);
        EXPECT_EQ(onTrack(F::kLevelTrack), "livello0") << "the container empties into the oven";
        EXPECT_EQ(m_forno->getFoodSize(), row.level);
        EXPECT_EQ(m_forno->getFoodReady(), row.total > 0);
        EXPECT_EQ(m_forno->getContainerLevel(), row.level) << "the level is kept";
    }
}

// Two eggs and two chocolate give the egg cake; two each of chocolate, sugar and flour give the
// chocolate one. The total sets the number in the names: 4 ingredients make size 1, 6 make size 2.
TEST_F(FornoObjectTest, LargestCountDecidesTheCakeFirstOnATie) {
    struct Row {
        std::vector<const char*> slots;
        const char* attach;
        const char* picture;
    };
    const std::vector<Row> rows = {
        {{"uova", "cioccolato", "uova", "cioccolato"}, "attach_bigne1", "bigne_1.png"},
        {{"cioccolato", "zucchero", "farina", "cioccolato", "zucchero", "farina"}, "attach_brownie2", "tortino_2.png"},
        {{"zucchero"}, "attach_meringa1", "spumino_1.png"},
        {{"farina"}, "attach_muffin1", "muffin1.png"},
    };
    // One oven serves all the rows, so each row has to end with it empty, closed and its cake
    // cleared away.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        putIn(row.slots);
        bake();
        EXPECT_EQ(onTrack(F::kFoodTrack), row.attach);
        // The tap lands on the flour slot, yet no flour goes in: the total below is still 0.
        tapSlot("farina");   // the cake waits behind the open door: any touch takes it
        EXPECT_EQ(onTrack(F::kFoodTrack), "") << "the cake has left the oven picture";
        const std::vector<engine::Sprite*> sent = cakes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(pictureOf(sent[0]), row.picture);
        EXPECT_EQ(m_forno->getTotal(), 0);
        EXPECT_EQ(onTrack(F::kDoorTrack), "empty_hoven");
        advance(kEmptySeconds + kDoorCloseSeconds + kMargin);
        EXPECT_TRUE(m_forno->getDoorClosed());
        EXPECT_FALSE(m_forno->getFoodReady());
        // The old cake must leave the container, or cakes() would find two in the next row. The
        // page's own list of foods is emptied separately.
        sent[0]->removeFromParent();
        m_page->clearFoods();
    }
}

TEST_F(FornoObjectTest, CakePictureHeightFollowsItsSizeWithSizeFourBelowThree) {
    EXPECT_FLOAT_EQ(F::pictureHeightShare(1), 0.15f);
    EXPECT_FLOAT_EQ(F::pictureHeightShare(2), 0.2f);
    EXPECT_FLOAT_EQ(F::pictureHeightShare(3), 0.25f);
    EXPECT_FLOAT_EQ(F::pictureHeightShare(4), 0.2f);
    // 16 ingredients are four of each, so the tie goes to the eggs and the size is 4.
    putInMany(16);
    bake();
    // Called directly, so the cake is measured before a frame can move or scale it: 0.2 * 720 =
    // 144 high.
    m_forno->foodPressed();
    const std::vector<engine::Sprite*> sent = cakes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(pictureOf(sent[0]), "bigne_4.png");
    EXPECT_FLOAT_EQ(sent[0]->getScale() * sent[0]->getContentSize().height, 0.2f * kH);
}

TEST_F(FornoObjectTest, BakingWithTheDoorOpenClosesItFirstAndAnEmptyBakeOpensOnNothing) {
    tapSlot("touch_forno");
    EXPECT_FALSE(m_forno->getDoorClosed()) << "opens at once";
    EXPECT_EQ(onTrack(F::kDoorTrack), "pronto0");
    // A tap during the opening does not turn the door round.
    tapSlot("touch_forno");   // still opening
    EXPECT_FALSE(m_forno->getDoorClosed());
    advance(kDoorOpenSeconds + kMargin);
    (void)test::takePlayedSounds();
    tapSlot("touch_container");
    EXPECT_EQ(onTrack(F::kDoorTrack), "sportello_close");
    EXPECT_EQ(onTrack(F::kButtonTrack), "pulsante_on");
    EXPECT_EQ(test::takePlayedSounds(), Sounds{"forno_button_click.mp3"});
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
    // The button goes on for 0.2 s, shakes for 0.3 s and goes off for 0.2 s. The checks fall at
    // 0.25 s, in the shake, and at 0.5 s, as it ends; the door, closing for 0.4 s alongside, is
    // shut by then.
    advance(0.25f);
    EXPECT_EQ(onTrack(F::kButtonTrack), "tremolio");
    advance(0.25f);
    EXPECT_EQ(onTrack(F::kButtonTrack), "pulsante_off") << "one shake only with nothing inside";
    EXPECT_TRUE(m_forno->getDoorClosed());
    tapSlot("uova");   // a bake is starting
    EXPECT_EQ(onTrack(F::kFirstIngredientTrack), "");
    (void)test::takePlayedSounds();
    // Completes the 0.7 s of the short bake, where the second click and the opening sound come
    // together.
    advance(0.2f);
    EXPECT_EQ(test::takePlayedSounds(), (Sounds{"forno_button_click.mp3", "forno_hoven_full.mp3"}));
    EXPECT_EQ(onTrack(F::kDoorTrack), "pronto0");
    advance(kDoorOpenSeconds);
    EXPECT_FALSE(m_forno->getDoorClosed());
    EXPECT_FALSE(m_forno->getFoodReady()) << "nothing to take";
    tapSlot("touch_forno");
    EXPECT_TRUE(m_forno->getDoorClosed()) << "the empty oven closes again";
    EXPECT_TRUE(cakes().empty());
}

TEST_F(FornoObjectTest, AfterTheCakeTheContainerKeepsItsPictureUntilTheNextIngredient) {
    putInMany(6);
    ASSERT_EQ(onTrack(F::kLevelTrack), "livello1");
    bake();
    m_forno->foodPressed();
    advance(kEmptySeconds + kDoorCloseSeconds + kMargin);
    EXPECT_EQ(onTrack(F::kLevelTrack), "livello0");
    // The level number still tells of the last bake although the count is 0 and the picture
    // already shows the lowest level. The next ingredient works it out afresh from a total of 1.
    EXPECT_EQ(m_forno->getContainerLevel(), 2);
    putIn({"zucchero"});
    EXPECT_EQ(m_forno->getContainerLevel(), 1);
    EXPECT_EQ(onTrack(F::kLevelTrack), "livello0");
}

TEST_F(FornoObjectTest, IngredientsGoInOneAtATimeEachWithAWhoosh) {
    // One draw for each accepted tap, where draw n plays "woosh" n + 1. The ignored second
    // chocolate takes no draw, so the eggs get the 0.
    scriptUniform({1, 0});
    tapSlot("cioccolato");
    tapSlot("cioccolato");   // still going in
    // Ingredients have a track each, so eggs may go in while the chocolate is still moving; the
    // wait is per ingredient.
    tapSlot("uova");
    EXPECT_EQ(test::takePlayedSounds(), (Sounds{"woosh2.mp3", "woosh1.mp3"}));
    EXPECT_EQ(onTrack(F::kFirstIngredientTrack + F::Chocolate), "cioc_in");
    EXPECT_EQ(onTrack(F::kFirstIngredientTrack + F::Eggs), "uovo_in");
    EXPECT_EQ(m_forno->getTotal(), 0) << "counted once in";
    advance(kInSeconds + kMargin);
    EXPECT_EQ(m_forno->getCount(F::Chocolate), 1);
    EXPECT_EQ(m_forno->getCount(F::Eggs), 1);
    EXPECT_EQ(m_forno->getContainerLevel(), 1);
}

TEST_F(FornoObjectTest, FifthCakeWhileFourWaitIsNotEaten) {
    // Fills the page's waiting list with four blank sprites before the cake arrives.
    for (int i = 0; i < 4; ++i) m_page->pushFoodToEat(engine::Sprite::create());
    putIn({"farina"});
    bake();
    m_forno->foodPressed();
    EXPECT_EQ(m_page->getFoods().size(), 4u);
    advance(1.f);
    // The cake still flies and asks to be eaten once, but it never joins the list and is gone from
    // the container afterwards.
    EXPECT_EQ(m_page->getEatCalls(), 1);
    EXPECT_TRUE(cakes().empty());
}

class FornoWithKidTest : public FornoObjectTest {
protected:
    // Makes the fixture build its page with kids, while the oven setup and helpers are inherited.
    [[nodiscard]] bool withKids() const override { return true; }
};

TEST_F(FornoWithKidTest, CakeTakenFromTheOvenIsEatenByTheKid) {
    chooseKid();
    putIn({"uova", "zucchero", "uova"});
    bake();
    advance(2.f);   // the kid's face at the bake start ends
    tapSlot("touch_forno");
    std::vector<engine::Sprite*> sent = cakes();
    ASSERT_EQ(sent.size(), 1u);
    // Keeps the sprite alive after the page lets go of it, so it can still be inspected. A final
    // reference count of 1 means that this pointer is the last owner.
    engine::RefPtr<engine::Sprite> cake(sent[0]);
    EXPECT_EQ(pictureOf(cake.get()), "bigne_1.png");
    advance(1.f);
    EXPECT_TRUE(m_page->getFoods().empty()) << "the kid has taken it";
    advance(4.f);
    EXPECT_EQ(cake->getParent(), nullptr) << "eaten";
    EXPECT_EQ(cake->getReferenceCount(), 1u);
}

// Derives from the plain fixture, because FornoObjectTest would create an oven from the full art
// before the bare skeleton is installed.
class FornoBareArtTest : public test::ToyFixture {};

TEST_F(FornoBareArtTest, MissingSlotsBoneAndAnimationsAreLoggedAndABakeStillGivesACake) {
    // The bare skeleton and the log capture both have to be in place before create(), which loads
    // the art and warns about the slots: four ingredients, the container and the oven.
    test::installBareToySkeleton(writablePath() + "/bare", "forno");
    test::LogCapture log;
    FornoObject* forno = FornoObject::create();
    ASSERT_NE(forno, nullptr);
    EXPECT_EQ(log.warnings(), 6) << "one per slot";
    m_page->placeToy(forno, 0.5f, 0.525f, 0.7f, 0.8f);
    forno->setEnabled(true);
    step();
    tap(640.f, 360.f);
    forno->ingredient3Pressed();
    EXPECT_EQ(forno->getTotal(), 1);
    // With no animations to wait for, the whole bake runs inside this call: the cake is ready and
    // the door open without a frame passing.
    forno->containerPressed();
    EXPECT_TRUE(forno->getFoodReady());
    EXPECT_FALSE(forno->getDoorClosed());
    forno->foodPressed();
    EXPECT_FALSE(forno->getFoodReady());
    EXPECT_EQ(m_page->getFoods().size(), 1u) << "the cake left from the toy's origin";
    step(60);
}

} // namespace
