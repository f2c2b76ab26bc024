#include "ScrollView.h"

#include "EventDispatcher.h"
#include "EventListenerTouchOneByOne.h"
#include "HostFixture.h"
#include "Image.h"
#include "LayerColor.h"
#include "Scene.h"
#include "ScrollViewDelegate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

// A 400 × 300 vertical view at (100, 100) of the 1280 × 720 window over 400 × 1200 of content, its
// top showing (offset y = 300 - 1200).
constexpr float kLeft = 100.f;
constexpr float kBottom = 100.f;
constexpr float kTopOffset = 300.f - 1200.f;

class RecordingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override {}
    std::vector<Vec2> offsets;
};

class ScrollViewTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
        m_view = ScrollView::create({400.f, 300.f});
        ASSERT_NE(m_view, nullptr);
        m_view->setDirection(ScrollView::Direction::VERTICAL);
        m_view->setPosition(kLeft, kBottom);
        m_view->setContentSize({400.f, 1200.f});
        m_view->setContentOffset({0.f, kTopOffset});
        m_view->setDelegate(&m_delegate);
        m_scene->addChild(m_view);
    }
    void TearDown() override {
        m_view->setDelegate(nullptr);
        HostFixture::TearDown();
    }
    // A drag of `dy` window pixels in moves of `stepY`, first crossing the dead zone.
    void drag(float y0, float dy, float stepY, float x = 300.f) {
        press(x, y0);
        const float sign = dy < 0.f ? -1.f : 1.f;
        move(x, y0 + sign * ScrollView::kDragThreshold);   // starts the drag; the content stays
        float y = y0 + sign * ScrollView::kDragThreshold;
        for (float done = 0.f; done < std::abs(dy); done += stepY) {
            y += sign * stepY;
            move(x, y);
        }
    }
    [[nodiscard]] float offsetY() const { return m_view->getContentOffset().y; }

    Scene* m_scene = nullptr;
    ScrollView* m_view = nullptr;
    RecordingDelegate m_delegate;
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerPastTheDeadZoneAndTellsTheDelegate) {
    press(300.f, 200.f);
    move(300.f, 200.f + ScrollView::kDragThreshold - 1.f);
    EXPECT_FALSE(m_view->isDragging());
    EXPECT_EQ(offsetY(), kTopOffset);
    move(300.f, 210.f);
    EXPECT_TRUE(m_view->isDragging());
    EXPECT_EQ(offsetY(), kTopOffset);   // the dead zone is not made up for
    move(250.f, 260.f);                 // sideways movement is ignored by a vertical view
    EXPECT_EQ(m_view->getContentOffset(), (Vec2{0.f, kTopOffset + 50.f}));
    ASSERT_FALSE(m_delegate.offsets.empty());
    EXPECT_EQ(m_delegate.offsets.back(), m_view->getContentOffset());
    // Held still, then lifted: no glide.
    move(250.f, 260.f);
    release(250.f, 260.f);
    EXPECT_FALSE(m_view->isDragging());
    step(30);
    EXPECT_EQ(offsetY(), kTopOffset + 50.f);
}

TEST_F(ScrollViewTest, ALiftedFlingGlidesAndSlowsDownThenStops) {
    drag(150.f, 100.f, 20.f);   // the content rises: later parts come into view
    const float lifted = offsetY();
    EXPECT_EQ(lifted, kTopOffset + 100.f);
    release(300.f, 257.f);
    step(1);
    const float first = offsetY() - lifted;
    EXPECT_GT(first, 0.f);
    step(300);
    EXPECT_FALSE(m_view->isScrolling());
    const float stopped = offsetY();
    // A 20-unit speed losing 5 % a frame glides about 20 / 0.05 = 400 units.
    EXPECT_NEAR(stopped - lifted, 400.f, 25.f);
    const std::size_t calls = m_delegate.offsets.size();
    step(10);
    EXPECT_EQ(offsetY(), stopped);
    EXPECT_EQ(m_delegate.offsets.size(), calls);   // nothing more once it rests
}

