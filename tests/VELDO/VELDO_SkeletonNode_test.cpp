/*
 * Sends simulated touches to skeleton nodes and checks which node claims them, what is logged and
 * which points count as inside a slot. The touch tests stack two logging nodes that write to one
 * event log, so the order of its entries shows who was asked first and whether the touch went on
 * to the lower node. The slot tests leave touches aside and put points straight to the containment
 * and bounding-box methods. The life-cycle tests count the dispatcher's listeners while nodes
 * leave and return. A test that changes the pass-through flag re-enters the node before pressing.
 */
#include "VELDO_SkeletonNode.h"

#include "Director.h"
#include "EventDispatcher.h"
#include "HostFixture.h"
#include "LoggingTouchable.h"
#include "LogCapture.h"
#include "Scene.h"
#include "Skeleton.h"
#include "Touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vec2;

using test::EventLog;

// A skeleton node that logs its selectors and hooks, as a toy would use them.
class LoggingSkeletonNode : public test::LoggingTouchable<VELDO_SkeletonNode> {
public:
    // Builds the node in two phases: a failed load has to be deleted by hand because autorelease
    // has not been called yet. After that the node lives on only if someone retains it, as add()
    // does through the scene.
    static LoggingSkeletonNode* create(const std::string& name, const std::string& skeleton, EventLog* log) {
        auto* node = new LoggingSkeletonNode();
        if (!node->initWithBinary(skeleton + ".skel", skeleton + ".atlas")) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        node->startLogging(name, log);
        node->setSelectorReleased(node, &LoggingSkeletonNode::onReleased);
        return node;
    }
};

// Window 1280 × 720. "top" is the two-part skeleton (two 100 × 100 parts centred at x = -100 and
// x = 100, a gap between) at the window's centre; "below" a 400 × 400 disc under it, also centred.
constexpr float kCx = 640.f;
constexpr float kCy = 360.f;
constexpr float kOnPartX = kCx - 100.f;
// 640 lies between the parts (590 to 690) but inside their common bounding box of 490 to 790, and
// it is also the disc's centre.
constexpr float kInGapX = kCx;
constexpr float kOutsideTopX = kCx + 170.f;   // beyond the parts, still on the disc
constexpr float kFarX = 1200.f;               // on nothing

class VELDO_SkeletonNodeTest : public test::HostFixture {
protected:
    // The disc is added before the two-part node, which puts the latter in front: the expected
    // logs list top ahead of below.
    void SetUp() override {
        test::HostFixture::SetUp();
        m_scene = runEmptyScene();
        m_below = add("below", "test_many_points");
        m_top = add("top", "test_gap");
    }

    // A failed load is reported with EXPECT, because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns one.
    LoggingSkeletonNode* add(const std::string& name, const std::string& skeleton) {
        LoggingSkeletonNode* node = LoggingSkeletonNode::create(name, skeleton, &m_log);
        EXPECT_NE(node, nullptr) << skeleton;
        if (!node) return nullptr;
        node->setPosition(kCx, kCy);
        m_scene->addChild(node);
        return node;
    }
    /// Leaves the scene and enters it again (the listener's swallow flag is read on entry).
    void reenter(engine::Node* node) {
        // The scene's reference may be the last one, so the node is retained across the gap;
        // otherwise the removal could destroy it before addChild gets it back.
        node->retain();
        node->removeFromParentAndCleanup(false);
        m_scene->addChild(node);
        node->release();
    }
    // Counts the one-by-one touch listeners of all nodes together, so the tests compare it with 2:
    // one for the top node and one for the disc.
    [[nodiscard]] static std::size_t touchListeners() {
        return engine::Director::getInstance()
            ->getEventDispatcher()
            ->getListenersInDispatchOrder(engine::EventListener::Type::TouchOneByOne)
            .size();
    }

    engine::Scene* m_scene = nullptr;
    LoggingSkeletonNode* m_below = nullptr;
    LoggingSkeletonNode* m_top = nullptr;
    EventLog m_log;
};

