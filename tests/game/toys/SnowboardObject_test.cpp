#include "SnowboardObject.h"

#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "Bone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Placeholder timings (assets/skeletons/snowboard.json), at time scale 1: an obstacle takes 2 s from
// the top of its lane past Jim and reaches him (the lane bone down to the body bone) at 1.25 s, inside
// his outline until 1.4 s; a lane change 0.45 s (0.3 s at its own 1.5), a jump 0.8 s, a crash 1 s
// (with its "jim_crash" sound at 0.1 s), a tree crush 0.5 s.
constexpr float kReachSeconds = 1.25f;

class SnowboardObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = SnowboardObject::create();
        ASSERT_NE(m_toy, nullptr);
        // The toy table's row: (0.5 W, 0.4 H), factors 0.65 and 0.7.
        m_page->placeToy(m_toy, 0.5f, 0.4f, 0.65f, 0.7f);
        step();
        m_toy->setEnabled(true);
    }

    /// A tap `units` to the side of Jim's body (skeleton units; negative: left).
    void tapBeside(float units) {
        const spine::Bone* body = m_toy->getSkeleton()->findBone("body");
        const engine::Vec2 point = m_toy->convertToWorldSpace(engine::Vec2{body->getWorldX() + units, 0.f});
        tap(point.x, point.y);
    }
    void tapJump() {
        const engine::Vec2 point = test::slotCentre(m_toy, "touch_jump");
        tap(point.x, point.y);
    }
    /// A fresh pattern drawn at `difficulty` from the scripted draws.
    void drawPattern(SnowboardObject::Difficulty difficulty, std::initializer_list<int> draws) {
        m_toy->setDifficulty(difficulty);
        m_toy->resetObstacles();
        scriptRand(draws);
        m_toy->createObstacles(0.f);
    }
    [[nodiscard]] std::vector<int> kinds() const {
        return {m_toy->getObstacleKind(0), m_toy->getObstacleKind(1), m_toy->getObstacleKind(2)};
    }
    [[nodiscard]] std::string track(int index) const { return test::playing(m_toy->getSkeleton(), index); }

    SnowboardObject* m_toy = nullptr;
};

TEST_F(SnowboardObjectTest, DifficultySetsTheSpeedOfTheWholeScene) {
    EXPECT_EQ(m_toy->getDifficulty(), 2);
    EXPECT_FLOAT_EQ(m_toy->getSkeleton()->getTimeScale(), 1.0f);
    EXPECT_EQ(track(SnowboardObject::kSnowTrack), "loop_neve");
    EXPECT_EQ(track(SnowboardObject::kJimTrack), "jim_breath");
    const float scales[] = {0.85f, 0.9f, 1.0f, 1.0f, 1.05f, 1.1f, 1.15f, 1.15f};
    for (int difficulty = 0; difficulty < 8; ++difficulty) {
        m_toy->setDifficulty(difficulty);
        EXPECT_FLOAT_EQ(m_toy->getSkeleton()->getTimeScale(), scales[difficulty]) << difficulty;
    }
    m_toy->setDifficulty(6);
    m_toy->increaseDifficulty();
    EXPECT_EQ(m_toy->getDifficulty(), 6);
    m_toy->setDifficulty(0);
    m_toy->decreaseDifficulty();
    EXPECT_EQ(m_toy->getDifficulty(), 0);
    m_toy->setDifficulty(4);
    m_toy->decreaseDifficulty();
    EXPECT_EQ(m_toy->getDifficulty(), 3);
}

TEST_F(SnowboardObjectTest, TapsBesideJimMoveHimOneLaneUpToTheEdgesOfTheSlope) {
    (void)test::takePlayedSounds();
    tapBeside(200.f);
    EXPECT_EQ(m_toy->getLane(), SnowboardObject::Right);
    EXPECT_EQ(track(SnowboardObject::kLaneTrack), "jim_virata centro->destra");
    EXPECT_FLOAT_EQ(m_toy->getSkeleton()->getCurrent(SnowboardObject::kLaneTrack)->getTimeScale(), 1.5f);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"snowboard_jim_move_1.mp3"});
    tapBeside(-200.f);   // during the change: ignored
    EXPECT_EQ(m_toy->getLane(), SnowboardObject::Right);
    advance(0.35f);
    EXPECT_FALSE(m_toy->isChangingLane());
    tapBeside(200.f);   // the rightmost lane already
    EXPECT_EQ(m_toy->getLane(), SnowboardObject::Right);
    EXPECT_TRUE(test::takePlayedSounds().empty());
    struct Move {
        float side;
        int lane;
        const char* animation;
    };
    const Move moves[] = {{-200.f, SnowboardObject::Centre, "jim_virata destra->centro"},
                          {-200.f, SnowboardObject::Left, "jim_virata centro->sinistra"},
                          {-200.f, SnowboardObject::Left, "jim_virata centro->sinistra"},
                          {200.f, SnowboardObject::Centre, "jim_virata sinistra->centro"}};
    for (const Move& m : moves) {
        tapBeside(m.side);
        EXPECT_EQ(m_toy->getLane(), m.lane);
        EXPECT_EQ(track(SnowboardObject::kLaneTrack), m.animation);
        advance(0.35f);
    }
    // A jump keeps him in his lane until it ends.
    tapJump();
    EXPECT_EQ(track(SnowboardObject::kJimTrack), "jim_jump");
    tapBeside(200.f);
    EXPECT_EQ(m_toy->getLane(), SnowboardObject::Centre);
}

