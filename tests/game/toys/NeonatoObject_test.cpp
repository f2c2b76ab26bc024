#include "NeonatoObject.h"

#include "BareToySkeleton.h"
#include "ToyFixture.h"

#include "LogCapture.h"
#include "PlayedSounds.h"

#include "Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::playing;
using Sounds = std::vector<std::string>;
using Input = NeonatoObject::NeonatoInput;

// Placeholder art (seconds): a breath (happy or sad), a smile, the turns, a cry, an object's way in
// and out.
constexpr float kBreathSeconds = 2.f;
constexpr float kTurnSeconds = 1.f;
constexpr float kCrySeconds = 1.5f;
constexpr float kObjectSeconds = 1.f;
constexpr float kMargin = 0.05f;

constexpr const char* kRattle = "touch_sonaglio";
constexpr const char* kSoother = "touch_ciuccio";
constexpr const char* kDoll = "touch_bambolotto";
constexpr const char* kBottle = "touch_biberon";

class NeonatoObjectTest : public test::ToyFixture {
protected:
    /// A fresh baby as the page's table places it, enabled, not started.
    NeonatoObject* makeToy() {
        if (m_toy) m_toy->removeFromParent();
        m_toy = NeonatoObject::create();
        EXPECT_NE(m_toy, nullptr);
        if (!m_toy) return nullptr;
        m_page->placeToy(m_toy, 0.5f, 0.5f, 0.75f, 0.85f);
        step();
        m_toy->setEnabled(true);
        return m_toy;
    }
    void drive(std::initializer_list<int> inputs) {
        for (int input : inputs) m_toy->handleInput(input);
    }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 point = test::slotCentre(m_toy, slot);
        tap(point.x, point.y);
    }
    [[nodiscard]] std::string state() const { return m_toy->getState() ? m_toy->getState()->getKeyword() : "none"; }
    /// Happy breathing, then the turn, the cry and sad breathing, wanting what `wishDraw` picks
    /// (rand() mod 4: 0 bottle, 1 soother, 2 doll, 3 rattle).
    void startSad(int wishDraw) {
        m_toy->startFSM();
        scriptRand({wishDraw});
        drive({Input::Sadder, Input::Sadder, Input::Sadder});
        ASSERT_EQ(state(), "BreathSadState");
    }

    NeonatoObject* m_toy = nullptr;
};

TEST_F(NeonatoObjectTest, EveryStateAnswersItsInputs) {
    struct Row {
        std::initializer_list<int> path;   // from happy breathing
        const char* state;
        std::vector<std::pair<int, const char*>> answers;   // inputs not listed leave the state as it is
    };
    const std::vector<std::pair<int, const char*>> allObjects = {
        {4, "SootherOkState"}, {5, "SootherKoState"}, {6, "BottleOkState"}, {7, "BottleKoState"},
        {8, "ToyOkState"},     {9, "ToyKoState"},     {10, "Toy2OkState"},  {11, "Toy2KoState"}};
    const std::vector<std::pair<int, const char*>> wantedObjects = {
        {4, "SootherOkState"}, {6, "BottleOkState"}, {8, "ToyOkState"}, {10, "Toy2OkState"}};
    auto with = [](std::vector<std::pair<int, const char*>> answers, int input, const char* next) {
        answers.emplace_back(input, next);
        return answers;
    };
    const Row rows[] = {
        {{}, "BreathHappyState", with(with(wantedObjects, 2, "SmileState"), 3, "Happy2SadState")},
        {{2}, "SmileState", with(wantedObjects, 0, "BreathHappyState")},
        {{3}, "Happy2SadState", with(allObjects, 3, "CryState")},
        {{3, 3}, "CryState", with(allObjects, 3, "BreathSadState")},
        {{3, 3, 3}, "BreathSadState", with(allObjects, 3, "CryState")},
        {{3, 3, 3, 6, 2}, "Sad2HappyState", with(wantedObjects, 2, "BreathHappyState")},
        {{4}, "SootherOkState", {{2, "Sad2HappyState"}}},
        {{3, 5}, "SootherKoState", {{3, "CryState"}}},
        {{6}, "BottleOkState", {{2, "Sad2HappyState"}}},
        {{3, 7}, "BottleKoState", {{3, "CryState"}}},
        {{8}, "ToyOkState", {{2, "Sad2HappyState"}}},
        {{3, 9}, "ToyKoState", {{3, "CryState"}}},
        {{10}, "Toy2OkState", {{2, "Sad2HappyState"}}},
        {{3, 11}, "Toy2KoState", {{3, "CryState"}}},
    };
    for (const Row& row : rows) {
        for (int input = 0; input <= Input::RattleNotWanted; ++input) {
            SCOPED_TRACE(std::string(row.state) + " + input " + std::to_string(input));
            ASSERT_NE(makeToy(), nullptr);
            m_toy->startFSM();
            for (int step : row.path) m_toy->handleInput(step);
            ASSERT_EQ(state(), row.state);
            const NeonatoState* before = m_toy->getState();
            const char* expected = row.state;
            for (const auto& [answered, next] : row.answers) {
                if (answered == input) expected = next;
            }
            m_toy->handleInput(input);
            EXPECT_EQ(state(), expected);
            if (expected == row.state) {
                EXPECT_EQ(m_toy->getState(), before) << "no transition";
            }
        }
    }
}

