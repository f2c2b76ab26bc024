#include "RobotObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"

#include "Bone.h"
#include "Skeleton.h"
#include "SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// The robot's row of the toy table: at (0.525 W, 0.65 H), scale factors 0.85 and 0.95.
constexpr float kX = 0.525f, kY = 0.65f, kA = 0.85f, kB = 0.95f;

class RobotObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_randAfterScript = randForUnit(0.99);   // idle countdowns of 594 frames unless a test scripts less
        m_robot = makeRobot();
        ASSERT_NE(m_robot, nullptr);
    }

    RobotObject* makeRobot() {
        if (m_robot) m_robot->removeFromParent();
        m_robot = RobotObject::create("robot.skel", "robot.atlas");
        if (!m_robot) return nullptr;
        m_page->placeToy(m_robot, kX, kY, kA, kB);
        step();
        return m_robot;
    }
    /// Started as once solved; returns when it idles after its first body reaction.
    void toIdle() {
        m_robot->setEnabled(true);
        m_robot->startFSM();
        until("IdleState", 1.2f);
        (void)test::takePlayedSounds();
    }
    void until(const std::string& state, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f) && keyword() != state; ++frame) step();
        ASSERT_EQ(keyword(), state);
    }
    void tapSlot(const std::string& slot) {
        const Vec2 at = test::slotCentre(m_robot, slot);
        tap(at.x, at.y);
    }
    [[nodiscard]] std::string keyword() const {
        return m_robot->getState() ? m_robot->getState()->getKeyword() : "none";
    }
    [[nodiscard]] std::string robotTrack() const {
        return test::playing(m_robot->getSkeleton(), m_robot->getRobotTrack());
    }
    [[nodiscard]] std::string targetTrack() const {
        return test::playing(m_robot->getSkeleton(), m_robot->getTargetTrack());
    }

    RobotObject* m_robot = nullptr;
};

struct Challenge {
    const char* name;
    const char* button;   // starts it from idle
    const char* prefix;   // of its states
    const char* colour;   // of its target
    float standSeconds;   // one loop of its waiting animation
    int loops;            // waiting loops before the time-out
};
constexpr Challenge kFly{"fly", "touch_btn_blue", "Fly", "blue", 1.0f, 1};
constexpr Challenge kPunch{"punch", "touch_btn_red", "Punch", "red", 0.5f, 3};
constexpr Challenge kShot{"shot", "touch_btn_yellow", "Shot", "yellow", 0.8f, 2};

TEST_F(RobotObjectTest, StartsWithItsFirstBodyReactionAndIgnoresTouchesBeforeThat) {
    m_robot->setEnabled(true);
    for (const char* slot : {"touch_btn_blue", "touch_target", "touch_robot"}) tapSlot(slot);
    EXPECT_EQ(keyword(), "none");
    m_robot->startFSM();
    EXPECT_EQ(keyword(), "Touch1State");
    EXPECT_EQ(robotTrack(), "robot_touch1");
    EXPECT_EQ(test::playing(m_robot->getSkeleton(), RobotObject::kIntroTrack), "animation");
    tapSlot("touch_btn_red");
    EXPECT_EQ(keyword(), "Touch1State");
    until("IdleState", 1.2f);
    EXPECT_EQ(robotTrack(), "robot_breath");
}

// Challenge × press once the robot waits → success (the kid reacts) or failure.
TEST_F(RobotObjectTest, ChallengeTableOfRightAndWrongPresses) {
    struct Case {
        Challenge challenge;
        const char* press;
        bool success;
    };
    const Case cases[] = {
        {kFly, "touch_btn_blue", true},     {kFly, "touch_target", true},       {kFly, "touch_btn_red", false},
        {kFly, "touch_btn_yellow", false},  {kPunch, "touch_btn_red", true},    {kPunch, "touch_target", true},
        {kPunch, "touch_btn_blue", false},  {kPunch, "touch_btn_yellow", false}, {kShot, "touch_btn_yellow", true},
        {kShot, "touch_target", true},      {kShot, "touch_btn_blue", false},   {kShot, "touch_btn_red", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.challenge.name << " " << c.press);
        ASSERT_NE(makeRobot(), nullptr);
        m_page->clearKidExpressions();
        toIdle();
        tapSlot(c.challenge.button);
        const std::string prefix = c.challenge.prefix;
        EXPECT_EQ(keyword(), prefix + "StartState");
        EXPECT_EQ(targetTrack(), std::string(c.challenge.colour) + "_arrive");
        // Presses during the start animation do nothing.
        tapSlot(c.press);
        tapSlot("touch_target");
        EXPECT_EQ(keyword(), prefix + "StartState");
        until(prefix + "StandState", 1.2f);
        EXPECT_EQ(robotTrack(), std::string(c.challenge.name) + "_stand");
        tapSlot(c.press);
        EXPECT_EQ(keyword(), prefix + (c.success ? "SuccessState" : "FailState"));
        EXPECT_EQ(m_page->getKidExpressions().size(), c.success ? 1u : 0u);
        EXPECT_EQ(targetTrack(), std::string(c.challenge.colour) + (c.success ? "_stop" : "_go away"));
        until("IdleState", 1.7f);
        if (c.success) {
            EXPECT_EQ(targetTrack(), "") << "the success clears the target";
        }
    }
}

TEST_F(RobotObjectTest, EachChallengeWaitsItsNumberOfLoopsThenFails) {
    for (const Challenge& c : {kFly, kPunch, kShot}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(makeRobot(), nullptr);
        toIdle();
        tapSlot(c.button);
        const std::string prefix = c.prefix;
        until(prefix + "StandState", 1.2f);
        const float wait = c.standSeconds * static_cast<float>(c.loops);
        advance(wait - 0.1f);
        EXPECT_EQ(keyword(), prefix + "StandState");
        advance(0.15f);
        EXPECT_EQ(keyword(), prefix + "FailState");
        tapSlot(c.button);   // too late
        EXPECT_EQ(keyword(), prefix + "FailState");
        EXPECT_TRUE(m_page->getKidExpressions().empty());
    }
}

