/*
 * Drives a jigsaw-like puzzle drawn from a skeleton with simulated touches, and checks where its
 * pieces end up, how the slots are ordered, which sounds play and when the puzzle counts as
 * solved. A small subclass loads the test skeleton, registers its pieces and fixed slots and sets
 * a known snap distance. The fixture puts that node in an empty scene, sets it up, lets the
 * scatter run out and clears the recorded sounds, so that each test starts from the scattered
 * layout. Tests then press, move and release in window coordinates and read the results back in
 * skeleton coordinates.
 */
#include "SkeletonPuzzleNode.h"

#include "HostFixture.h"
#include "LogCapture.h"

#include "AudioEngine.h"
#include "Scene.h"

#include "Bone.h"
#include "Skeleton.h"
#include "SkeletonAnimation.h"
#include "Slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// test_puzzle: pieces "wheel", "roof" and "sticker" (the sticker with a second slot, its shine),
// fixed "shadow" (hidden) and "body", and "decor" (half transparent), which is neither.
class TestPuzzle : public SkeletonPuzzleNode {
public:
    // The order of the pieces matters: it sets the drawing order and which piece a touch reaches
    // where two overlap. A failed load deletes the node and returns null. On success the node is
    // autoreleased, so a caller must add it to a parent or retain it to keep it.
    static TestPuzzle* create(const std::vector<std::string>& pieces = {"wheel", "roof", "sticker"}) {
        auto* node = new TestPuzzle();
        if (!node->initWithBinary("test_puzzle.skel", "test_puzzle.atlas")) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        // The result is dropped on purpose, so that a test can pass a name the skeleton does not
        // have and still get a node.
        for (const std::string& piece : pieces) (void)node->addPiece(piece, piece);
        (void)node->addFixedSlot("shadow");
        (void)node->addFixedSlot("body");
        // The offsets in the tests are chosen around this 10, for example 9.9 snaps and 10 does
        // not.
        node->m_snapDistance = 10.f;
        return node;
    }
    void setSnapDistance(float distance) { m_snapDistance = distance; }
};

// The node sits at the window's centre, so a skeleton point (x, y) is at (640 + x, 360 + y).
constexpr Vec2 kOrigin{640.f, 360.f};
// Where the pieces are once assembled and once scattered, in skeleton space.
constexpr Vec2 kWheelPlace{100.f, -60.f};
constexpr Vec2 kRoofPlace{-80.f, 80.f};
constexpr Vec2 kStickerPlace{0.f, 10.f};
constexpr Vec2 kWheelScattered{400.f, -160.f};
constexpr Vec2 kRoofScattered{-380.f, 180.f};
constexpr Vec2 kStickerScattered{250.f, 160.f};

// Turns a skeleton point into the window point to touch: the wheel's place (100, -60) becomes
// (740, 300). It holds only while the node stands at kOrigin without scale or rotation.
[[nodiscard]] Vec2 screen(Vec2 p) { return kOrigin + p; }

class SkeletonPuzzleNodeTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        m_scene = runEmptyScene();
    }

    /// A fresh puzzle at the centre, set up and scattered (the scatter lasts half a second).
    TestPuzzle* makePuzzle(bool setUp = true) {
        // Tests call this in a loop, so the previous puzzle has to leave the scene first;
        // otherwise it would stay there beside the new one. The member is a bare pointer and gets
        // its new value right after.
        if (m_puzzle) m_puzzle->removeFromParent();
        m_puzzle = TestPuzzle::create();
        EXPECT_NE(m_puzzle, nullptr);
        if (!m_puzzle) return nullptr;
        m_puzzle->setPosition(kOrigin.x, kOrigin.y);
        m_scene->addChild(m_puzzle);
        step();
        if (setUp) {
            // Runs the scatter to its end, so that the pieces rest at the kScattered points when
            // the test begins. Forty frames leave some margin.
            m_puzzle->setupPuzzle();
            step(40);
        }
        // Sounds are counted from here on, so the expected counts cover only what the test itself
        // does.
        engine::AudioEngine::shared().clearPlayRecords();
        return m_puzzle;
    }

    [[nodiscard]] spine::Bone* bone(const std::string& name) const {
        return m_puzzle->getSkeleton()->findBone(name);
    }
    // Reads the bone's own x and y, which do not include the node's position, so they compare
    // directly with the kPlace and kScattered constants. The bone must exist, since the pointer is
    // used unchecked.
    [[nodiscard]] Vec2 at(const std::string& name) const {
        const spine::Bone* b = bone(name);
        return {b->getX(), b->getY()};
    }
    [[nodiscard]] std::vector<std::string> drawOrder() const {
        std::vector<std::string> names;
        // The draw order runs from back to front: the first name is painted first and the last one
        // lies on top, which is why tests look at back() for the topmost slot.
        for (const spine::Slot* slot : m_puzzle->getSkeleton()->getSkeleton()->getDrawOrder()) {
            names.push_back(slot->getData().name);
        }
        return names;
    }
    [[nodiscard]] static int played(const std::string& file) {
        const auto& records = engine::AudioEngine::shared().getPlayRecords();
        return static_cast<int>(
            std::count_if(records.begin(), records.end(), [&](const auto& r) { return r.file == file; }));
    }
    // These three overloads hide the fixture's versions that take separate coordinates, so the
    // calls inside them must be qualified.
    void press(Vec2 p, int id = 0) { test::HostFixture::press(p.x, p.y, id); }
    void move(Vec2 p, int id = 0) { test::HostFixture::move(p.x, p.y, id); }
    void release(Vec2 p, int id = 0) { test::HostFixture::release(p.x, p.y, id); }
    /// Picks the piece under `from` and moves the finger to `to` in one move, without lifting it.
    void drag(Vec2 from, Vec2 to, int id = 0) {
        press(from, id);
        move(to, id);
    }

    engine::Scene* m_scene = nullptr;
    // Null until makePuzzle runs; bone, at and drawOrder need it to be set.
    TestPuzzle* m_puzzle = nullptr;
};

TEST_F(SkeletonPuzzleNodeTest, SetupScattersThePiecesAndPutsFixedSlotsUnderEverything) {
    makePuzzle(false);
    EXPECT_TRUE(m_puzzle->getIsComplete());   // never set up
    m_puzzle->setupPuzzle();
    // Checked before any frame is stepped: setup itself ends the complete state, not the end of
    // the scatter.
    EXPECT_FALSE(m_puzzle->getIsComplete());
    step(40);
    EXPECT_EQ(at("wheel"), kWheelScattered);
    EXPECT_EQ(at("roof"), kRoofScattered);
    EXPECT_EQ(at("sticker"), kStickerScattered);
    EXPECT_EQ(m_puzzle->getSkeleton()->getCurrent(0), nullptr) << "the scatter's end clears its track";
    EXPECT_EQ(drawOrder(),
              (std::vector<std::string>{"shadow", "body", "wheel", "roof", "sticker", "sticker_shine", "decor"}));
    // Three pieces give four slots, because the sticker brings its shine along.
    EXPECT_EQ(m_puzzle->getPieceSlots().size(), 4u);
    const spine::Skeleton& skeleton = *m_puzzle->getSkeleton()->getSkeleton();
    EXPECT_EQ(skeleton.findSlot("shadow")->getColor().a, 0.f) << "a fixed slot keeps its alpha";
    // The slot that is neither piece nor fixed starts half transparent and is fully opaque after
    // setup.
    EXPECT_EQ(skeleton.findSlot("decor")->getColor().a, 1.f);
}