TEST_F(NeonatoObjectTest, TouchesSendTheirInputsByWishAndObjectComing) {
    struct Row {
        int wishDraw;   // -1: no wish (happy breathing); else the draw that picks it
        bool toolComing;
        const char* slot;
        const char* next;
    };
    const Row rows[] = {
        // No wish: every object counts as wanted; the body and the head make the baby smile.
        {-1, false, kRattle, "Toy2OkState"}, {-1, false, kSoother, "SootherOkState"},
        {-1, false, kDoll, "ToyOkState"},    {-1, false, kBottle, "BottleOkState"},
        {-1, false, "o_body", "SmileState"}, {-1, false, "o_head", "SmileState"},
        {-1, true, "o_body", "SmileState"},  {-1, true, kRattle, "BreathHappyState"},
        {-1, true, kBottle, "BreathHappyState"},
        // Wanting the rattle (draw 3), the soother (1), the doll (2), the bottle (0).
        {3, false, kRattle, "Toy2OkState"},   {3, false, kSoother, "SootherKoState"},
        {3, false, kDoll, "ToyKoState"},      {3, false, kBottle, "BottleKoState"},
        {1, false, kRattle, "Toy2KoState"},   {1, false, kSoother, "SootherOkState"},
        {1, false, kDoll, "ToyKoState"},      {1, false, kBottle, "BottleKoState"},
        {2, false, kRattle, "Toy2KoState"},   {2, false, kSoother, "SootherKoState"},
        {2, false, kDoll, "ToyOkState"},      {2, false, kBottle, "BottleKoState"},
        {0, false, kRattle, "Toy2KoState"},   {0, false, kSoother, "SootherKoState"},
        {0, false, kDoll, "ToyKoState"},      {0, false, kBottle, "BottleOkState"},
        {0, true, kBottle, "BreathSadState"}, {0, true, kSoother, "BreathSadState"},
        {0, false, "o_body", "BreathSadState"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.slot) + " wish draw " + std::to_string(row.wishDraw) +
                     (row.toolComing ? " while an object comes" : ""));
        ASSERT_NE(makeToy(), nullptr);
        if (row.wishDraw < 0) {
            m_toy->startFSM();
        } else {
            startSad(row.wishDraw);
        }
        m_toy->setToolComing(row.toolComing);
        tapSlot(row.slot);
        EXPECT_EQ(state(), row.next);
    }
}

TEST_F(NeonatoObjectTest, CryingTimerFiresAtThreeSecondsThenEverySixToFourteen) {
    ASSERT_NE(makeToy(), nullptr);   // created one frame ago; not started, so nothing clears the flag
    auto oneTimer = [this] {
        EXPECT_NE(m_toy->getActionByTag(NeonatoObject::kCryingTimerTag), nullptr);
        EXPECT_EQ(m_toy->getNumberOfRunningActions(), 1u) << "one tagged action alive";
    };
    // Each firing draws the wait to the next: u = 0 gives 6 s, u = 0.5 10 s, the largest draw just under 14 s.
    scriptRand({0, randForUnit(0.5), 2147483647});
    float firing = NeonatoObject::kFirstCryingSeconds;
    float now = 0.f;
    for (float wait : {6.f, 10.f, 13.99f, 0.f}) {
        SCOPED_TRACE(firing);
        advance(firing - now - 0.1f);
        EXPECT_FALSE(m_toy->getCanStartCrying());
        advance(0.15f);
        EXPECT_TRUE(m_toy->getCanStartCrying());
        oneTimer();
        m_toy->setCanStartCrying(false);
        now = firing + 0.05f;
        firing += wait;
    }
}