TEST_F(SnowboardObjectTest, PatternsBringSinglesBelowDifficultyThreeAndPairsWithARockFromThreeOn) {
    auto u = [](double value) { return randForUnit(value); };
    struct Case {
        SnowboardObject::Difficulty difficulty;
        std::vector<int> draws;   // the pattern's rand(), then u (and v)
        std::vector<int> kinds;   // left, centre, right
    };
    using K = SnowboardObject::Kind;
    const Case cases[] = {
        {2, {0, u(0.9)}, {K::Rock, K::None, K::None}},
        {2, {1, u(0.1)}, {K::None, K::Tree, K::None}},
        {0, {5, u(0.9)}, {K::None, K::None, K::Rock}},   // 5 mod 3: the right lane
        {2, {4, u(0.5)}, {K::None, K::Tree, K::None}},   // 2u - 1 = 0 is no rock
        {3, {3, u(0.2)}, {K::Rock, K::Rock, K::None}},
        {3, {3, u(0.5), u(0.5)}, {K::Tree, K::Rock, K::None}},
        {3, {3, u(0.5), u(0.6)}, {K::Rock, K::Tree, K::None}},   // 0.566 for this pair
        {4, {4, u(0.5), u(0.6)}, {K::Tree, K::None, K::Rock}},   // 0.66 for the others
        {6, {5, u(0.5), u(0.7)}, {K::None, K::Rock, K::Tree}},
        {5, {11, u(0.33), u(0.1)}, {K::None, K::Rock, K::Rock}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << ", pattern draw " << c.draws[0]);
        m_toy->setDifficulty(c.difficulty);
        m_toy->resetObstacles();
        for (int draw : c.draws) scriptRand({draw});
        m_toy->createObstacles(0.f);
        EXPECT_EQ(kinds(), c.kinds);
        for (int lane = 0; lane < 3; ++lane) {
            const char* names[] = {"sx", "centro", "dx"};
            if (c.kinds[lane] == K::None) continue;
            EXPECT_EQ(track(SnowboardObject::kObstacleTrackLeft + lane),
                      std::string("object_") + names[lane] + (c.kinds[lane] == K::Tree ? "_tree" : "_rock"));
        }
        EXPECT_EQ(randLeft(), (c.draws.size() == 3 && c.draws[1] == u(0.33)) ? 1u : 0u);
        while (randLeft() > 0) (void)engine::Random::rand();   // the unused v
    }
}

