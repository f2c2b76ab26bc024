#include "ToyStateMachine.h"

#include "HostFixture.h"
#include "TestToy.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::TestState;
using test::TestToy;

// The toy's head, at the window's centre: the skeleton's head bone sits 100 units above its origin.
constexpr float kHeadX = 640.f;
constexpr float kHeadY = 460.f;

class ToyStateMachineTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        TestState::s_alive = 0;
        m_scene = runEmptyScene();
        m_toy = TestToy::create();
        ASSERT_NE(m_toy, nullptr);
        m_toy->setPosition(640.f, 360.f);
        m_scene->addChild(m_toy);
        step();   // enters the scene: touches and the per-frame update from now on
    }
    void TearDown() override {
        removeToy();
        EXPECT_EQ(TestState::s_alive, 0) << "a state outlived its toy";
        test::HostFixture::TearDown();
    }
    void removeToy() {
        if (!m_toy) return;
        m_toy->removeFromParent();
        m_toy = nullptr;
        step();   // drains the frame's autorelease pool
    }
    [[nodiscard]] std::string keyword() const {
        return m_toy->getState() ? m_toy->getState()->getKeyword() : "none";
    }
    /// The log since the last call.
    [[nodiscard]] std::vector<std::string> takeLog() {
        std::vector<std::string> log;
        log.swap(m_toy->m_log);
        return log;
    }

    engine::Scene* m_scene = nullptr;
    TestToy* m_toy = nullptr;
};

TEST_F(ToyStateMachineTest, IgnoresInputsAndFramesBeforeStart) {
    tap(kHeadX, kHeadY);
    m_toy->handleInput(TestToy::kTimeout);
    step(500);
    EXPECT_EQ(m_toy->getState(), nullptr);
    EXPECT_EQ(m_toy->getOldState(), nullptr);
    EXPECT_EQ(TestState::s_alive, 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"input 1", "input 2"}));
}

TEST_F(ToyStateMachineTest, TransitionExitsTheOldStateWhileCurrentThenEntersTheNew) {
    m_toy->startFSM();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"IdleState enter"});
    TestState* idle = m_toy->getState();
    EXPECT_EQ(m_toy->getOldState(), nullptr);

    tap(kHeadX, kHeadY);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"input 1", "IdleState exit", "MoveState enter"}));
    EXPECT_EQ(keyword(), "MoveState");
    EXPECT_EQ(m_toy->getOldState(), idle);

    // An input the state does not handle: no exit, no entry, the animation and busy flag go on.
    TestState* move = m_toy->getState();
    tap(kHeadX, kHeadY);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"input 1"});
    EXPECT_EQ(m_toy->getState(), move);
    EXPECT_TRUE(move->m_busy);
    EXPECT_NE(m_toy->getSkeleton()->getCurrent(0), nullptr);

    // The end of "move" (1 s) sends 0; its callback clears the busy flag of the state it belongs to.
    advance(1.1f);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"input 0", "MoveState exit", "IdleState enter"}));
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_EQ(m_toy->getOldState(), move);
    EXPECT_FALSE(move->m_busy);
    // Entered a second time, the idle state is a fresh object with a fresh countdown.
    EXPECT_NE(m_toy->getState(), idle);
}

TEST_F(ToyStateMachineTest, FrameCountdownCountsCallsWhateverTheFrameTime) {
    m_toy->startFSM();
    // 399 frames, most of them half a second long: still idle.
    host().stepWith(200, 1.f / 60.f);
    host().stepWith(199, 0.5f);
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_EQ(static_cast<test::TestIdleState*>(m_toy->getState())->m_framesLeft, 1.f);
    (void)takeLog();
    host().stepWith(1, 1.f / 60.f);
    EXPECT_EQ(keyword(), "SleepState");
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"input 2", "IdleState exit", "SleepState enter", "idle after timeout 0.000000"}));
}

TEST_F(ToyStateMachineTest, HoldsOneCurrentAndOnePreviousStateAndFreesTheRest) {
    m_toy->startFSM();
    EXPECT_EQ(TestState::s_alive, 1);
    step(400);   // idle -> sleep
    EXPECT_EQ(keyword(), "SleepState");
    EXPECT_EQ(TestState::s_alive, 2);
    EXPECT_EQ(m_toy->getState()->getReferenceCount(), 1u);
    EXPECT_EQ(m_toy->getOldState()->getReferenceCount(), 1u);
    m_toy->handleInput(TestToy::kTouch);   // sleep -> idle: the first idle is freed
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_EQ(m_toy->getOldState()->getKeyword(), "SleepState");
    EXPECT_EQ(TestState::s_alive, 2);
    // TearDown checks that destroying the toy frees both.
}

TEST_F(ToyStateMachineTest, StateReplacedTwiceFromItsOwnUpdateStillReadsItsFields) {
    // idle's timeout enters sleep, whose enter sends a touch at once: idle -> sleep -> idle inside
    // the first idle's updateState, which drops the machine's last reference to it.
    m_toy->m_wakeAtOnce = true;
    m_toy->startFSM();
    TestState* first = m_toy->getState();
    (void)takeLog();
    step(400);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"input 2", "IdleState exit", "SleepState enter", "input 1",
                                                   "SleepState exit", "IdleState enter", "idle after timeout 0.000000"}));
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_NE(m_toy->getState(), first);
    EXPECT_EQ(m_toy->getOldState()->getKeyword(), "SleepState");
    EXPECT_EQ(TestState::s_alive, 2);   // the first idle is gone once its update has returned
}

TEST_F(ToyStateMachineTest, CompletionCallbackLeavesAStateFreedByItsOwnInputAlone) {
    // The end of "move" goes to sleep, whose enter wakes at once: move -> sleep -> idle inside the
    // callback, which frees the move state before the callback would clear its busy flag.
    m_toy->m_sleepAfterMove = true;
    m_toy->m_wakeAtOnce = true;
    m_toy->startFSM();
    tap(kHeadX, kHeadY);
    ASSERT_EQ(keyword(), "MoveState");
    (void)takeLog();
    advance(1.1f);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"input 0", "MoveState exit", "SleepState enter", "input 1",
                                                   "SleepState exit", "IdleState enter"}));
    EXPECT_EQ(keyword(), "IdleState");
    EXPECT_EQ(TestState::s_alive, 2) << "the move state is freed although its animation entry stays";
    EXPECT_NE(m_toy->getSkeleton()->getCurrent(0), nullptr);
}

TEST_F(ToyStateMachineTest, SecondStartIsRefused) {
    m_toy->startFSM();
    TestState* first = m_toy->getState();
    m_toy->startFSM();
    EXPECT_EQ(m_toy->getState(), first);
    EXPECT_EQ(TestState::s_alive, 1);
}

TEST_F(ToyStateMachineTest, DestroyingTheToyMidAnimationFreesEveryState) {
    m_toy->startFSM();
    tap(kHeadX, kHeadY);
    ASSERT_EQ(keyword(), "MoveState");
    step(10);
    removeToy();
    EXPECT_EQ(TestState::s_alive, 0);
}

} // namespace