TEST_F(NeonatoObjectTest, TheCycleThroughTheDevice) {
    // rand() answers 0: every art sound variant 1, the wish the bottle, sad breaths never cry again.
    ASSERT_NE(makeToy(), nullptr);
    m_toy->startFSM();
    EXPECT_EQ(playing(m_toy->getSkeleton(), NeonatoObject::kBodyTrack), "bambo_breath_happy");
    advance(kBreathSeconds + kMargin);
    EXPECT_EQ(state(), "BreathHappyState") << "no crying permission at the first breath's end";
    advance(kBreathSeconds);   // the timer fired at 3 s: the second breath's end turns the baby sad
    EXPECT_EQ(state(), "Happy2SadState");
    advance(kTurnSeconds);
    EXPECT_EQ(state(), "CryState");
    EXPECT_EQ(m_toy->getWantedObject(), NeonatoObject::Bottle);
    advance(kCrySeconds);
    EXPECT_EQ(state(), "BreathSadState");
    (void)test::takePlayedSounds();

    tapSlot(kRattle);   // not wanted: it comes and goes, then the baby cries
    EXPECT_EQ(state(), "Toy2KoState");
    EXPECT_TRUE(m_toy->getToolComing());
    tapSlot(kBottle);   // one object at a time
    EXPECT_EQ(state(), "Toy2KoState");
    advance(kObjectSeconds);
    EXPECT_EQ(state(), "CryState");
    EXPECT_FALSE(m_toy->getToolComing());
    EXPECT_EQ(test::takePlayedSounds(),
              (Sounds{"neonato_object_pick.mp3", "neonato_sonaglio_1.mp3", "neonato_object_drop_1.mp3"}));
    advance(kCrySeconds);
    ASSERT_EQ(state(), "BreathSadState");

    tapSlot(kBottle);   // wanted: the cheer-up and the kid's reaction
    EXPECT_EQ(state(), "BottleOkState");
    advance(kObjectSeconds);
    EXPECT_EQ(state(), "Sad2HappyState");
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
    advance(kTurnSeconds);
    EXPECT_EQ(state(), "BreathHappyState");
    EXPECT_EQ(m_toy->getWantedObject(), NeonatoObject::NoWish);

    tapSlot("o_head");
    EXPECT_EQ(state(), "SmileState");
    EXPECT_EQ(playing(m_toy->getSkeleton(), NeonatoObject::kBodyTrack), "bambo_happy1");
    advance(kTurnSeconds);
    EXPECT_EQ(state(), "BreathHappyState");
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);
}

TEST_F(NeonatoObjectTest, BreathsEndByPermissionAndByChance) {
    ASSERT_NE(makeToy(), nullptr);
    m_toy->setCanStartCrying(true);
    m_toy->startFSM();
    EXPECT_FALSE(m_toy->getCanStartCrying()) << "entering happy breathing clears the permission";
    m_toy->setCanStartCrying(true);
    advance(kBreathSeconds + kMargin);
    EXPECT_EQ(state(), "Happy2SadState");
    EXPECT_FALSE(m_toy->getCanStartCrying());

    scriptRand({0});   // the wish, as the turn is left
    drive({Input::Sadder, Input::Sadder});
    ASSERT_EQ(state(), "BreathSadState");
    // The crying timer's step at 3 s, the breath's sound, then u at its end: 0.6 keeps it breathing.
    scriptRand({0, 0, randForUnit(0.6)});
    advance(kBreathSeconds + kMargin);
    EXPECT_EQ(state(), "BreathSadState");
    EXPECT_EQ(randLeft(), 0u);
    scriptRand({0, randForUnit(0.61)});
    advance(kBreathSeconds);
    EXPECT_EQ(state(), "CryState");
    EXPECT_EQ(randLeft(), 0u);
}

