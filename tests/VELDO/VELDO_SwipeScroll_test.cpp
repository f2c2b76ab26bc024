#include "VELDO_SwipeScroll.h"

#include "HostFixture.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// Logs the pager's selectors as "<kind> <slot's tag>".
class Recorder : public Ref {
public:
    void onRelease(Ref* slot) { log.push_back("tap " + std::to_string(static_cast<Node*>(slot)->getTag())); }
    void onChanged(Ref* slot) { log.push_back("centred " + std::to_string(static_cast<Node*>(slot)->getTag())); }
    std::vector<std::string> log;
};

// A pager 1000 × 100 at (140, 300); slots are "btnok.png" (200 × 90), 20 apart, so slot k starts
// centred at x = 500 + 220 k of the pager.
class VELDO_SwipeScrollTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        m_scene = runEmptyScene();
    }
    VELDO_SwipeScroll* makePager(int slots, bool loop, bool autoMove, Node* parent = nullptr) {
        std::vector<VELDO_TouchObject*> list;
        for (int i = 0; i < slots; ++i) list.push_back(VELDO_TouchObject::create("btnok.png"));
        VELDO_SwipeScroll* pager = VELDO_SwipeScroll::create({0, 0, 1000, 100}, 20.f, list, loop, autoMove);
        EXPECT_NE(pager, nullptr);
        pager->setPosition(140.f, 300.f);
        pager->setSelectorRelease(&m_recorder, &Recorder::onRelease);
        pager->setSelectorSlotChanged(&m_recorder, &Recorder::onChanged);
        (parent ? parent : static_cast<Node*>(m_scene))->addChild(pager);
        return pager;
    }
    static std::vector<int> tagsOf(const VELDO_SwipeScroll* pager) {
        std::vector<int> tags;
        for (const VELDO_TouchObject* slot : pager->getSlots()) tags.push_back(slot->getTag());
        return tags;
    }
    static Vec2 centreOf(const Node* node) {
        const Size& size = node->getContentSize();
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    // The centred slot's x centre, in the pager's space.
    static float centredX(const VELDO_SwipeScroll* pager) {
        return pager->getSlot(pager->getCurrentSlotId())->getBoundingBox().getMidX();
    }

    Scene* m_scene = nullptr;
    Recorder m_recorder;
};

TEST_F(VELDO_SwipeScrollTest, ALoopOfFiveKeepsTheCentredSlotInTheMiddleOfTheListAndTwoSlotsNeverLoop) {
    VELDO_SwipeScroll* loop = makePager(5, true, false);
    step(2);
    EXPECT_EQ(tagsOf(loop), (std::vector<int>{3, 4, 0, 1, 2}));
    EXPECT_EQ(loop->getCurrentSlot(), 2);
    EXPECT_EQ(loop->getCurrentSlotId(), 0);
    EXPECT_FLOAT_EQ(loop->getSlot(3)->getPositionX(), 500.f - 440.f);
    step(5);
    EXPECT_EQ(tagsOf(loop), (std::vector<int>{3, 4, 0, 1, 2}));

    VELDO_SwipeScroll* pair = makePager(2, true, false);
    step(3);
    EXPECT_FALSE(pair->getLoopEnabled());
    EXPECT_EQ(tagsOf(pair), (std::vector<int>{0, 1}));
}

TEST_F(VELDO_SwipeScrollTest, ATapReportsTheSlotButADragOrASwipeDoesNot) {
    VELDO_SwipeScroll* pager = makePager(4, false, false);
    step(1);
    Vec2 at = centreOf(pager->getSlot(0));
    tap(at.x, at.y);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"tap 0"}));

    // A slow drag past 0.1 × 1000: no tap; lifting re-centres the nearest slot (the second).
    m_recorder.log.clear();
    press(at.x, at.y);
    for (int i = 1; i <= 30; ++i) move(at.x - 5.f * i, at.y);
    release(at.x - 150.f, at.y);
    advance(0.5f);
    EXPECT_EQ(pager->getCurrentSlotId(), 1);
    EXPECT_NEAR(centredX(pager), 500.f, 1.f);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"centred 1"}));

    // A quick swipe to the left of 90 (under the tap limit) slides one slot on and taps nothing.
    m_recorder.log.clear();
    at = centreOf(pager->getSlot(1));
    press(at.x, at.y);
    move(at.x - 40.f, at.y);
    move(at.x - 90.f, at.y);
    release(at.x - 90.f, at.y);
    EXPECT_TRUE(pager->getHandledSwipe());
    advance(0.5f);
    EXPECT_EQ(pager->getCurrentSlotId(), 2);
    EXPECT_NEAR(centredX(pager), 500.f, 1.f);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"centred 2"}));
}