TEST_F(VELDO_SkeletonNodeTest, LoadsBinaryAndJsonSkeletonsAsItsOnlyChildInItsOwnSpace) {
    struct Row {
        const char* name;
        bool binary;
        std::string skeleton;
        std::string atlas;
        bool loads;
    };
    const std::vector<Row> rows = {
        {"binary", true, "test_touch.skel", "test_touch.atlas", true},
        {"json", false, "test_touch.json", "test_touch.atlas", true},
        {"missing binary", true, "no_such.skel", "test_touch.atlas", false},
        {"missing json", false, "no_such.json", "test_touch.atlas", false},
        {"missing atlas", true, "test_touch.skel", "no_such.atlas", false},
        {"json given to the binary reader", true, "test_touch.json", "test_touch.atlas", false},
    };
    test::LogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VELDO_SkeletonNode* node = row.binary ? VELDO_SkeletonNode::createWithBinary(row.skeleton, row.atlas)
                                              : VELDO_SkeletonNode::create(row.skeleton, row.atlas);
        ASSERT_EQ(node != nullptr, row.loads);
        if (!node) continue;
        spine::SkeletonAnimation* skeleton = node->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(node->getChildrenCount(), 1u);
        EXPECT_EQ(skeleton->getParent(), node);
        // With anchor and position at zero and scale 1, the skeleton's coordinates are the node's
        // own, so a touch converted to node space can be tested against slot vertices without a
        // further step.
        EXPECT_EQ(skeleton->getAnchorPoint(), Vec2::ZERO);
        EXPECT_EQ(skeleton->getPosition(), Vec2::ZERO);
        EXPECT_EQ(skeleton->getScaleX(), 1.f);
        EXPECT_TRUE(node->isCascadeOpacityEnabled());
        EXPECT_TRUE(node->getEnabled());
        // Idle is -1 and not 0, because 0 is a valid touch id: a press without an explicit id
        // arrives as 0.
        EXPECT_EQ(node->getCurrTouchId(), -1);
        EXPECT_EQ(node->getLastTouch(), nullptr);
    }
}

TEST_F(VELDO_SkeletonNodeTest, ClaimFollowsVisibilityEnabledAndContainment) {
    struct Row {
        const char* name;
        bool visible;
        bool enabled;
        bool checkSingleSlots;
        bool notPassThrough;
        float x;
        EventLog expected;   // of the press at (x, centre)
    };
    const EventLog topClaims = {"top pressed", "top pressedHook"};
    const EventLog belowClaims = {"below pressed", "below pressedHook"};
    const EventLog both = {"top pressed", "top pressedHook", "below pressed", "below pressedHook"};
    // The gap rows press x = 640, inside the box but on neither part: the box test claims it, the
    // slot-by-slot test lets it fall to the disc. The disc logs whenever top refuses the touch or
    // passes it on.
    const std::vector<Row> rows = {
        {"on a part, passing through", true, true, false, false, kOnPartX, both},
        {"on a part, swallowing", true, true, false, true, kOnPartX, topClaims},
        {"invisible", false, true, false, true, kOnPartX, belowClaims},
        {"disabled", true, false, false, true, kOnPartX, belowClaims},
        {"gap inside the bounding box", true, true, false, true, kInGapX, topClaims},
        {"gap, tested slot by slot", true, true, true, true, kInGapX, belowClaims},
        {"on a part, tested slot by slot", true, true, true, true, kOnPartX, topClaims},
        {"outside the bounding box", true, true, false, true, kOutsideTopX, belowClaims},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All four settings are written for each row because the node is shared and would
        // otherwise carry over the last row's values.
        m_top->setVisible(row.visible);
        m_top->setEnabled(row.enabled);
        m_top->setCheckSingleSlots(row.checkSingleSlots);
        m_top->setNotPassThrough(row.notPassThrough);
        reenter(m_top);
        m_log.clear();
        press(row.x, kCy);
        EXPECT_EQ(m_log, row.expected);
        release(row.x, kCy);
    }
}