// Each axis is cut toward zero and must then be strictly below 10: 9.9 becomes 9 and snaps, 10
// stays 10 and does not. In (9, -11) the x passes but the y fails, so one good axis is not enough.
TEST_F(SkeletonPuzzleNodeTest, SnapsOnlyWithinTheDistanceOnBothAxesAfterTruncation) {
    struct Case {
        Vec2 offset;   // from the wheel's place, where the finger leaves it
        bool snaps;
    };
    const Case cases[] = {
        {{9.9f, 9.9f}, true},   {{10.f, 0.f}, false},  {{-9.5f, 0.f}, true},  {{-10.f, 0.f}, false},
        {{0.f, -9.99f}, true},  {{0.f, 10.5f}, false}, {{9.f, -11.f}, false}, {{0.f, 0.f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
        makePuzzle();
        const Vec2 finger = screen(kWheelPlace + c.offset);
        drag(screen(kWheelScattered), finger);
        EXPECT_EQ(played(SkeletonPuzzleNode::kPickSound), 1);
        EXPECT_EQ(m_puzzle->isPlaced(bone("wheel")), c.snaps);
        if (c.snaps) {
            EXPECT_EQ(at("wheel"), kWheelPlace);
            EXPECT_EQ(m_puzzle->getCurrentBone(), nullptr) << "the snap ends the drag";
            EXPECT_EQ(played(SkeletonPuzzleNode::kAttachSound), 1);
            // The same finger goes on moving: nothing moves any more.
            move(finger + Vec2(60.f, 40.f));
            EXPECT_EQ(at("wheel"), kWheelPlace);
        } else {
            // A tolerance is needed here because the offset passes through window coordinates and
            // back, which rounds the floats. A snapped piece is compared exactly instead.
            EXPECT_NEAR(at("wheel").x, kWheelPlace.x + c.offset.x, 1e-3f);
            EXPECT_NEAR(at("wheel").y, kWheelPlace.y + c.offset.y, 1e-3f);
            EXPECT_EQ(m_puzzle->getCurrentBone(), bone("wheel"));
            EXPECT_EQ(played(SkeletonPuzzleNode::kAttachSound), 0);
        }
        release(finger + Vec2(60.f, 40.f));
        EXPECT_EQ(m_puzzle->getCurrentBone(), nullptr);
        // The lift plays the drop sound once in both cases, even when the snap has already ended
        // the drag.
        EXPECT_EQ(played(SkeletonPuzzleNode::kDropSound), 1);
        EXPECT_FALSE(m_puzzle->getIsComplete());
    }
}

// A snap distance that is not whole (the car's 86.0235): the offset is truncated before the comparison,
// so 86.5 counts as 86 and snaps, while 87 does not.
TEST_F(SkeletonPuzzleNodeTest, TruncationDecidesAgainstANonIntegerSnapDistance) {
    struct Case {
        float offset;
        bool snaps;
    };
    // The negative case shows that the cut goes toward zero: -86.9 becomes -86 and snaps, where
    // rounding down would give -87 and fail.
    for (const Case& c : {Case{86.5f, true}, Case{-86.9f, true}, Case{87.f, false}}) {
        SCOPED_TRACE(c.offset);
        makePuzzle()->setSnapDistance(86.0235f);
        drag(screen(kWheelScattered), screen(kWheelPlace + Vec2(c.offset, 0.f)));
        EXPECT_EQ(m_puzzle->isPlaced(bone("wheel")), c.snaps);
        release(screen(kWheelPlace));
    }
}

TEST_F(SkeletonPuzzleNodeTest, LetGoAwayFromItsPlaceAPieceStaysThereOnTopAndCanBePickedAgain) {
    makePuzzle();
    // This is (150, 120), far outside the snap distance from the sticker's place at (0, 10).
    const Vec2 away = kStickerScattered + Vec2(-100.f, -40.f);
    drag(screen(kStickerScattered), screen(away));
    // Both slots of the dragged piece are drawn above everything, in their order.
    EXPECT_EQ(drawOrder(),
              (std::vector<std::string>{"shadow", "body", "decor", "wheel", "roof", "sticker", "sticker_shine"}));
    release(screen(away));
    EXPECT_EQ(at("sticker"), away);
    EXPECT_FALSE(m_puzzle->isPlaced(bone("sticker")));
    EXPECT_EQ(drawOrder().back(), "sticker_shine");

    // Picking the roof lifts it above the sticker, while the other loose pieces keep their order
    // among themselves.
    drag(screen(kRoofScattered), screen(kRoofScattered + Vec2(0.f, -50.f)));
    EXPECT_EQ(drawOrder(),
              (std::vector<std::string>{"shadow", "body", "decor", "wheel", "sticker", "sticker_shine", "roof"}));
    release(screen(kRoofScattered + Vec2(0.f, -50.f)));

    drag(screen(away), screen(away + Vec2(20.f, 0.f)));
    EXPECT_EQ(m_puzzle->getCurrentBone(), bone("sticker"));
    EXPECT_EQ(at("sticker"), away + Vec2(20.f, 0.f));
    EXPECT_EQ(drawOrder().back(), "sticker_shine");
    release(screen(away + Vec2(20.f, 0.f)));
}

TEST_F(SkeletonPuzzleNodeTest, PlacedPieceCannotBeDraggedAndTheTouchGoesToALaterPieceBelowIt) {
    makePuzzle();
    drag(screen(kWheelScattered), screen(kWheelPlace));
    release(screen(kWheelPlace));
    ASSERT_TRUE(m_puzzle->isPlaced(bone("wheel")));
    // A placed piece returns to its base place in the drawing order.
    EXPECT_EQ(drawOrder(),
              (std::vector<std::string>{"shadow", "body", "wheel", "decor", "roof", "sticker", "sticker_shine"}));
    // Forgets the sounds of placing the wheel, so the zero below speaks only of the press on the
    // placed piece.
    engine::AudioEngine::shared().clearPlayRecords();

    drag(screen(kWheelPlace), screen(kWheelPlace + Vec2(80.f, 0.f)));
    EXPECT_EQ(at("wheel"), kWheelPlace);
    EXPECT_EQ(m_puzzle->getCurrentBone(), nullptr);
    EXPECT_EQ(played(SkeletonPuzzleNode::kPickSound), 0);
    release(screen(kWheelPlace + Vec2(80.f, 0.f)));

    // The roof, let go over the placed wheel, is picked there (it comes later in the pieces).
    drag(screen(kRoofScattered), screen(kWheelPlace));
    release(screen(kWheelPlace));
    drag(screen(kWheelPlace), screen(kWheelPlace + Vec2(0.f, 30.f)));
    EXPECT_EQ(m_puzzle->getCurrentBone(), bone("roof"));
    EXPECT_EQ(at("roof"), kWheelPlace + Vec2(0.f, 30.f));
    EXPECT_EQ(at("wheel"), kWheelPlace);
    release(screen(kWheelPlace + Vec2(0.f, 30.f)));
}

TEST_F(SkeletonPuzzleNodeTest, CompletesInTheFrameOfTheLastPlacementAndOnlyThen) {
    makePuzzle();
    // Places the pieces in the order they were added; the loop checks before each one that the
    // puzzle is still unsolved.
    const struct {
        Vec2 scattered, place;
    } pieces[] = {{kWheelScattered, kWheelPlace}, {kRoofScattered, kRoofPlace}, {kStickerScattered, kStickerPlace}};
    for (const auto& piece : pieces) {
        EXPECT_FALSE(m_puzzle->getIsComplete());
        drag(screen(piece.scattered), screen(piece.place));
        release(screen(piece.place));
    }
    EXPECT_TRUE(m_puzzle->getIsComplete());
    EXPECT_EQ(played(SkeletonPuzzleNode::kAttachSound), 3);
    // The whole skeleton is back in its setup pose.
    EXPECT_EQ(at("wheel"), kWheelPlace);
    EXPECT_EQ(at("roof"), kRoofPlace);
    EXPECT_EQ(at("sticker"), kStickerPlace);
    // The drop that follows the last placement draws in the puzzle's order again: fixed slots first,
    // a placed piece's touch slot in its base place, its other slots still in the top group.
    EXPECT_EQ(drawOrder(),
              (std::vector<std::string>{"shadow", "body", "wheel", "roof", "sticker", "decor", "sticker_shine"}));

    // Solved: touches are still claimed, but nothing is picked, moved or placed again.
    engine::AudioEngine::shared().clearPlayRecords();
    drag(screen(kRoofPlace), screen(kRoofPlace + Vec2(100.f, 0.f)));
    release(screen(kRoofPlace + Vec2(100.f, 0.f)));
    EXPECT_EQ(at("roof"), kRoofPlace);
    // Stricter than counting one file: not even the lift's drop sound may play once the puzzle is
    // solved.
    EXPECT_TRUE(engine::AudioEngine::shared().getPlayRecords().empty());
    EXPECT_TRUE(m_puzzle->getIsComplete());
}

TEST_F(SkeletonPuzzleNodeTest, LastSnapCompletesWithinTheMoveThatMakesIt) {
    makePuzzle();
    drag(screen(kWheelScattered), screen(kWheelPlace));
    release(screen(kWheelPlace));
    drag(screen(kRoofScattered), screen(kRoofPlace));
    release(screen(kRoofPlace));
    press(screen(kStickerScattered));
    EXPECT_FALSE(m_puzzle->getIsComplete());
    move(screen(kStickerPlace));
    // Read between the move and the release, so completion cannot come from lifting the finger.
    EXPECT_TRUE(m_puzzle->getIsComplete());
    release(screen(kStickerPlace));
}

TEST_F(SkeletonPuzzleNodeTest, SecondFingerClaimsAndMovesNothing) {
    makePuzzle();
    drag(screen(kWheelScattered), screen(kWheelScattered + Vec2(-50.f, 0.f)), 0);
    press(screen(kRoofScattered), 1);
    move(screen(kRoofScattered + Vec2(100.f, 0.f)), 1);
    EXPECT_EQ(at("roof"), kRoofScattered);
    EXPECT_EQ(at("wheel"), kWheelScattered + Vec2(-50.f, 0.f));
    release(screen(kRoofScattered + Vec2(100.f, 0.f)), 1);
    EXPECT_EQ(m_puzzle->getCurrentBone(), bone("wheel")) << "the other finger's lift drops nothing";
    move(screen(kWheelScattered + Vec2(-80.f, 0.f)), 0);
    EXPECT_EQ(at("wheel"), kWheelScattered + Vec2(-80.f, 0.f));
    release(screen(kWheelScattered + Vec2(-80.f, 0.f)), 0);
}

TEST_F(SkeletonPuzzleNodeTest, NeverSetUpReportsCompleteAndDragsNothing) {
    makePuzzle(false);
    drag(screen(kWheelPlace), screen(kWheelPlace + Vec2(50.f, 50.f)));
    release(screen(kWheelPlace + Vec2(50.f, 50.f)));
    EXPECT_TRUE(m_puzzle->getIsComplete());
    EXPECT_EQ(at("wheel"), kWheelPlace);
    EXPECT_TRUE(engine::AudioEngine::shared().getPlayRecords().empty());
}

TEST_F(SkeletonPuzzleNodeTest, CancelledDragLetsThePieceGoWhereItIs) {
    makePuzzle();
    drag(screen(kWheelScattered), screen(kWheelScattered + Vec2(-40.f, 0.f)));
    // The cancel point is far from the finger, and the wheel still stays at (360, -160): a cancel
    // drops the piece without moving it to that point.
    cancel(kOrigin.x, kOrigin.y);
    EXPECT_EQ(m_puzzle->getCurrentBone(), nullptr);
    EXPECT_EQ(at("wheel"), kWheelScattered + Vec2(-40.f, 0.f));
    EXPECT_EQ(played(SkeletonPuzzleNode::kDropSound), 1);
}

TEST_F(SkeletonPuzzleNodeTest, LeavingTheSceneMidDragLetsGoAndTheNodeClaimsAgainOnReturn) {
    makePuzzle();
    drag(screen(kWheelScattered), screen(kWheelScattered + Vec2(-40.f, 0.f)));
    // Removal gives up the scene's reference, so the test holds its own until the node has been
    // added again.
    m_puzzle->retain();
    m_puzzle->removeFromParentAndCleanup(false);
    step();
    EXPECT_EQ(m_puzzle->getCurrentBone(), nullptr);
    m_scene->addChild(m_puzzle);
    m_puzzle->release();
    release(screen(kWheelScattered + Vec2(-40.f, 0.f)));
    drag(screen(kRoofScattered), screen(kRoofScattered + Vec2(30.f, 0.f)));
    EXPECT_EQ(m_puzzle->getCurrentBone(), bone("roof"));
    EXPECT_EQ(at("roof"), kRoofScattered + Vec2(30.f, 0.f));
    release(screen(kRoofScattered + Vec2(30.f, 0.f)));
}

TEST_F(SkeletonPuzzleNodeTest, PieceSnappedWhileTheScatterPlaysStaysInPlace) {
    makePuzzle(false);
    m_puzzle->setupPuzzle();
    step();   // the scatter's first frame is applied
    drag(screen(kWheelScattered), screen(kWheelPlace));
    release(screen(kWheelPlace));
    ASSERT_TRUE(m_puzzle->isPlaced(bone("wheel")));
    // Plays the rest of the scatter, which would carry the wheel off again if a placed piece still
    // followed the animation; the roof does follow it to its end.
    step(40);
    EXPECT_EQ(at("wheel"), kWheelPlace);
    EXPECT_EQ(at("roof"), kRoofScattered);
}

TEST_F(SkeletonPuzzleNodeTest, MissingNamesAndFilesAreLoggedNotFatal) {
    // Must exist before the two create calls, whose warnings it counts.
    test::LogCapture log;
    EXPECT_EQ(SkeletonPuzzleNode::create("no_such_puzzle.skel", "test_puzzle.atlas"), nullptr);
    if (m_puzzle) m_puzzle->removeFromParent();
    m_puzzle = TestPuzzle::create({"wheel", "no_such_piece"});
    ASSERT_NE(m_puzzle, nullptr);
    EXPECT_GE(log.warnings(), 2);
    m_puzzle->setPosition(kOrigin.x, kOrigin.y);
    m_scene->addChild(m_puzzle);
    m_puzzle->setupPuzzle();
    step(40);
    drag(screen(kWheelScattered), screen(kWheelPlace));
    release(screen(kWheelPlace));
    EXPECT_TRUE(m_puzzle->getIsComplete()) << "the one piece found makes the puzzle";
}

} // namespace
