#include "VELDO_Store_LoopScroll.h"

#include "VELDO_Store_Config.h"

#include "RemoteContentTest.h"
#include "StoreCatalogueFixture.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Loop = VELDO_Store_LoopScroll;
constexpr float kW = 1280.f;   // the carousel spans the fixture's window, 300 high, at y 100
constexpr float kH = 300.f;
constexpr float kY = 100.f;

class VELDO_Store_LoopScrollTest : public test::RemoteContentTest {
protected:
    void SetUp() override {
        RemoteContentTest::SetUp();
        m_scene = runEmptyScene();
    }
    Loop* makeLoop(int banners) {
        m_config = store_test::catalogue(banners, {});
        Loop* loop = Loop::create({0.f, kY, kW, kH}, m_config.get(), true);
        if (!loop) return nullptr;
        loop->setPosition(0.f, kY);
        m_scene->addChild(loop);
        for (VELDO_KidsControlButton2* banner : loop->getObjects()) {
            banner->setSelectorRelease(&m_taps, &store_test::TapCounter::onRelease, true);
        }
        step();
        return loop;
    }
    static float middleOf(const VELDO_KidsControlButton2* banner) { return banner->getBoundingBox().getMidX(); }
    static int visibleCount(const Loop& loop) {
        int visible = 0;
        for (VELDO_KidsControlButton2* banner : loop.getObjects()) visible += banner->isVisible() ? 1 : 0;
        return visible;
    }
    // A quick stroke of 100 units over four frames, from the middle of the carousel.
    void swipe(float dx) {
        const float y = kY + kH * 0.5f;
        press(kW * 0.5f, y);
        for (int i = 1; i <= 4; ++i) move(kW * 0.5f + dx * i / 4.f, y);
        release(kW * 0.5f + dx, y);
    }

    std::unique_ptr<VELDO_Store_Config> m_config;
    store_test::TapCounter m_taps;
    engine::Scene* m_scene = nullptr;
};

TEST_F(VELDO_Store_LoopScrollTest, BannersRepeatUntilMoreThanFourAndOneBannerStaysStill) {
    struct Case {
        int banners;
        int objects;
        bool still;
    };
    const Case cases[] = {{1, 5, true}, {2, 6, false}, {3, 6, false}, {4, 8, false}, {5, 5, false}, {7, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banners);
        Loop* loop = makeLoop(c.banners);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(static_cast<int>(loop->getObjects().size()), c.objects);
        EXPECT_EQ(loop->isStill(), c.still);
        EXPECT_EQ(visibleCount(*loop), c.still ? 1 : 5);
        loop->removeFromParent();
    }
    EXPECT_EQ(makeLoop(0), nullptr);

    // One banner: only the middle shows, nothing moves, a drag does nothing.
    Loop* single = makeLoop(1);
    ASSERT_NE(single, nullptr);
    VELDO_KidsControlButton2* middle = single->getPlaceHolders()[2];
    EXPECT_FLOAT_EQ(middleOf(middle), kW * 0.5f);
    advance(12.f);
    swipe(-300.f);
    advance(1.f);
    EXPECT_FLOAT_EQ(middleOf(middle), kW * 0.5f);
    EXPECT_EQ(single->getCurrentObjectIndex(), 0);
}

TEST_F(VELDO_Store_LoopScrollTest, TwoBannersAlternateAndStepByThemselvesEveryFourSeconds) {
    Loop* loop = makeLoop(2);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->getPlaceHolderIndices(), (std::array<int, 5>{4, 5, 0, 1, 2}));
    const auto objects = loop->getObjects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->getUserData(), m_config->banners[i % 2].get()) << i;
    }
    // Neighbours in order, a gap apart, the middle one centred.
    const auto holders = loop->getPlaceHolders();
    for (int i = 0; i + 1 < 5; ++i) {
        EXPECT_NEAR(holders[i + 1]->getBoundingBox().getMinX() - holders[i]->getBoundingBox().getMaxX(), 0.025f * kW, 0.01f);
    }

    // The first step 7 s after entering, then every 4 s; each slide lasts 0.65 s.
    advance(6.8f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 0);
    advance(0.3f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 1);
    advance(0.7f);
    EXPECT_NEAR(middleOf(loop->getPlaceHolders()[2]), kW * 0.5f, 0.5f);
    advance(3.4f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 2);

    // A touch stops it; the next step comes 4 s after the lift.
    advance(1.f);
    press(100.f, kY + 10.f);
    advance(6.f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 2);
    release(100.f, kY + 10.f);
    advance(3.8f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 2);
    advance(0.3f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 3);
}

