/*
 * Checks progress timers by their pixels: a small two-coloured picture is written to disk, wrapped
 * in a timer, drawn into a render texture and read back as text with one character per pixel. The
 * tests then count characters of each colour and probe single positions to see which part of the
 * picture is shown. The last test instead runs actions through the director's main loop and reads
 * the percentage itself.
 */
#include "ProgressTimer.h"

#include "ActionInterval.h"
#include "Director.h"
#include "FileUtils.h"
#include "LogCapture.h"
#include "RenderTexture.h"
#include "Scene.h"
#include "Sprite.h"
#include "PictureDirectoryTest.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace engine;

class ProgressTimerTest : public test::PictureDirectoryTest {
protected:
    void SetUp() override {
        // The base set-up runs first, ahead of the use of dir(); a failed write below is fatal, so
        // the test body doesn't run without its picture.
        PictureDirectoryTest::SetUp();
        // 20 × 10: left half white, right half blue.
        ASSERT_TRUE(test::writePng(dir() + "bar.png", 20, 10, [](int x, int) {
            return x < 10 ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 255, 255};
        }));
    }
    // A 20 × 10 picture of the timer placed at the origin: '.' clear, 'w' white, 'b' blue per pixel.
    static std::string picture(ProgressTimer* timer) {
        RenderTexture* rt = RenderTexture::create(20, 10);
        rt->beginWithClear(0, 0, 0, 0);
        rt->visit(timer);
        rt->end();
        std::string s;
        for (int y = 9; y >= 0; --y) {
            for (int x = 0; x < 20; ++x) {
                const Color4B c = rt->readPixel(x, y);
                // Alpha is tested first, then red, which is 255 in the white half and 0 in the
                // blue one.
                s += c.a == 0 ? '.' : c.r == 255 ? 'w' : 'b';
            }
            s += '\n';
        }
        return s;
    }
    static int count(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }
    ProgressTimer* makeTimer(ProgressTimer::Type type) {
        ProgressTimer* timer = ProgressTimer::create(Sprite::create("bar.png"));
        EXPECT_NE(timer, nullptr);
        timer->setType(type);
        // With this corner as anchor, a timer left at the origin covers the 20 × 10 texture
        // exactly.
        timer->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        return timer;
    }
};

TEST_F(ProgressTimerTest, BarsGrowFromTheirMidpointAlongTheChangeRate) {
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        float percentage;
        int white, blue;               // pixels shown of each half
        // A negative x means there is no such pixel to probe, as with a shown pixel in an empty
        // bar.
        Vec2 shown, hidden;            // one pixel of each
    };
    // The counts follow from the 20 × 10 size: 30 % across is 6 columns of 10 pixels, so 60, with
    // x = 5 the last shown and x = 6 the first hidden. From the middle, 50 % is columns 5 to 14,
    // five in each half, hence 50 and 50.
    const Case cases[] = {
        {"left to right", {0, 0}, {1, 0}, 30, 60, 0, {5, 5}, {6, 5}},
        {"right to left", {1, 0}, {1, 0}, 30, 0, 60, {14, 5}, {13, 5}},
        {"bottom up", {0, 0}, {0, 1}, 50, 50, 50, {10, 4}, {10, 5}},
        {"from the middle", {0.5f, 0.5f}, {1, 0}, 50, 50, 50, {5, 5}, {4, 5}},
        {"empty", {0, 0}, {1, 0}, 0, 0, 0, {-1, -1}, {0, 0}},
        {"full, clamped", {0, 0}, {1, 0}, 250, 100, 100, {19, 9}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* timer = makeTimer(ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        // Matters for the case that sets 250, which must be capped and still draw as a full bar.
        EXPECT_LE(timer->getPercentage(), 100.f);
        const std::string pic = picture(timer);
        EXPECT_EQ(count(pic, 'w'), c.white) << pic;
        EXPECT_EQ(count(pic, 'b'), c.blue) << pic;
        auto at = [&](Vec2 p) { return pic[(9 - static_cast<int>(p.y)) * 21 + static_cast<int>(p.x)]; };
        if (c.shown.x >= 0) {
            EXPECT_NE(at(c.shown), '.');
        }
        if (c.hidden.x >= 0) {
            EXPECT_EQ(at(c.hidden), '.');
        }
    }
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelveOClock) {
    struct Case {
        float percentage;
        bool reverse;
        const char* quadrants;   // top-right, bottom-right, bottom-left, top-left: shown or not
    };
    const Case cases[] = {
        {25, false, "X..."}, {50, false, "XX.."}, {75, false, "XXX."}, {100, false, "XXXX"},
        {25, true, "...X"}, {0, false, "...."},
    };
    // One pixel inside each quadrant around the centre, in the same clockwise order as the letters
    // of the quadrants string.
    const Vec2 probes[4] = {{15, 7}, {15, 2}, {4, 2}, {4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percentage << (c.reverse ? " reversed" : ""));
        ProgressTimer* timer = makeTimer(ProgressTimer::Type::RADIAL);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percentage);
        const std::string pic = picture(timer);
        for (int q = 0; q < 4; ++q) {
            const char got = pic[(9 - static_cast<int>(probes[q].y)) * 21 + static_cast<int>(probes[q].x)];
            EXPECT_EQ(got != '.', c.quadrants[q] == 'X') << "quadrant " << q << "\n" << pic;
        }
    }
    // Half a sweep shows exactly the right half of the picture.
    ProgressTimer* half = makeTimer(ProgressTimer::Type::RADIAL);
    // The right half is columns 10 to 19, which are all blue: 10 × 10 = 100 pixels and no white.
    half->setPercentage(50);
    const std::string pic = picture(half);
    EXPECT_EQ(count(pic, 'b'), 100);
    EXPECT_EQ(count(pic, 'w'), 0);
}

TEST_F(ProgressTimerTest, TakesTheSpritesSizeAndFailsWithoutOne) {
    ProgressTimer* timer = makeTimer(ProgressTimer::Type::BAR);
    EXPECT_EQ(timer->getContentSize(), Size(20, 10));
    timer->setOpacity(0);
    timer->setPercentage(100);
    EXPECT_EQ(count(picture(timer), '.'), 200);   // a faded-out bar shows nothing
    test::LogCapture log;
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    // No picture of this name was written by the set-up, so the timer has no usable sprite and
    // creation yields null.
    EXPECT_EQ(ProgressTimer::create(Sprite::create("missing.png")), nullptr);
}

TEST_F(ProgressTimerTest, ProgressActionsDriveThePercentageFromWhereItIs) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ProgressTimer* timer = makeTimer(ProgressTimer::Type::BAR);
    // Set before the action starts, since ProgressTo is given only its target and begins from the
    // current value.
    timer->setPercentage(20);
    scene->addChild(timer);
    timer->runAction(ProgressTo::create(0.5f, 60));
    auto frames = [](int n) {
        // Eighths of a second are exact in binary, so the steps add up to the action durations
        // without rounding.
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(0.125f);
    };
    // One step is 0.125 of 0.5 seconds, a quarter of the 40 points between 20 and 60, giving 30;
    // three more complete it.
    frames(1);   // a quarter of the way from 20
    EXPECT_NEAR(timer->getPercentage(), 30.f, 1e-3f);
    frames(3);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 60.f);
    timer->runAction(ProgressFromTo::create(0.25f, 100, 0));
    // Two steps would finish this action; the two extra ones check that the value stays at its
    // end.
    frames(4);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.f);
}

} // namespace