TEST_F(VELDO_SkeletonNodeTest, SecondFingerIsNotClaimedAndReachesTheNodeBelowEvenWhenSwallowing) {
    m_top->setNotPassThrough(true);
    reenter(m_top);
    press(kOnPartX, kCy, 1);
    EXPECT_EQ(m_top->getCurrTouchId(), 1);
    ASSERT_NE(m_top->getLastTouch(), nullptr);
    EXPECT_EQ(m_top->getLastTouch()->getId(), 1);
    m_log.clear();
    // 550 is still on the left part (490 to 590), so top refuses this finger only because it
    // already holds touch 1. A refused touch is not swallowed, and the disc gets it.
    press(kOnPartX + 10.f, kCy, 2);
    EXPECT_EQ(m_log, (EventLog{"below pressed", "below pressedHook"}));
    release(kOnPartX + 10.f, kCy, 2);
    EXPECT_EQ(m_top->getCurrTouchId(), 1);
    m_log.clear();
    release(kOnPartX, kCy, 1);
    EXPECT_EQ(m_log, (EventLog{"top released", "top releasedHook"}));
    EXPECT_EQ(m_top->getCurrTouchId(), -1);
    EXPECT_EQ(m_top->getLastTouch(), nullptr);
}

TEST_F(VELDO_SkeletonNodeTest, ReleaseCallsTheSelectorOnlyInsideUnlessTheCheckIsOff) {
    struct Row {
        const char* name;
        std::vector<float> movesX;
        float endX;
        bool disableCheckTouchInside;
        bool disableWhilePressed;
        bool cancel;
        bool pressedAfterMoves;
        EventLog expected;   // after the press
    };
    // Leaving the node drops the pressed state and coming back does not restore it, yet the
    // selector depends on where the finger lifts: out and back in ends at 540 and calls it, while
    // ending at 1200 leaves just the hook unless the check is off. Disabling the node in mid-touch
    // does not take away a touch already claimed.
    const std::vector<Row> rows = {
        {"stays inside", {kOnPartX + 5.f}, kOnPartX, false, false, false, true, {"top released", "top releasedHook"}},
        {"dragged out", {kFarX}, kFarX, false, false, false, false, {"top releasedHook"}},
        {"dragged out, check off", {kFarX}, kFarX, true, false, false, false, {"top released", "top releasedHook"}},
        {"dragged out and back in", {kFarX, kOnPartX}, kOnPartX, false, false, false, false,
         {"top released", "top releasedHook"}},
        {"disabled while pressed", {kOnPartX + 5.f}, kOnPartX, false, true, false, true,
         {"top released", "top releasedHook"}},
        {"cancelled", {}, kOnPartX, false, false, true, true, {"top cancelled", "top cancelledHook"}},
    };
    m_top->setNotPassThrough(true);
    reenter(m_top);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the row that disables the node during the press; a disabled node would refuse the
        // next one.
        m_top->setEnabled(true);
        m_top->setDisableCheckTouchInside(row.disableCheckTouchInside);
        m_log.clear();
        press(kOnPartX, kCy);
        // The selector and the hook both run before the node counts as pressed.
        ASSERT_EQ(m_log, (EventLog{"top pressed", "top pressedHook"}));
        EXPECT_TRUE(m_top->getIsPressed());
        m_log.clear();
        if (row.disableWhilePressed) m_top->setEnabled(false);
        for (float x : row.movesX) move(x, kCy);
        EXPECT_EQ(m_top->getIsPressed(), row.pressedAfterMoves);
        // The last touch follows the moves and reports the latest position. The cancelled row has
        // no moves, and back() on an empty vector is undefined.
        if (!row.movesX.empty()) {
            ASSERT_NE(m_top->getLastTouch(), nullptr);
            EXPECT_FLOAT_EQ(m_top->getLastTouch()->getLocation().x, row.movesX.back());
        }
        if (row.cancel) {
            cancel(row.endX, kCy);
        } else {
            release(row.endX, kCy);
        }
        EXPECT_EQ(m_log, row.expected);
        EXPECT_FALSE(m_top->getIsPressed());
        EXPECT_EQ(m_top->getCurrTouchId(), -1);
        EXPECT_EQ(m_top->getLastTouch(), nullptr);
    }
}