TEST_F(ScrollViewTest, ContentPulledPastAnEndSpringsBackOrStopsThereWithoutBounce) {
    struct Case {
        const char* name;
        bool bounce;
        float dy;          // finger movement: down pulls the top edge down past its end
        float end;         // the offset it comes to rest at
    };
    const Case cases[] = {
        {"top, bounce", true, -120.f, kTopOffset},
        {"bottom, bounce", true, 1000.f, 0.f},
        {"top, no bounce", false, -120.f, kTopOffset},
        {"bottom, no bounce", false, 1000.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->setBounceable(c.bounce);
        m_view->setContentOffset({0.f, kTopOffset});
        drag(c.dy < 0.f ? 399.f : 110.f, c.dy, 20.f);
        const float pulled = offsetY();
        if (c.bounce) {
            EXPECT_NE(pulled, c.end);   // overscrolled while the finger holds it
        } else {
            EXPECT_EQ(pulled, c.end);   // never past the end
        }
        release(300.f, 300.f);
        step(60);
        EXPECT_FALSE(m_view->isScrolling());
        EXPECT_EQ(offsetY(), c.end);
    }
}

TEST_F(ScrollViewTest, ContentListenersHearTheEndWhileTheDragStillShows) {
    // A full-size child that logs the view's drag state at each end it hears; not swallowing.
    LayerColor* row = LayerColor::create({255, 0, 0, 255}, 400.f, 1200.f);
    m_view->addChild(row);
    EXPECT_EQ(row->getParent(), m_view->getContainer());
    std::vector<bool> draggingAtEnd;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [&](Touch*, Event*) { draggingAtEnd.push_back(m_view->isDragging()); };
    m_view->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, row);
    tap(300.f, 200.f);
    drag(150.f, 40.f, 20.f);
    release(300.f, 200.f);
    EXPECT_EQ(draggingAtEnd, (std::vector<bool>{false, true}));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileDisabledOrHiddenAreNotTaken) {
    struct Case {
        const char* name;
        float x, y;
        bool enabled, visible;
    };
    const Case cases[] = {
        {"below the view", 300.f, 99.f, true, true},
        {"right of the view", 501.f, 200.f, true, true},
        {"touch disabled", 300.f, 200.f, false, true},
        {"hidden", 300.f, 200.f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->setTouchEnabled(c.enabled);
        m_view->setVisible(c.visible);
        drag(c.y, 60.f, 20.f, c.x);
        EXPECT_FALSE(m_view->isDragging());
        EXPECT_EQ(offsetY(), kTopOffset);
        release(c.x, c.y + 67.f);
    }
    // A second finger does not take over the first one's drag.
    m_view->setTouchEnabled(true);
    m_view->setVisible(true);
    drag(150.f, 40.f, 20.f);
    press(300.f, 200.f, 1);
    move(300.f, 280.f, 1);
    EXPECT_EQ(offsetY(), kTopOffset + 40.f);
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesInTheBounceTimeAndShortContentKeepsItsTopOrLeft) {
    m_view->setContentOffset({0.f, -100.f}, true);
    EXPECT_TRUE(m_view->isScrolling());
    step(1);
    EXPECT_GT(offsetY(), kTopOffset);
    EXPECT_LT(offsetY(), -100.f);
    advance(ScrollView::kBounceSeconds);
    EXPECT_EQ(offsetY(), -100.f);
    EXPECT_FALSE(m_view->isScrolling());

    m_view->setContentSize({200.f, 100.f});   // shorter than the view both ways
    EXPECT_EQ(m_view->clampOffset({-50.f, -50.f}), (Vec2{0.f, 200.f}));
    m_view->setBounceable(false);
    m_view->setContentOffset({30.f, 0.f});
    EXPECT_EQ(m_view->getContentOffset(), (Vec2{0.f, 200.f}));
}

TEST_F(ScrollViewTest, ScreenshotShowsNothingOfTheContentOutsideTheView) {
    // Content far larger than the view in every direction.
    LayerColor* content = LayerColor::create({0, 255, 0, 255}, 1200.f, 1200.f);
    content->setPosition(-400.f, 0.f);
    m_view->addChild(content);
    m_view->setContentOffset({0.f, -450.f});
    const std::string path = writablePath() + "clip.png";
    ASSERT_TRUE(host().saveScreenshot(path));
    Image shot;
    ASSERT_TRUE(shot.initWithImageFile(path));
    ASSERT_EQ(shot.getHeight(), 720);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const bool green = shot.getPixel(x, 719 - y).g == 255;
            const bool inView = x >= kLeft && x < kLeft + 400.f && y >= kBottom && y < kBottom + 300.f;
            (inView ? inside : outside) += green ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 400 * 300);
    EXPECT_EQ(outside, 0);

    m_view->setClippingToBounds(false);
    ASSERT_TRUE(host().saveScreenshot(path));
    ASSERT_TRUE(shot.initWithImageFile(path));
    EXPECT_EQ(shot.getPixel(50, 719 - 200).g, 255);   // left of the view, now drawn
}

} // namespace
