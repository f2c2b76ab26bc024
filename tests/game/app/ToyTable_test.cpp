#include "ToyTable.h"

#include "../toys/TestToy.h"
#include "AppFixture.h"
#include "MacchininaObject.h"
#include "PirateObject.h"
#include "RobotObject.h"
#include "TreninoObject.h"
#include "ProgressTimer.h"

#include "EngineReset.h"
#include "HostFixture.h"
#include "Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

class ToyTableTest : public test::HostFixture {};

// Every row without a toy class yields no toy (and says so); an installed maker takes the row's
// place until the engine is reset.
TEST_F(ToyTableTest, RowsWithoutAToyYieldNothingUntilAMakerIsInstalled) {
    for (int pimbora = 0; pimbora < MainPage::kPimboraCount; ++pimbora) {
        if (ToyTable::hasMaker(pimbora)) continue;   // a row already filled by its toy
        EXPECT_FALSE(ToyTable::make(pimbora)) << pimbora;
    }
    EXPECT_FALSE(ToyTable::make(-1));
    EXPECT_FALSE(ToyTable::make(MainPage::kPimboraCount));

    int made = 0;
    ToyTable::installMaker(MainPage::Pongo, [&made] {
        ++made;
        PimboraToy built;
        built.toy = test::TestToy::create();
        built.designSize = {100.f, 100.f};
        return built;
    });
    const PimboraToy built = ToyTable::make(MainPage::Pongo);
    EXPECT_TRUE(built);
    EXPECT_EQ(made, 1);

    // A plain maker in a puzzle row is refused: the page would look for the twin.
    ToyTable::installMaker(MainPage::Robot, [] {
        PimboraToy plain;
        plain.toy = test::TestToy::create();
        return plain;
    });
    EXPECT_FALSE(ToyTable::make(MainPage::Robot));

    // An installed empty maker takes the row away even when its toy exists.
    ToyTable::installMaker(MainPage::Camion, nullptr);
    EXPECT_FALSE(ToyTable::hasMaker(MainPage::Camion));
    EXPECT_FALSE(ToyTable::make(MainPage::Camion));

    // The reset drops the installed makers: the row's own maker (or none) is back.
    engine::resetEngineState();
    (void)ToyTable::make(MainPage::Pongo);
    EXPECT_EQ(made, 1);
}

TEST(ToyTableRows, TrackingIdsShapesAndPlacements) {
    EXPECT_STREQ(MainPage::trackingIdOf(MainPage::Camion), "Camion");
    EXPECT_STREQ(MainPage::trackingIdOf(MainPage::Bolle), "Bolle");
    EXPECT_STREQ(MainPage::trackingIdOf(MainPage::Pirati), "Pirati");
    EXPECT_STREQ(MainPage::trackingIdOf(-1), "Null");
    EXPECT_STREQ(MainPage::trackingIdOf(19), "Null");
    EXPECT_EQ(ToyTable::shapeOf(MainPage::Macchinina), ToyTable::Shape::Puzzle);
    EXPECT_EQ(ToyTable::shapeOf(MainPage::Treno), ToyTable::Shape::Puzzle);
    EXPECT_EQ(ToyTable::shapeOf(MainPage::Robot), ToyTable::Shape::Puzzle);
    EXPECT_EQ(ToyTable::shapeOf(MainPage::Pirati), ToyTable::Shape::Pirates);
    EXPECT_EQ(ToyTable::shapeOf(MainPage::Ruspa), ToyTable::Shape::Plain);

    struct Case {
        int pimbora;
        float width, height;
        float x, y, a, b;
    };
    // The spaceship changes at r = 1.69, the monsters at r = 1.45 (single-precision ratio).
    const Case cases[] = {
        {MainPage::Camion, 1280, 720, 896, 252, 1.f, 0.75f},
        {MainPage::Ruspa, 1280, 720, 992, 360, 0.5f, 0.75f},
        {MainPage::Astronave, 1600, 1000, 800, 150, 0.5f, 0.6f},
        {MainPage::Astronave, 1700, 1000, 850, 225, 0.65f, 0.7f},
        {MainPage::Astronave, 1000, 1690, 500, 380.25f, 0.65f, 0.7f},
        {MainPage::Mostri, 1440, 1000, 432, 500, 0.4f, 0.4f},
        {MainPage::Mostri, 1450, 1000, 507.5f, 500, 0.4f, 0.4f},
        {MainPage::Pirati, 1280, 720, 512, 360, 0.375f, 0.85f},
    };
    for (const Case& c : cases) {
        const ToyTable::Placement p = ToyTable::placementFor(c.pimbora, {c.width, c.height});
        EXPECT_FLOAT_EQ(p.position.x, c.x) << c.pimbora << " " << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(p.position.y, c.y) << c.pimbora << " " << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(p.a, c.a) << c.pimbora;
        EXPECT_FLOAT_EQ(p.b, c.b) << c.pimbora;
    }

    // Toy 0 fills the whole width and 0.75 of the height: min(W / w, 0.75 H / h).
    EXPECT_FLOAT_EQ(ToyTable::scaleFor(MainPage::Camion, {1280, 720}, {1000, 500}), 1.08f);
    EXPECT_FLOAT_EQ(ToyTable::scaleFor(MainPage::Camion, {1280, 720}, {2000, 500}), 0.64f);
    // The bear of toy 1 is scaled from its fixed size, whatever its skeleton says.
    EXPECT_FLOAT_EQ(ToyTable::scaleFor(MainPage::Pongo, {1280, 720}, {1, 1}),
                    std::min(0.75f * 1280.f / 1045.14f, 0.85f * 720.f / 912.17f));
    // No design size: scale 1 rather than an infinite one.
    EXPECT_FLOAT_EQ(ToyTable::scaleFor(MainPage::Ruspa, {1280, 720}, {0, 0}), 1.f);
}