TEST_F(VELDO_SkeletonNodeTest, TouchOnAScaledNodeIsTestedInSkeletonSpace) {
    // The 10 × 10 square at (0, 0)-(10, 10) of a node at (400, 300) scaled 2: window (400, 300)-(420, 320).
    LoggingSkeletonNode* node = add("square", "test_touch");
    ASSERT_NE(node, nullptr);
    // With the fixture's nodes gone, an entry in the log can come only from the square. m_top and
    // m_below must not be used after this point.
    m_scene->removeChild(m_top);
    m_scene->removeChild(m_below);
    node->setPosition(400.f, 300.f);
    node->setScale(2.f);
    node->setCheckSingleSlots(true);
    // A window point maps to ((x - 400) / 2, (y - 300) / 2): (410, 310) is (5, 5), inside; (400.2,
    // 310) is (0.1, 5), just inside the left edge; (430, 310) is (15, 5), outside; (410, 320) is
    // (5, 10), on the top edge and so outside.
    struct Row {
        float x, y;
        bool claimed;
    };
    // (419.9, 310) is (9.95, 5) in the node: closer than 1/10 to the right edge, so outside.
    for (const Row& row : {Row{410.f, 310.f, true}, Row{400.2f, 310.f, true}, Row{419.9f, 310.f, false},
                           Row{430.f, 310.f, false}, Row{410.f, 320.f, false}}) {
        SCOPED_TRACE(::testing::Message() << row.x << ", " << row.y);
        m_log.clear();
        tap(row.x, row.y);
        EXPECT_EQ(!m_log.empty(), row.claimed);
    }
}

// ---- the point-in-slot test ----

class VELDO_SkeletonNodeSlotTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        m_node = VELDO_SkeletonNode::createWithBinary("test_touch.skel", "test_touch.atlas");
        ASSERT_NE(m_node, nullptr);
        m_node->retain();
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the node may be null here.
        // It is released before the base class tears down the host.
        if (m_node) m_node->release();
        test::HostFixture::TearDown();
    }
    [[nodiscard]] const spine::Slot* slot(const std::string& name) const {
        return m_node->getSkeleton()->getSkeleton()->findSlot(name);
    }

    VELDO_SkeletonNode* m_node = nullptr;
};

// An edge 10 long gives a cross product of 10 times the point's distance from it, so within 0.1 of
// the edge the value falls below 1 and truncates to 0. On the right side that makes (9.95, 5)
// outside, while (0.05, 5), as near to the left edge, stays inside.
TEST_F(VELDO_SkeletonNodeSlotTest, WindingTestFollowsTheNonZeroRuleWithTruncatedCrossProducts) {
    struct Row {
        const char* slot;
        Vec2 point;
        bool contained;
    };
    // 1e30 times an edge length is beyond the range of the built-in integer types, and NaN has no
    // integer value; converting either from floating point is undefined in C++. Such points have
    // to come out as outside.
    constexpr float kHuge = 1e30f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Borders are not symmetrical: points on the square's left and bottom edges, (0, 5) and (5,
    // 0), are inside, while (5, 10) on the top edge is outside.
    const std::vector<Row> rows = {
        // The 10 × 10 square region, corners (0, 0), (0, 10), (10, 10), (10, 0).
        {"square", {5.f, 5.f}, true},
        {"square", {0.05f, 5.f}, true},
        {"square", {15.f, 5.f}, false},
        {"square", {5.f, 10.f}, false},
        {"square", {9.95f, 5.f}, false},   // c = -0.5 against the right-hand edge truncates to 0
        {"square", {0.f, 5.f}, true},
        {"square", {5.f, 0.f}, true},
        {"square", {kHuge, 5.f}, false},
        {"square", {-kHuge, 5.f}, false},
        {"square", {5.f, kHuge}, false},
        {"square", {nan, 5.f}, false},
        // The same square turning the other way gives the same answers.
        {"square_reversed", {5.f, 5.f}, true},
        {"square_reversed", {0.05f, 5.f}, true},
        {"square_reversed", {15.f, 5.f}, false},
        {"square_reversed", {5.f, 10.f}, false},
        {"square_reversed", {9.95f, 5.f}, false},
        // A mesh is tested by its hull (20, 20)-(40, 40); its two interior vertices (35, 35) and (35, 25)
        // would cut (25, 30) and (30, 30) out if they were part of the outline.
        {"hull", {25.f, 30.f}, true},
        {"hull", {30.f, 30.f}, true},
        {"hull", {38.f, 30.f}, true},
        {"hull", {45.f, 30.f}, false},
        // A five-pointed star drawn in one stroke: its centre is wound twice and counts as inside.
        {"star", {100.f, 100.f}, true},
        {"star", {100.f, 140.f}, true},
        {"star", {100.f, 60.f}, false},
        {"star", {100.f, 200.f}, false},
        // Under a unit across: every cross product truncates to 0.
        {"tiny", {60.4f, 0.4f}, false},
        // Kinds that never contain a point.
        {"clip", {0.f, 0.f}, false},
        {"marker", {5.f, 5.f}, false},
        {"hollow", {0.f, 0.f}, false},
        {"empty", {5.f, 5.f}, false},
        // The 100-point mesh, a circle of radius 40 around (550, 100).
        {"mesh100", {550.f, 100.f}, true},
        {"mesh100", {585.f, 100.f}, true},
        {"mesh100", {595.f, 100.f}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.slot << " (" << row.point.x << ", " << row.point.y << ")");
        const spine::Slot* s = slot(row.slot);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(m_node->slotContainsPoint(s, row.point), row.contained);
    }
    EXPECT_FALSE(m_node->slotContainsPoint(nullptr, {5.f, 5.f}));
}