// Left alone, the idle countdown (600 × u frames) runs out and rand() mod 3 picks the challenge.
TEST_F(RobotObjectTest, IdleCountdownStartsARandomChallenge) {
    struct Case {
        int rand;
        const char* state;
    };
    const Case cases[] = {{0, "FlyStartState"}, {4, "PunchStartState"}, {5, "ShotStartState"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_NE(makeRobot(), nullptr);
        m_robot->setEnabled(true);
        m_robot->startFSM();
        // The first reaction's sound variant, a countdown of 0 frames, then the challenge.
        scriptRand({0, 0, c.rand});
        for (int frame = 0; frame < 80 && keyword() == "Touch1State"; ++frame) step();
        // The idle state counts its first frame when it comes: it is over at once.
        EXPECT_EQ(keyword(), c.state);
        EXPECT_EQ(randLeft(), 0u);
    }
}

TEST_F(RobotObjectTest, TouchingTheBodyNeverChangesAnything) {
    toIdle();
    for (int draw : {0, randForUnit(0.75)}) {   // r = 2u − 1 at or below 0, and above it
        scriptRand({draw});
        tapSlot("touch_robot");
        EXPECT_EQ(keyword(), "IdleState");
        EXPECT_EQ(robotTrack(), "robot_breath");
    }
    tapSlot("touch_btn_red");
    until("PunchStandState", 1.2f);
    scriptRand({randForUnit(0.75)});
    tapSlot("touch_robot");
    EXPECT_EQ(keyword(), "PunchStandState");
}

// The art's "play_sound" strings that name a family play one of its variants, 1 + rand() mod n.
TEST_F(RobotObjectTest, ArtSoundFamiliesPlayARandomVariant) {
    toIdle();
    tapSlot("touch_btn_red");
    until("PunchStandState", 1.2f);
    (void)test::takePlayedSounds();
    tapSlot("touch_btn_red");   // the combo plays "robot_punch_%d.mp3" 0.1 s in
    scriptRand({11});
    advance(0.2f);
    const auto sounds = test::takePlayedSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "robot_punch_3.mp3"), sounds.end());
}

// The page's road: the twin solved by drags, then the playable robot reset, shown and started.
TEST_F(RobotObjectTest, SolvedByDragsThenThePlayableRobotStarts) {
    RobotObject* twin = RobotObject::create("robot_puzzle.skel", "robot.atlas");
    ASSERT_NE(twin, nullptr);
    m_robot->setVisible(false);
    m_page->placeToy(twin, kX, kY, kA, kB);
    twin->setupPuzzle();
    step(40);
    twin->setEnabled(true);
    m_robot->setEnabled(true);
    EXPECT_EQ(twin->getSkeleton()->getSkeleton()->getDrawOrder().at(0)->getData().name, "robot_png_spine/body1");
    const struct {
        const char* slot;
        const char* bone;
    } pieces[] = {{"touch_arm1", "arm1"}, {"touch_arm2", "arm2"}, {"touch_gamba1", "gamba1"},
                  {"touch_gamba2", "gamba2"}, {"touch_testa", "head"}};
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.slot);
        const spine::Bone* bone = twin->getSkeleton()->findBone(piece.bone);
        const spine::Bone* home = m_robot->getSkeleton()->findBone(piece.bone);
        const Vec2 from = test::slotCentre(twin, piece.slot);
        const Vec2 delta = Vec2(home->getX() - bone->getX(), home->getY() - bone->getY()) * twin->getScale();
        ASSERT_GT(std::abs(delta.x) + std::abs(delta.y), 100.f) << "scattered";
        press(from.x, from.y);
        move(from.x + delta.x, from.y + delta.y);
        release(from.x + delta.x, from.y + delta.y);
        EXPECT_TRUE(twin->isPlaced(bone));
    }
    ASSERT_TRUE(twin->getIsComplete());
    EXPECT_EQ(twin->getState(), nullptr);

    m_robot->setVisible(true);
    m_robot->getSkeleton()->setToSetupPose();
    twin->removeFromParent();
    m_robot->startFSM();
    EXPECT_EQ(keyword(), "Touch1State");
    until("IdleState", 1.2f);
    tapSlot("touch_btn_yellow");
    EXPECT_EQ(keyword(), "ShotStartState");
    until("ShotStandState", 1.2f);
    tapSlot("touch_target");
    EXPECT_EQ(keyword(), "ShotSuccessState");
    EXPECT_EQ(m_page->getKidExpressions(), std::vector<std::string>{"TODO"});
}

// Art without any of the robot's names: built, started; challenges without their art time out.
TEST_F(RobotObjectTest, PlaysOnArtThatLacksEveryNameItUses) {
    test::installBareToySkeleton(writablePath() + "/bare", "bare_robot");
    RobotObject* bare = RobotObject::create("bare_robot.skel", "bare_robot.atlas");
    ASSERT_NE(bare, nullptr);
    m_page->placeToy(bare, kX, kY, kA, kB);
    bare->setEnabled(true);
    bare->startFSM();
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState");
    bare->handleInput(RobotObject::Red);
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState") << "started, timed out and failed at once";
    EXPECT_TRUE(m_page->getKidExpressions().empty());
    tap(640.f, 400.f);
    m_randAfterScript = 0;   // idle countdowns of 0 frames: a challenge every frame
    advance(2.f);
    EXPECT_EQ(bare->getState()->getKeyword(), "IdleState");
}

} // namespace