TEST_F(SnowboardObjectTest, ObstaclesComeEveryTwoAndAHalfSecondsOnlyWhenEveryLaneIsClear) {
    m_toy->startObstacles();
    m_randAfterScript = 1;   // pattern 1: the centre lane; 2u - 1 < 0: a tree
    m_toy->jimGoLeft();      // out of its way
    advance(2.45f);
    EXPECT_EQ(kinds(), (std::vector<int>{-1, -1, -1}));
    advance(0.1f);
    EXPECT_EQ(kinds(), (std::vector<int>{-1, SnowboardObject::Tree, -1}));
    // Slowed down, the tree is still on its way at the next step, which is skipped.
    m_toy->getSkeleton()->getCurrent(SnowboardObject::kObstacleTrackLeft + 1)->setTimeScale(0.5f);
    advance(2.5f);
    EXPECT_EQ(m_toy->getPassedCount(), 0);
    advance(1.5f);   // gone past
    EXPECT_EQ(kinds(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(m_toy->getPassedCount(), 1);
    advance(1.0f);   // the step at 7.5 s brings the next
    EXPECT_EQ(kinds(), (std::vector<int>{-1, SnowboardObject::Tree, -1}));
}

TEST_F(SnowboardObjectTest, TwoPassedObstaclesRaiseTheDifficultyOnTheNextFrameAndACrashLowersIt) {
    m_toy->jimGoLeft();
    advance(0.4f);
    drawPattern(3, {4, randForUnit(0.1)});   // rocks left and right; Jim jumps the left one
    advance(1.0f);
    tapJump();
    advance(1.1f);
    EXPECT_EQ(m_toy->getPassedCount(), 0) << "the difficulty step took the count";
    EXPECT_EQ(m_toy->getDifficulty(), 4);
    EXPECT_FALSE(m_toy->isCrashing());

    drawPattern(4, {1, randForUnit(0.9)});   // a rock in the centre: Jim moves into it
    advance(0.8f);
    m_toy->jimGoRight();
    advance(0.5f);
    ASSERT_TRUE(m_toy->isCrashing());
    EXPECT_EQ(m_toy->getDifficulty(), 3);
}

TEST_F(SnowboardObjectTest, JumpingClearsARockButNotATree) {
    struct Case {
        SnowboardObject::Kind kind;
        bool jump;
        bool crash;
    };
    const Case cases[] = {{SnowboardObject::Rock, false, true},
                          {SnowboardObject::Rock, true, false},
                          {SnowboardObject::Tree, true, true},
                          {SnowboardObject::Tree, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.jump ? ", jumping" : ""));
        auto* board = SnowboardObject::create();
        m_page->placeToy(board, 0.5f, 0.4f, 0.65f, 0.7f);
        m_toy->removeFromParent();
        m_toy = board;
        step();
        board->setEnabled(true);
        // The centre lane, where Jim rides: pattern 1; u above or below 0.5 picks the kind.
        drawPattern(2, {1, randForUnit(c.kind == SnowboardObject::Rock ? 0.9 : 0.1)});
        advance(kReachSeconds - 0.3f);
        if (c.jump) tapJump();
        advance(0.5f);
        EXPECT_EQ(board->isCrashing(), c.crash);
        EXPECT_EQ(board->getDifficulty(), c.crash ? 1 : 2);
    }
}

TEST_F(SnowboardObjectTest, RockCrashClearsEveryObstacleAtOnceTreeCrashWhenItsCrushEnds) {
    (void)test::takePlayedSounds();
    drawPattern(3, {5, randForUnit(0.2)});   // centre and right rocks
    scriptRand({0, 2, 4});   // u = 0 ≤ 0.2: the hit sound too, variant 3; crash variant 5
    advance(kReachSeconds + 0.05f);
    ASSERT_TRUE(m_toy->isCrashing());
    EXPECT_EQ(kinds(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(track(SnowboardObject::kJimTrack), "jim_crush");
    const std::vector<std::string> crashSounds = test::takePlayedSounds();
    EXPECT_EQ(crashSounds, (std::vector<std::string>{"pirates_hit_3.mp3", "snowboard_crash_5.mp3"}));
    scriptRand({1});   // the art's "jim_crash": moan variant 2
    advance(0.1f);
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"snowboard_hit_moan_2.mp3"});
    advance(1.0f);
    EXPECT_FALSE(m_toy->isCrashing());
    EXPECT_EQ(m_toy->getPassedCount(), 0) << "the emptied rocks never pass";

    drawPattern(2, {1, randForUnit(0.1)});   // a centre tree
    scriptRand({randForUnit(0.5)});          // no hit sound this time
    advance(kReachSeconds + 0.05f);
    ASSERT_TRUE(m_toy->isCrashing());
    EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"snowboard_crash_1.mp3"});
    EXPECT_EQ(track(SnowboardObject::kCrushTrackLeft + 1), "object_centro_tree_crush");
    EXPECT_EQ(m_toy->getObstacleKind(1), SnowboardObject::Tree);
    advance(0.4f);
    EXPECT_EQ(m_toy->getObstacleKind(1), SnowboardObject::Tree);
    advance(0.2f);   // the crush has ended
    EXPECT_EQ(kinds(), (std::vector<int>{-1, -1, -1}));
}

TEST_F(SnowboardObjectTest, ChangingLaneCountsForCollisionsAsSoonAsItStarts) {
    drawPattern(2, {1, randForUnit(0.9)});   // a centre rock
    advance(kReachSeconds - 0.05f);
    tapBeside(200.f);   // Jim's body is still in the centre lane when the rock arrives
    advance(0.3f);
    EXPECT_FALSE(m_toy->isCrashing());
}

TEST_F(SnowboardObjectTest, DisabledToyIgnoresTouchesCollisionsAndItsArtsSounds) {
    m_toy->setEnabled(false);
    tapBeside(200.f);
    EXPECT_EQ(m_toy->getLane(), SnowboardObject::Centre);
    drawPattern(2, {1, randForUnit(0.9)});
    advance(kReachSeconds + 0.1f);
    EXPECT_FALSE(m_toy->isCrashing());
}

} // namespace