TEST_F(VELDO_SkeletonNodeSlotTest, AttachmentOfSixHundredPointsIsTestedWhole) {
    // A bounding box of 600 points (1200 floats, more than the node holds from the start): a circle of
    // radius 200 around the origin.
    VELDO_SkeletonNode* big = VELDO_SkeletonNode::createWithBinary("test_many_points.skel", "test_many_points.atlas");
    ASSERT_NE(big, nullptr);
    const spine::Slot* disc = big->getSkeleton()->getSkeleton()->findSlot("touch_disc");
    ASSERT_NE(disc, nullptr);
    // The points sit near the rim on several sides, since an outline read only in part would lose
    // an arc. (-190, -20) is 191 from the centre, inside; (150, 150) is 212 away, outside the
    // circle though inside its 400 × 400 box.
    struct Row {
        Vec2 point;
        bool contained;
    };
    for (const Row& row : {Row{{0.f, 0.f}, true}, Row{{0.f, 190.f}, true}, Row{{-190.f, -20.f}, true},
                           Row{{0.f, -190.f}, true}, Row{{0.f, 210.f}, false}, Row{{150.f, 150.f}, false}}) {
        SCOPED_TRACE(::testing::Message() << row.point.x << ", " << row.point.y);
        EXPECT_EQ(big->slotContainsPoint(disc, row.point), row.contained);
    }
    const Rect bounds = big->slotBoundingBox(disc);
    EXPECT_NEAR(bounds.origin.x, -200.f, 0.01f);
    EXPECT_NEAR(bounds.origin.y, -200.f, 0.01f);
    EXPECT_NEAR(bounds.size.width, 400.f, 0.01f);
    EXPECT_NEAR(bounds.size.height, 400.f, 0.01f);
    // The smaller attachments of the same node still test right afterwards.
    const spine::Slot* square = big->getSkeleton()->getSkeleton()->findSlot("disc");
    ASSERT_NE(square, nullptr);
    // Guards against reading leftovers of the 1200 floats as part of a shorter outline.
    EXPECT_TRUE(big->slotContainsPoint(square, {0.f, 0.f}));
}

