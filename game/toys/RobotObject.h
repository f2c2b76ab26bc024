#pragma once

#include "SkeletonPuzzleNode.h"
#include "ToyState.h"
#include "ToyStateMachine.h"

#include "Types.h"

#include <string>

namespace engine {
class Touch;
} // namespace engine

namespace spine {
class Slot;
} // namespace spine

class RobotObject;

/// The robot's state base; no state has per-frame work but the idle one, and none acts on leaving.
class RobotState : public ToyState<RobotObject> {
public:
    RobotState* handleInput(RobotObject& toy, int input) override = 0;
    void updateState(float /*dt*/, RobotObject& /*toy*/) override {}
    void exit(RobotObject& /*toy*/) override {}
};

/// The robot, a puzzle toy: the main page builds a playable instance ("robot.skel") and a puzzle twin
/// ("robot_puzzle.skel"), both with "robot.atlas". Once its arms, legs and head are in place it plays
/// a reaction game: a target of a colour comes in while the robot prepares a move (fly, punch, shot),
/// and the button of that colour, or the target, pressed while the robot waits is a success (the
/// climax); a wrong press or the wait running out is a failure. Main thread only.
/// Usage: `auto* robot = RobotObject::create("robot.skel", "robot.atlas"); ... robot->startFSM();`
class RobotObject : public SkeletonPuzzleNode {
public:
    enum RobotInput {
        Done = 0,
        Blue = 1,
        Yellow = 2,
        Red = 3,
        Target = 4,
        Started = 5,
        Timeout = 6,
        BodyTouch1 = 7,
        BodyTouch2 = 8,
    };

    static constexpr float kIdleFramesSpan = 600.f;   ///< idle countdowns: 600 × u frames
    static constexpr int kIntroTrack = 100;           ///< "animation" at the start, beside the others
    static constexpr int kFlyLoops = 1;               ///< waiting loops before each challenge times out
    static constexpr int kPunchLoops = 3;
    static constexpr int kShotLoops = 2;

    /// The robot from `skeletonFile` and `atlasFile` with its pieces registered for the puzzle; null
    /// (logged) when they cannot be loaded.
    static RobotObject* create(const std::string& skeletonFile, const std::string& atlasFile);

    void update(float dt) override;
    /// Once the puzzle is complete: the first of the buttons, the target and the body that holds the
    /// point sends its input.
    void eventPressedInternal(engine::Touch* touch) override;

    /// The one entry point of the robot's inputs (`RobotInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual RobotState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual RobotState* getOldState() const { return m_fsm.getOldState(); }

    /// Plays "animation" on its own track, then the first body reaction. Once, after the puzzle.
    void startFSM();
    /// Sets `animation` once on `track`; its end sends `input` (at once when the art lacks it).
    void playOnce(int track, const std::string& animation, int input);
    /// A challenge's coming in: `arrive` on the target track with `stand` looping behind it, and
    /// `start` on the robot track, whose end sends `Started`.
    void startChallenge(const char* arrive, const char* stand, const char* start);
    /// A challenge's waiting: `stand` looping on the robot track; the end of the loop that completes
    /// `loops` loops sends `Timeout`.
    void waitChallenge(const char* stand, int loops);
    /// A challenge's end: `targetAnimation` on the target track and `robotAnimation` on the robot
    /// track, whose end sends `Done` (and, for a success, clears the target track).
    void endChallenge(const char* targetAnimation, const char* robotAnimation, bool success);

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }
    [[nodiscard]] int getTargetTrack() const { return m_targetTrack; }
    [[nodiscard]] int getRobotTrack() const { return m_robotTrack; }

private:
    RobotObject() = default;
    [[nodiscard]] bool initRobot(const std::string& skeletonFile, const std::string& atlasFile);

    engine::Size m_designSize{780.6f, 1457.1f};
    ToyStateMachine<RobotObject, RobotState> m_fsm;
    int m_targetTrack = 0;
    int m_robotTrack = 1;
    spine::Slot* m_blueButtonSlot = nullptr;   // slots of the skeleton this node owns
    spine::Slot* m_redButtonSlot = nullptr;
    spine::Slot* m_yellowButtonSlot = nullptr;
    spine::Slot* m_targetSlot = nullptr;
    spine::Slot* m_bodySlot = nullptr;
};

/// The first body reaction, played once at the start.
class RobotTouch1State : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Touch1State"; }
};

/// The second body reaction. No transition leads to it: body touches change nothing.
class RobotTouch2State : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Touch2State"; }
};

/// Breathes; a button starts its challenge, and the countdown a random one.
class RobotIdleState : public RobotState {
public:
    explicit RobotIdleState(float framesLeft) : m_framesLeft(framesLeft) {}
    /// A fresh idle state with a newly drawn countdown.
    static RobotIdleState* createFresh();
    RobotState* handleInput(RobotObject& toy, int input) override;
    void updateState(float dt, RobotObject& toy) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }

    float m_framesLeft;
};

class RobotFlyStartState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "FlyStartState"; }
};

class RobotFlyStandState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "FlyStandState"; }
};

class RobotFlySuccessState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "FlySuccessState"; }
};

class RobotFlyFailState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "FlyFailState"; }
};

class RobotPunchStartState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PunchStartState"; }
};

class RobotPunchStandState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PunchStandState"; }
};

class RobotPunchSuccessState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PunchSuccessState"; }
};

class RobotPunchFailState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PunchFailState"; }
};

class RobotShotStartState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ShotStartState"; }
};

class RobotShotStandState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ShotStandState"; }
};

class RobotShotSuccessState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ShotSuccessState"; }
};

class RobotShotFailState : public RobotState {
public:
    RobotState* handleInput(RobotObject& toy, int input) override;
    void enter(RobotObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ShotFailState"; }
};
