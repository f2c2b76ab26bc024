/*
 * Launches a food from a toy's bone and follows it to its place above the window and on to the
 * kid. createFood() puts the sprite into the toy's container at the bone; send() then offers it to
 * the page's queue, bursts the sparkles and starts the flight, and its result tells whether the
 * page took the food. The kid is called when the flight ends, and a food that was not queued is
 * removed then. Scripted draws fix the flight's time, spin, target and sound.
 */
#include "FoodFlight.h"

#include "ToyFixture.h"
#include "PlayedSounds.h"

#include "LogCapture.h"

#include "Bone.h"
#include "Sprite.h"
#include "Texture2D.h"
#include "VELDO_SkeletonNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kW = 1280.f;
constexpr float kH = 720.f;
// Fractions of it serve as further draws: kHalf / 2 is u = 0.25, and kHalf + kHalf / 2 is u =
// 0.75.
constexpr int kHalf = 1 << 30;   // a rand() draw of u = 0.5

// Compares only the end of the path, so the folder the picture came from does not matter. A null
// sprite or one without a texture has an empty path and matches no real file name.
bool showsPicture(const engine::Sprite* sprite, const std::string& file) {
    const std::string& path = sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
    return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
}

std::vector<engine::Sprite*> sparklesIn(engine::Node* container) {
    std::vector<engine::Sprite*> stars;
    for (engine::Node* child : container->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && showsPicture(sprite, FoodFlight::kSparkleImage)) stars.push_back(sprite);
    }
    return stars;
}

class FoodFlightTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        // A stand-in toy: its "head" bone is 100 units above its origin.
        m_toy = VELDO_SkeletonNode::createWithBinary("test_animated.skel", "test_animated.atlas");
        ASSERT_NE(m_toy, nullptr);
        m_toy->setPosition(640.f, 360.f);
        m_page->getContainer()->addChild(m_toy);
        step();
    }
    engine::Sprite* makeFood() {
        return FoodFlight::createFood(m_toy, "gelato1.png", m_toy->getSkeleton()->findBone("head"), 0.35f);
    }

    VELDO_SkeletonNode* m_toy = nullptr;
};

TEST_F(FoodFlightTest, FoodStartsAtTheBoneScaledToItsShareOfTheWindowHeight) {
    engine::Sprite* food = makeFood();
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->getParent(), m_page->getContainer());
    EXPECT_EQ(food->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(food->getPosition().x, 640.f);
    EXPECT_FLOAT_EQ(food->getPosition().y, 460.f);
    EXPECT_FLOAT_EQ(food->getScale(), 0.35f * kH / 300.f);   // the placeholder ice cream is 300 high

    test::LogCapture log;
    EXPECT_EQ(FoodFlight::createFood(m_toy, "no_such_food.png", nullptr, 0.35f), nullptr);
    // Keeps the toy alive once it has left the container, since the call below still uses it.
    engine::RefPtr<VELDO_SkeletonNode> toy(m_toy);
    m_toy->removeFromParent();
    EXPECT_EQ(FoodFlight::createFood(m_toy, "gelato1.png", nullptr, 0.35f), nullptr);
    EXPECT_GE(log.warnings(), 2);
}

TEST_F(FoodFlightTest, FlightTimeSpinTargetAndWhooshFollowTheDraws) {
    struct Row {
        float minSeconds;
        int u1, u2;
        std::uint32_t a;
        int u3;
        std::uint32_t b;
        float seconds, spin, targetX;
        const char* whoosh;
    };
    // The time is minSeconds + 0.5 × u1, the spin 720 × u2 degrees, negative in the rows where a
    // is 5000 or more, and the target x is (0.2 + 0.1 × u3) of the width. First row: 1 + 0.25 =
    // 1.25 s, -360 degrees, 0.25 of the width. An odd b picks the second whoosh, an even one the
    // first.
    const std::vector<Row> rows = {
        {1.f, kHalf, kHalf, 5000, kHalf, 1, 1.25f, -360.f, 0.25f * kW, "woosh2.mp3"},
        {0.5f, 0, kHalf / 2, 4999, 0, 0, 0.5f, 180.f, 0.2f * kW, "woosh1.mp3"},
        {0.5f, kHalf, 0, 19999, kHalf + kHalf / 2, 2, 0.75f, -0.f, 0.275f * kW, "woosh1.mp3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        engine::Sprite* food = makeFood();
        ASSERT_NE(food, nullptr);
        engine::RefPtr<engine::Sprite> held(food);
        scriptRand({row.u1, row.u2, row.u3});
        scriptUniform({row.a, row.b});
        (void)test::takePlayedSounds();
        const int callsBefore = m_page->getEatCalls();

        EXPECT_TRUE(FoodFlight::send(m_toy, food, row.minSeconds));
        step();
        EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{row.whoosh});
        // With the step above this ends one frame before the flight does: 1.25 s are 75 frames, of
        // which 1 + 73 have passed. The next two frames go one past the end.
        advance(row.seconds - 2.f / 60.f);
        EXPECT_EQ(m_page->getEatCalls(), callsBefore) << "the kid is called when the flight ends";
        advance(2.f / 60.f);
        EXPECT_EQ(m_page->getEatCalls(), callsBefore + 1);
        EXPECT_NEAR(food->getPosition().x, row.targetX, 0.01f);
        EXPECT_NEAR(food->getPosition().y, 1.25f * kH, 0.01f);
        EXPECT_NEAR(food->getRotation(), row.spin, 0.01f);
        EXPECT_EQ(food->getParent(), m_page->getContainer()) << "a queued food waits above the window";
        m_page->clearFoods();
    }
}