// The box comes back in the space of the node's parent, whereas slotContainsPoint takes points in
// skeleton space, so the two cannot be compared without converting.
TEST_F(VELDO_SkeletonNodeSlotTest, SlotBoundingBoxScalesByTheNodeAndMovesByItsPosition) {
    m_node->setScale(2.f, 3.f);
    m_node->setPosition(100.f, 50.f);
    struct Row {
        const char* slot;
        Rect expected;
    };
    // The hull slot spans 20 to 40 both ways: x starts at 100 + 2 × 20 = 140, y at 50 + 3 × 20 =
    // 110, and the size is 40 by 60. The hollow slot has no extent but its box still moves to the
    // node's position, while clip, marker and empty give a zero rectangle with no offset.
    const std::vector<Row> rows = {
        {"square", {100.f, 50.f, 20.f, 30.f}},
        {"hull", {140.f, 110.f, 40.f, 60.f}},   // every vertex of a mesh counts, not only its hull
        {"star", {100.f + 2.f * 52.447f, 50.f + 3.f * 59.549f, 2.f * 95.106f, 3.f * 90.451f}},
        {"hollow", {100.f, 50.f, 0.f, 0.f}},
        {"clip", {0.f, 0.f, 0.f, 0.f}},
        {"marker", {0.f, 0.f, 0.f, 0.f}},
        {"empty", {0.f, 0.f, 0.f, 0.f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        const Rect box = m_node->slotBoundingBox(slot(row.slot));
        EXPECT_NEAR(box.origin.x, row.expected.origin.x, 0.01f);
        EXPECT_NEAR(box.origin.y, row.expected.origin.y, 0.01f);
        EXPECT_NEAR(box.size.width, row.expected.size.width, 0.01f);
        EXPECT_NEAR(box.size.height, row.expected.size.height, 0.01f);
    }
    EXPECT_EQ(m_node->slotBoundingBox(nullptr), Rect::ZERO);
}

// ---- life cycle ----

TEST_F(VELDO_SkeletonNodeTest, OneListenerRegistrationAcrossReentries) {
    EXPECT_EQ(touchListeners(), 2u);
    // Three rounds, because a node that registered anew on every entry without letting go of the
    // old listener would make the count climb past 2.
    for (int i = 0; i < 3; ++i) {
        m_top->retain();
        m_top->removeFromParentAndCleanup(false);
        EXPECT_EQ(touchListeners(), 1u);   // paused while off the scene
        m_scene->addChild(m_top);
        m_top->release();
        EXPECT_EQ(touchListeners(), 2u);
    }
    m_top->setNotPassThrough(true);
    reenter(m_top);
    tap(kOnPartX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));
}

TEST_F(VELDO_SkeletonNodeTest, NodeThatLeavesWhileHoldingATouchTakesTouchesAgainWhenBack) {
    m_top->setNotPassThrough(true);
    reenter(m_top);
    press(kOnPartX, kCy);
    ASSERT_EQ(m_top->getCurrTouchId(), 0);
    m_top->retain();
    m_top->removeFromParentAndCleanup(false);
    // Leaving the scene has to clear the held id. If it stayed at 0, the node would treat a later
    // press as a second finger and refuse it.
    EXPECT_EQ(m_top->getCurrTouchId(), -1);
    EXPECT_FALSE(m_top->getIsPressed());
    EXPECT_EQ(m_top->getLastTouch(), nullptr);
    m_scene->addChild(m_top);
    m_top->release();
    m_log.clear();
    release(kOnPartX, kCy);   // the dropped touch ends without a word
    EXPECT_TRUE(m_log.empty());
    tap(kOnPartX, kCy);
    EXPECT_EQ(m_log, (EventLog{"top pressed", "top pressedHook", "top released", "top releasedHook"}));
}

TEST_F(VELDO_SkeletonNodeTest, NoTouchNodeNeverRegisters) {
    // The third argument turns touches off: the listener object still exists and can be asked, but
    // entering the scene does not register it, so the count stays at the fixture's two.
    VELDO_SkeletonNode* quiet = VELDO_SkeletonNode::createWithBinary("test_gap.skel", "test_gap.atlas", true);
    ASSERT_NE(quiet, nullptr);
    m_scene->addChild(quiet);
    EXPECT_FALSE(quiet->getTouchListener()->isRegistered());
    EXPECT_EQ(touchListeners(), 2u);
}

TEST_F(VELDO_SkeletonNodeTest, RemovesItselfOneSecondAfterAsked) {
    // The removal drops the scene's reference, so this one keeps the node alive for the last
    // check.
    engine::RefPtr<LoggingSkeletonNode> keep(m_top);
    m_top->removeSkeletonFromParentWithDelay();
    // The checks at 0.95 s and 1.05 s bracket the one-second delay, with 0.05 s of margin on
    // either side.
    advance(0.95f);
    EXPECT_EQ(m_top->getParent(), m_scene);
    advance(0.1f);
    EXPECT_EQ(m_top->getParent(), nullptr);
}

} // namespace