TEST_F(VELDO_SwipeScrollTest, ASwipePastTheLastSlotMovesNothingAndLiftingReCentres) {
    VELDO_SwipeScroll* pager = makePager(2, false, false);
    pager->setCurrentSlot(1);
    advance(0.5f);
    ASSERT_EQ(pager->getCurrentSlotId(), 1);
    const Vec2 at = centreOf(pager->getSlot(1));
    press(at.x, at.y);
    move(at.x - 30.f, at.y);
    move(at.x - 80.f, at.y);
    release(at.x - 80.f, at.y);
    EXPECT_FALSE(pager->getHandledSwipe());
    advance(0.5f);
    EXPECT_EQ(pager->getCurrentSlotId(), 1);
    EXPECT_NEAR(centredX(pager), 500.f, 1.f);
    EXPECT_TRUE(m_recorder.log.empty() || m_recorder.log == (std::vector<std::string>{"centred 1"}));
}

TEST_F(VELDO_SwipeScrollTest, AutomaticSlidesStartAfterSevenSecondsAndFourAfterALift) {
    VELDO_SwipeScroll* pager = makePager(3, false, true);
    // Waits 3 s, then each step waits 4 s before its 1 s slide; the report comes 0.1 s after it.
    advance(8.05f);
    EXPECT_TRUE(m_recorder.log.empty());
    advance(0.1f);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"centred 1"}));
    advance(5.f);
    EXPECT_EQ(m_recorder.log.back(), "centred 2");
    advance(5.f);
    EXPECT_EQ(m_recorder.log.back(), "centred 0");   // the last one slides back to the first

    // A finger stops it; the next slide comes 4 s after the lift.
    m_recorder.log.clear();
    const Vec2 at = centreOf(pager->getSlot(0));
    press(at.x, at.y);
    advance(6.f);
    release(at.x, at.y);
    m_recorder.log.clear();
    advance(3.9f);
    EXPECT_EQ(pager->getCurrentSlotId(), 0);
    advance(1.3f);
    EXPECT_EQ(m_recorder.log.back(), "centred 1");
}

TEST_F(VELDO_SwipeScrollTest, SetCurrentSlotFindsTheTaggedSlotAfterRecycling) {
    VELDO_SwipeScroll* pager = makePager(5, true, false);
    step(2);   // the order is now 3, 4, 0, 1, 2
    pager->setCurrentSlot(4);
    EXPECT_EQ(pager->getCurrentSlotId(), 4);   // at once: the slot shown is the one counted as centred
    advance(0.3f);
    EXPECT_EQ(pager->getCurrentSlotId(), 4);
    EXPECT_NEAR(centredX(pager), 500.f, 1.f);
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"centred 4"}));
}

TEST_F(VELDO_SwipeScrollTest, SlotsFollowTheFingerWhateverTheScaleAbove) {
    Node* half = Node::create();
    half->setScale(0.5f);
    m_scene->addChild(half);
    VELDO_SwipeScroll* pager = makePager(4, false, false, half);
    step(1);
    const Vec2 at = centreOf(pager->getSlot(1));
    press(at.x, at.y);
    for (int i = 1; i <= 20; ++i) move(at.x - 3.f * i, at.y);   // slow: no swipe
    EXPECT_NEAR(centreOf(pager->getSlot(1)).x, at.x - 60.f, 1e-3f);
    release(at.x - 60.f, at.y);
    EXPECT_TRUE(m_recorder.log.empty());   // 120 pager units: past the tap limit of 100
}

} // namespace