TEST_F(NeonatoObjectTest, WishesAndObjectsAtTheTurns) {
    // An object during the turn to sadness counts as wanted (the wish comes only as the turn is left).
    ASSERT_NE(makeToy(), nullptr);
    m_toy->startFSM();
    drive({Input::Sadder});
    tapSlot(kSoother);
    EXPECT_EQ(state(), "SootherOkState");
    EXPECT_EQ(m_toy->getWantedObject(), NeonatoObject::Bottle) << "picked on leaving the turn";
    advance(kObjectSeconds);
    EXPECT_EQ(state(), "Sad2HappyState");
    EXPECT_EQ(m_page->getKidExpressions().size(), 1u);

    // During the cheer-up the wish still holds: a wrong object is ignored, the wanted one accepted.
    m_toy->setToolComing(false);
    tapSlot(kRattle);
    EXPECT_EQ(state(), "Sad2HappyState");
    scriptRand({1});
    m_toy->chooseWhatIWant();
    EXPECT_EQ(m_toy->getWantedObject(), NeonatoObject::Bottle) << "a wish is never replaced";
    tapSlot(kBottle);
    EXPECT_EQ(state(), "BottleOkState");
    EXPECT_EQ(m_toy->getWantedObject(), NeonatoObject::NoWish) << "granted as the cheer-up was left";

    // A touch on the baby while a wanted object comes cheers it up at once; the object's way out then
    // ends the cheer-up.
    advance(kObjectSeconds / 2.f);
    tapSlot("o_body");
    EXPECT_EQ(state(), "Sad2HappyState");
    advance(kObjectSeconds / 2.f);   // well before the cheer-up's own end
    EXPECT_EQ(state(), "BreathHappyState");
    EXPECT_FALSE(m_toy->getToolComing());

    // While an unwanted object comes, a touch on the baby does nothing.
    ASSERT_NE(makeToy(), nullptr);
    startSad(0);
    tapSlot(kDoll);
    ASSERT_EQ(state(), "ToyKoState");
    tapSlot("o_body");
    EXPECT_EQ(state(), "ToyKoState");
}

TEST_F(NeonatoObjectTest, DollWantedQueuesItsWayInBehindTheDollTrack) {
    ASSERT_NE(makeToy(), nullptr);
    m_toy->startFSM();
    m_toy->getSkeleton()->setAnimation(NeonatoObject::kDollTrack, "pupazzo_out", false);
    tapSlot(kDoll);
    ASSERT_EQ(state(), "ToyOkState");
    const spine::TrackEntry* doll = m_toy->getSkeleton()->getCurrent(NeonatoObject::kDollTrack);
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->getAnimation().getName(), "pupazzo_out");
    ASSERT_NE(doll->getNext(), nullptr);
    EXPECT_EQ(doll->getNext()->getAnimation().getName(), "pupazzo_in");
}

class NeonatoObjectBareArtTest : public test::ToyFixture {};

// Art without slots or animations: every one-shot ends at once, inside the entering state's own
// enter, so transitions nest two and three deep; none may free a state whose code still runs.
TEST_F(NeonatoObjectBareArtTest, StatesEnteredInsideEntersChainSafely) {
    test::installBareToySkeleton(writablePath() + "/bare", "bambolotto");
    test::LogCapture log;
    engine::RefPtr<NeonatoObject> toy(NeonatoObject::create());
    ASSERT_NE(toy.get(), nullptr);
    m_page->placeToy(toy.get(), 0.5f, 0.5f, 0.75f, 0.85f);
    toy->setEnabled(true);
    toy->startFSM();
    EXPECT_EQ(toy->getState()->getKeyword(), "BreathHappyState") << "a missing loop waits";

    toy->handleInput(NeonatoObject::Touched);   // smile, over at once
    EXPECT_EQ(toy->getState()->getKeyword(), "BreathHappyState");
    EXPECT_EQ(toy->getOldState()->getKeyword(), "SmileState");

    toy->handleInput(NeonatoObject::BottleWanted);   // the object and the cheer-up, over at once
    EXPECT_EQ(toy->getState()->getKeyword(), "BreathHappyState");
    EXPECT_EQ(toy->getOldState()->getKeyword(), "Sad2HappyState");
    EXPECT_FALSE(toy->getToolComing());
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});

    toy->handleInput(NeonatoObject::Sadder);   // turn, cry, then sad breathing, which waits
    EXPECT_EQ(toy->getState()->getKeyword(), "BreathSadState");
    step(10);
    EXPECT_EQ(toy->getState()->getKeyword(), "BreathSadState");
    EXPECT_GT(log.warnings(), 0);
}

} // namespace