// The pirates' row through the main page: out of an egg as buddies, each with its bar, and duelling.
class ToyTableThroughThePage : public test::AppFixture {};

TEST_F(ToyTableThroughThePage, PiratesComeOutOfAnEggAsBuddiesWithTheirBarsAndDuel) {
    engine::Random::setUniform32Function([] { return static_cast<std::uint32_t>(MainPage::Pirati); });
    toEggWaiting();
    crackEgg();
    ASSERT_TRUE(untilLoaded(1));
    MainPage* p = page();
    ASSERT_EQ(p->getCurrentPimbora(), MainPage::Pirati);
    auto* left = dynamic_cast<PirateObject*>(p->getCurrentToy().toy.get());
    auto* right = dynamic_cast<PirateObject*>(p->getCurrentToy().buddy.get());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->getBuddy(), right);
    EXPECT_EQ(right->getBuddy(), left);
    ASSERT_NE(left->getProgressBar(), nullptr);
    ASSERT_NE(right->getProgressBar(), nullptr);
    EXPECT_NE(left->getProgressBar(), right->getProgressBar());
    EXPECT_EQ(left->getProgressBar()->getOpacity(), 0);
    ASSERT_TRUE(advanceUntil([left, right] { return left->getState() && right->getState(); }, 5.f));
    advance(1.6f);
    EXPECT_EQ(left->getProgressBar()->getOpacity(), 255) << "faded in by the start";

    engine::Random::setRandFunction([] { return 0; });   // move 1; 2u - 1 < 0: the hit lands
    tapSlot(left, left->getSkeleton(), "body");
    EXPECT_EQ(left->getState()->getKeyword(), "Attack1State");
    EXPECT_EQ(right->getState()->getKeyword(), "Hit1State");
    advance(1.5f);
    EXPECT_FLOAT_EQ(left->getProgressBar()->getPercentage(), 10.f);
    EXPECT_FLOAT_EQ(right->getProgressBar()->getPercentage(), 0.f);
}

// The three puzzle toys through the main page: out of an egg as scattered twins, solved by drags,
// then the playable toy shown assembled and started once, and playing.
struct PuzzleToyCase {
    MainPage::Pimboras pimbora;
    std::vector<std::pair<const char*, const char*>> pieces;   // touch slot, bone
    const char* tapped;                                         // once started and idle
    const char* firstState;
    const char* tappedState;
};
const PuzzleToyCase kPuzzleToys[] = {
    {MainPage::Macchinina,
     {{"car_motor", "car_motor"}, {"ruota1", "car_wheel1"}, {"ruota2", "car_wheel2"},
      {"car_sticker", "car_sticker"}, {"car_alettone", "car_alettone"}},
     "touch_motor", "ClacsonAndLightsState", "EngineState"},
    {MainPage::Treno,
     {{"touch_locomotive", "t1"}, {"touch_goods_wagon", "t2"}, {"touch_passenger_wagon", "t3"}},
     "touch_goods_wagon", "MoveOutState", "GoodsLoadState"},
    {MainPage::Robot,
     {{"touch_arm1", "arm1"}, {"touch_arm2", "arm2"}, {"touch_gamba1", "gamba1"},
      {"touch_gamba2", "gamba2"}, {"touch_testa", "head"}},
     "touch_btn_red", "Touch1State", "PunchStartState"},
};

