/*
 * Plays touch strokes of known length and duration over a recogniser and compares the directions
 * it reports through its callback. Time is counted in frames, so the number of moves between press
 * and lift sets how quick a stroke is.
 */
#include "SwipeGestureRecognizer.h"

#include "HostFixture.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

// A recogniser over (100, 100)-(700, 400) of the window, left and right only.
class SwipeGestureRecognizerTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        Scene* scene = runEmptyScene();
        m_swipe = SwipeGestureRecognizer::create();
        ASSERT_NE(m_swipe, nullptr);
        m_swipe->setPosition(100.f, 100.f);
        m_swipe->setContentSize({600.f, 300.f});
        m_swipe->setDirectionMask(SwipeGestureRecognizer::RIGHT | SwipeGestureRecognizer::LEFT);
        // The direction is read inside the callback and stored, so a stroke reported twice would
        // show as two entries.
        m_swipe->setOnSwipe([this](SwipeGestureRecognizer* g) { m_reported.push_back(g->getDirection()); });
        scene->addChild(m_swipe);
    }
    // A straight stroke from (x, y) by (dx, dy) over `frames` frames from press to lift.
    void stroke(float x, float y, float dx, float dy, int frames) {
        press(x, y);
        // Moves cover the steps 1 to frames - 1 and the release makes the last one: over 6 frames,
        // a stroke of 60 moves to 10, 20, 30, 40 and 50 before lifting at 60.
        for (int i = 1; i < frames; ++i) move(x + dx * i / frames, y + dy * i / frames);
        release(x + dx, y + dy);
    }

    SwipeGestureRecognizer* m_swipe = nullptr;
    std::vector<int> m_reported;
};

TEST_F(SwipeGestureRecognizerTest, ReportsQuickLongStrokesByDirectionAndNothingElse) {
    struct Case {
        const char* name;
        float x, y, dx, dy;
        int frames;           // 1/60 s each, press to lift
        int reported;         // the direction, or NONE
    };
    // Rows sit on both sides of each limit: 60 units count and 59 do not, 18 frames count and 19
    // do not. The steep stroke still reports right because its 70 units across are enough,
    // although it rises 200.
    const Case cases[] = {
        {"right 60 in 0.3 s", 300, 200, 60, 0, 18, SwipeGestureRecognizer::RIGHT},
        {"left 100 in 0.1 s", 500, 200, -100, 10, 6, SwipeGestureRecognizer::LEFT},
        {"right 59", 300, 200, 59, 0, 6, SwipeGestureRecognizer::NONE},
        {"right 100 in 0.317 s", 300, 200, 100, 0, 19, SwipeGestureRecognizer::NONE},
        {"up 100: not asked for", 300, 150, 0, 100, 6, SwipeGestureRecognizer::NONE},
        {"x decides a steep right stroke", 300, 150, 70, 200, 6, SwipeGestureRecognizer::RIGHT},
        {"begins outside the box", 50, 200, 200, 0, 6, SwipeGestureRecognizer::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_reported.clear();
        stroke(c.x, c.y, c.dx, c.dy, c.frames);
        if (c.reported == SwipeGestureRecognizer::NONE) {
            EXPECT_TRUE(m_reported.empty());
        } else {
            EXPECT_EQ(m_reported, (std::vector<int>{c.reported}));
        }
    }
    // A cancelled stroke reports nothing.
    m_reported.clear();
    // The same 100 units to the right would be long and quick enough to report if the touch were
    // lifted instead.
    press(300, 200);
    move(400, 200);
    cancel(400, 200);
    EXPECT_TRUE(m_reported.empty());
}

} // namespace
