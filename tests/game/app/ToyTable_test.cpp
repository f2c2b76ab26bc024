#include "ToyTable.h"

#include "../toys/TestToy.h"
#include "AppFixture.h"
#include "PirateObject.h"
#include "ProgressTimer.h"

#include "EngineReset.h"
#include "HostFixture.h"
#include "Log.h"

#include <gtest/gtest.h>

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

} // namespace
