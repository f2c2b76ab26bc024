#pragma once

// A tiny toy on the toy state machine, built the way the real toys are: a touchable skeleton
// (test_animated) whose head sends an input, one-shot animations whose end sends 0, and a frame
// countdown. Every state logs its calls and counts itself alive.

#include "ToyState.h"
#include "ToyStateHandle.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Ref.h"
#include "SkeletonAnimation.h"
#include "TrackEntry.h"

#include <string>
#include <vector>

namespace test {

class TestToy;

class TestState : public ToyState<TestToy> {
public:
    TestState() { ++s_alive; }
    ~TestState() override { --s_alive; }
    TestState* handleInput(TestToy& toy, int input) override = 0;

    static inline int s_alive = 0;   // states not yet freed
    bool m_busy = false;
};

class TestToy : public VELDO_SkeletonNode {
public:
    enum TestInput { kFinished = 0, kTouch = 1, kTimeout = 2 };
    static constexpr float kIdleFrames = 400.f;

    static TestToy* create() {
        auto* toy = new TestToy();
        if (!toy->initWithBinary("test_animated.skel", "test_animated.atlas")) {
            delete toy;
            return nullptr;
        }
        toy->autorelease();
        return toy;
    }

    virtual void handleInput(int input) {
        m_log.push_back("input " + std::to_string(input));
        m_fsm.handleInput(*this, input);
    }
    [[nodiscard]] virtual TestState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual TestState* getOldState() const { return m_fsm.getOldState(); }
    void startFSM();
    void update(float dt) override { m_fsm.updateState(dt, *this); }
    void eventPressedInternal(engine::Touch* touch) override {
        if (slotContainsPoint(getSkeleton()->findSlot("touch_head"), convertTouchToNodeSpace(touch))) {
            handleInput(kTouch);
        }
    }

    std::vector<std::string> m_log;
    bool m_wakeAtOnce = false;   // the sleep state sends a touch from its own enter
    bool m_sleepAfterMove = false;   // the end of "move" leads to sleep instead of idle

private:
    ToyStateMachine<TestToy, TestState> m_fsm;
};

/// Counts down `m_framesLeft`; at or below 0 it sends the timeout every frame until replaced.
class TestIdleState : public TestState {
public:
    explicit TestIdleState(float frames) : m_framesLeft(frames) {}
    TestState* handleInput(TestToy& toy, int input) override;
    void updateState(float, TestToy& toy) override {
        m_framesLeft -= 1.f;
        if (m_framesLeft <= 0.f) {
            toy.handleInput(TestToy::kTimeout);
            // Still this state's own field, even when the input replaced it twice over.
            toy.m_log.push_back("idle after timeout " + std::to_string(m_framesLeft));
        }
    }
    void enter(TestToy& toy) override { toy.m_log.push_back("IdleState enter"); }
    void exit(TestToy& toy) override { toy.m_log.push_back("IdleState exit"); }
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }
    float m_framesLeft;
};

/// Plays "move" once; its end sends 0 and then clears this state's busy flag.
class TestMoveState : public TestState {
public:
    TestState* handleInput(TestToy& toy, int input) override;
    void updateState(float, TestToy&) override {}
    void enter(TestToy& toy) override {
        toy.m_log.push_back("MoveState enter");
        spine::TrackEntry* entry = toy.getSkeleton()->setAnimation(0, "move", false);
        if (!entry) return;
        m_busy = true;
        // The flag is cleared after the toy has moved on, so only while this state still exists.
        ToyStateHandle<TestState> self(this);
        TestToy* owner = &toy;   // the skeleton, and this callback, belong to the toy
        toy.getSkeleton()->setTrackCompleteListener(entry, [self, owner](spine::TrackEntry&) {
            owner->handleInput(TestToy::kFinished);
            if (TestState* state = self.get()) state->m_busy = false;
        });
    }
    void exit(TestToy& toy) override { toy.m_log.push_back("MoveState exit"); }
    [[nodiscard]] std::string getKeyword() const override { return "MoveState"; }
};

class TestSleepState : public TestState {
public:
    TestState* handleInput(TestToy& toy, int input) override;
    void updateState(float, TestToy&) override {}
    void enter(TestToy& toy) override {
        toy.m_log.push_back("SleepState enter");
        if (toy.m_wakeAtOnce) toy.handleInput(TestToy::kTouch);
    }
    void exit(TestToy& toy) override { toy.m_log.push_back("SleepState exit"); }
    [[nodiscard]] std::string getKeyword() const override { return "SleepState"; }
};

inline TestState* TestIdleState::handleInput(TestToy&, int input) {
    if (input == TestToy::kTouch) return new TestMoveState();
    if (input == TestToy::kTimeout) return new TestSleepState();
    return nullptr;
}

inline TestState* TestMoveState::handleInput(TestToy& toy, int input) {
    if (input == TestToy::kFinished && toy.m_sleepAfterMove) return new TestSleepState();
    if (input == TestToy::kFinished) return new TestIdleState(TestToy::kIdleFrames);
    return nullptr;   // touches while moving are dropped
}

inline TestState* TestSleepState::handleInput(TestToy&, int input) {
    if (input == TestToy::kTouch) return new TestIdleState(TestToy::kIdleFrames);
    return nullptr;
}

inline void TestToy::startFSM() { (void)m_fsm.start(*this, new TestIdleState(kIdleFrames)); }

} // namespace test