class PuzzleToysThroughThePage : public test::AppFixture, public testing::WithParamInterface<int> {};

TEST_P(PuzzleToysThroughThePage, ComeOutOfAnEggAsPuzzlesAndPlayOnceSolved) {
    const PuzzleToyCase& c = kPuzzleToys[GetParam()];
    SCOPED_TRACE(MainPage::trackingIdOf(c.pimbora));
    engine::Random::setUniform32Function([pimbora = c.pimbora] { return static_cast<std::uint32_t>(pimbora); });
    // Long idle countdowns (u close to 1): the toys wait for the child's touch.
    engine::Random::setRandFunction([] { return static_cast<int>(0.99 * 2147483648.0); });
    toEggWaiting();
    crackEgg();
    ASSERT_TRUE(untilLoaded(1));
    MainPage* p = page();
    ASSERT_EQ(p->getCurrentPimbora(), c.pimbora);
    SkeletonPuzzleNode* twin = p->getPendingPuzzle();
    VELDO_SkeletonNode* toy = p->getPendingToy();
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(toy, nullptr);
    EXPECT_FALSE(toy->isVisible());
    ASSERT_TRUE(advanceUntil([twin] { return twin->getEnabled(); }, 4.f));
    engine::RefPtr<SkeletonPuzzleNode> keepTwin(twin);
    for (const auto& [slot, boneName] : c.pieces) {
        SCOPED_TRACE(slot);
        const spine::Bone* bone = twin->getSkeleton()->findBone(boneName);
        const spine::Bone* home = toy->getSkeleton()->findBone(boneName);
        const engine::Vec2 from = test::slotCentre(twin, twin->getSkeleton(), slot);
        const engine::Vec2 delta =
            engine::Vec2(home->getX() - bone->getX(), home->getY() - bone->getY()) * twin->getScale();
        ASSERT_GT(std::abs(delta.x) + std::abs(delta.y), 20.f) << "scattered";
        press(from.x, from.y);
        move(from.x + delta.x, from.y + delta.y);
        release(from.x + delta.x, from.y + delta.y);
        EXPECT_TRUE(twin->isPlaced(bone));
    }
    ASSERT_TRUE(twin->getIsComplete());
    step(2);
    EXPECT_TRUE(p->getPuzzleSolved());
    EXPECT_EQ(twin->getParent(), nullptr);
    EXPECT_TRUE(toy->isVisible());

    // The state machine's current state, by the toy's class.
    auto keyword = [toy]() -> std::string {
        std::string name = "none";
        if (auto* car = dynamic_cast<MacchininaObject*>(toy); car && car->getState()) name = car->getState()->getKeyword();
        if (auto* train = dynamic_cast<TreninoObject*>(toy); train && train->getState()) name = train->getState()->getKeyword();
        if (auto* robot = dynamic_cast<RobotObject*>(toy); robot && robot->getState()) name = robot->getState()->getKeyword();
        return name;
    };
    EXPECT_EQ(keyword(), c.firstState);
    if (auto* car = dynamic_cast<MacchininaObject*>(toy)) {
        EXPECT_EQ(car->getSkeleton()->findSlot("car_davanti")->getColor().a, 0.f) << "hidden again";
    }
    if (auto* train = dynamic_cast<TreninoObject*>(toy)) {
        step();
        EXPECT_GT(train->getSkeleton()->findBone("station")->getWorldX(), 4000.f) << "still away";
    }
    advance(4.5f);
    tapSlot(toy, toy->getSkeleton(), c.tapped);
    EXPECT_EQ(keyword(), c.tappedState);
    for (const auto& event : host().bridge().getTrackedEvents()) EXPECT_NE(event.category, "Error");
    EXPECT_FALSE(host().hasEnded());
}

INSTANTIATE_TEST_SUITE_P(CarTrainRobot, PuzzleToysThroughThePage, testing::Range(0, 3));

} // namespace