TEST_F(FoodFlightTest, SixSparklesBurstFromTheStartAndGoAfterASecond) {
    engine::Sprite* food = makeFood();
    ASSERT_NE(food, nullptr);
    FoodFlight::send(m_toy, food, 0.5f);
    const std::vector<engine::Sprite*> stars = sparklesIn(m_page->getContainer());
    ASSERT_EQ(stars.size(), 6u);
    // Shares of the window's width: 0.04 × 1280 / 64 gives a scale of 0.8. The first three stars
    // are flipped and anchored at their right edge, so they lie to the left of the start, the
    // other three to its right.
    const float widths[] = {0.04f, 0.06f, 0.08f, 0.04f, 0.06f, 0.08f};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stars[i]->getLocalZOrder(), FoodFlight::kSparkleZOrder);
        EXPECT_EQ(stars[i]->isFlippedX(), i < 3);
        EXPECT_FLOAT_EQ(stars[i]->getAnchorPoint().x, i < 3 ? 1.f : 0.f);
        EXPECT_FLOAT_EQ(stars[i]->getScale(), widths[i] * kW / 64.f);
        EXPECT_FLOAT_EQ(stars[i]->getPosition().x, 640.f);
    }
    engine::RefPtr<engine::Sprite> last(stars[5]);
    advance(1.f);
    EXPECT_NEAR(last->getPosition().x, 640.f + 0.05f * kW, 0.01f);
    EXPECT_NEAR(last->getPosition().y, 460.f + 0.10f * kH, 0.01f);
    step();
    EXPECT_TRUE(sparklesIn(m_page->getContainer()).empty());
}

TEST_F(FoodFlightTest, RefusedFoodStillFliesCallsTheKidAndIsRemovedAtTheEnd) {
    // Four foods fill the queue, so the fifth is refused, though the page still counts the
    // attempt.
    for (int i = 0; i < 4; ++i) m_page->pushFoodToEat(engine::Sprite::create());
    engine::Sprite* food = makeFood();
    ASSERT_NE(food, nullptr);
    engine::RefPtr<engine::Sprite> held(food);
    EXPECT_FALSE(FoodFlight::send(m_toy, food, 0.5f));   // all draws 0: half a second
    EXPECT_EQ(m_page->getFoods().size(), 4u);
    EXPECT_EQ(m_page->getPushCount(), 5u);
    advance(0.5f);
    EXPECT_EQ(m_page->getEatCalls(), 1);
    step();
    EXPECT_EQ(food->getParent(), nullptr);
}

TEST_F(FoodFlightTest, WithoutAPageTheFoodJustFlies) {
    // The toy's container hangs from a plain node: nobody to queue the food or to call.
    engine::Node* plain = engine::Node::create();
    engine::Node* container = engine::Node::create();
    plain->addChild(container);
    m_page->getParent()->addChild(plain);
    // Holds the toy while it moves from one container to the other.
    engine::RefPtr<VELDO_SkeletonNode> toy(m_toy);
    m_toy->removeFromParent();
    container->addChild(m_toy);
    step();
    engine::Sprite* food = makeFood();
    ASSERT_NE(food, nullptr);
    engine::RefPtr<engine::Sprite> held(food);
    EXPECT_FALSE(FoodFlight::send(m_toy, food, 0.5f));
    EXPECT_EQ(m_page->getPushCount(), 0u);
    advance(0.6f);
    EXPECT_EQ(m_page->getEatCalls(), 0);
    EXPECT_EQ(food->getParent(), nullptr);
}

TEST_F(FoodFlightTest, ClearingTheContainerStopsTheFlight) {
    engine::Sprite* food = makeFood();
    ASSERT_NE(food, nullptr);
    engine::RefPtr<engine::Sprite> held(food);
    m_page->clearFoods();
    FoodFlight::send(m_toy, food, 0.5f);
    m_page->clearFoods();   // the page trims its queue; only this test holds the food now
    step(3);
    const engine::Vec2 stopped = food->getPosition();
    m_page->getContainer()->removeAllChildrenWithCleanup(true);   // the page leaving the toy
    advance(1.f);
    EXPECT_EQ(food->getPosition(), stopped);
    // A count of one shows that neither the container nor the stopped flight still holds the food.
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

class FoodFlightKidTest : public FoodFlightTest {
protected:
    [[nodiscard]] bool withKids() const override { return true; }
};

TEST_F(FoodFlightKidTest, QueuedFoodIsEatenByTheChosenKid) {
    // Comes before the flight, as the food's end needs a chosen kid to eat it.
    chooseKid();
    engine::Sprite* food = makeFood();
    ASSERT_NE(food, nullptr);
    engine::RefPtr<engine::Sprite> held(food);
    EXPECT_TRUE(FoodFlight::send(m_toy, food, 0.5f));
    ASSERT_EQ(m_page->getFoods().size(), 1u);
    EXPECT_EQ(m_page->getFoods().front().get(), food);
    advance(0.5f);
    EXPECT_TRUE(m_page->getFoods().empty()) << "the end of the flight makes the kid take the food";
    EXPECT_EQ(test::playing(m_page->getKids()->getChosenSkeleton(), MainpageObject::kFaceTrack), "kid_eat1");
    EXPECT_NE(food->getParent(), m_page->getContainer());
    advance(3.f);   // "kid_eat1", the flight into the mouth, the chewing
    EXPECT_EQ(food->getParent(), nullptr) << "eaten";
    EXPECT_EQ(held->getReferenceCount(), 1u) << "only this test still holds the food";
}

} // namespace