TEST_F(VELDO_Store_LoopScrollTest, SwipesStepOneBannerEitherWayAcrossTheEndsOfTheList) {
    Loop* loop = makeLoop(5);
    ASSERT_NE(loop, nullptr);
    swipe(-100.f);   // to the left: the next banner
    EXPECT_TRUE(loop->getSwiped());
    EXPECT_EQ(loop->getCurrentObjectIndex(), 1);
    advance(0.25f);
    EXPECT_NEAR(middleOf(loop->getPlaceHolders()[2]), kW * 0.5f, 0.5f);
    EXPECT_EQ(m_taps.taps, 0) << "a swipe over a banner is no tap";

    swipe(100.f);
    advance(0.25f);
    swipe(100.f);    // back across the start: the last banner
    advance(0.25f);
    EXPECT_EQ(loop->getCurrentObjectIndex(), 4);
    EXPECT_EQ(loop->getPlaceHolderIndices(), (std::array<int, 5>{2, 3, 4, 0, 1}));
    EXPECT_NEAR(middleOf(loop->getPlaceHolders()[2]), kW * 0.5f, 0.5f);
    EXPECT_EQ(m_taps.taps, 0);

    // A plain tap on the middle banner still counts.
    tap(kW * 0.5f, kY + kH * 0.5f);
    EXPECT_EQ(m_taps.taps, 1);
}

TEST_F(VELDO_Store_LoopScrollTest, ReCentringTakesTheShortWayAcrossTheWrap) {
    for (int banners : {2, 5}) {
        SCOPED_TRACE(banners);
        Loop* loop = makeLoop(banners);
        ASSERT_NE(loop, nullptr);
        const int n = static_cast<int>(loop->getObjects().size());
        // The second banner on the left brought near the middle, then the carousel re-centres.
        const auto holders = loop->getPlaceHolders();
        const float shift = kW * 0.5f - middleOf(holders[0]) - 20.f;
        for (VELDO_KidsControlButton2* holder : holders) holder->setPositionX(holder->getPositionX() + shift);
        loop->centerPlaceHolders();
        EXPECT_EQ(loop->getCurrentObjectIndex(), n - 2);
        advance(0.3f);
        EXPECT_NEAR(middleOf(loop->getPlaceHolders()[2]), kW * 0.5f, 0.5f);
        EXPECT_EQ(visibleCount(*loop), 5);
        loop->removeFromParent();
    }
}

TEST_F(VELDO_Store_LoopScrollTest, ADragFollowsTheFingerAndSettlesOnTheNearestBanner) {
    Loop* loop = makeLoop(5);
    ASSERT_NE(loop, nullptr);
    const float y = kY + kH * 0.5f;
    press(kW * 0.5f, y);
    // Slowly (no swipe) two thirds of the window to the left: the middle changes once its centre
    // leaves the carousel.
    for (int i = 1; i <= 40; ++i) move(kW * 0.5f - 22.f * i, y);
    EXPECT_GE(loop->getCurrentObjectIndex(), 1);
    EXPECT_EQ(m_taps.taps, 0);
    release(kW * 0.5f - 880.f, y);
    EXPECT_EQ(m_taps.taps, 0) << "a drag of more than a tenth of the width is no tap";
    advance(0.25f);
    EXPECT_NEAR(middleOf(loop->getPlaceHolders()[2]), kW * 0.5f, 0.5f);
    EXPECT_EQ(visibleCount(*loop), 5);
}

} // namespace
