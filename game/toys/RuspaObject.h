#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <string>

namespace spine {
struct Event;
class Slot;
class TrackEntry;
} // namespace spine

class RuspaObject;

/// The excavator's state base: every state answers the siren (input 4) by toggling it and staying,
/// and hands every other input to `answer`. `m_busy` is set while the digging runs.
class RuspaState : public ToyState<RuspaObject> {
public:
    RuspaState* handleInput(RuspaObject& toy, int input) final;
    void updateState(float /*dt*/, RuspaObject& /*toy*/) override {}
    void exit(RuspaObject& /*toy*/) override {}

    bool m_busy = false;

protected:
    /// The next state for `input` (never the siren), or null.
    virtual RuspaState* answer(RuspaObject& toy, int input) = 0;
};

/// The excavator, toy 8: a heap of earth slides in as soon as it idles; the child starts its engine
/// (the kid reacts), drives it, moves its arm, switches its siren and scoops the earth into a
/// container truck that comes for it and drives away. Owned by its container; main thread only.
/// Usage: `auto* ruspa = RuspaObject::create(); container->addChild(ruspa); ... ruspa->startFSM();`
class RuspaObject : public VELDO_SkeletonNode {
public:
    enum RuspaInput { Done = 0, Engine = 1, Move = 2, Arm = 3, Siren = 4, Ground = 5, Container = 6, Dropped = 7, Tick = 8 };

    static constexpr int kBodyTrack = 1;
    static constexpr int kGroundTrack = 2;
    static constexpr int kSirenTrack = 3;
    static constexpr int kContainerTrack = 4;

    /// Loads "ruspa.skel" with "ruspa.atlas"; null (logged) when they cannot be read.
    static RuspaObject* create();
    ~RuspaObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// The one entry point of inputs: the current state's answer, and a transition when it gives one.
    virtual void handleInput(int input);
    [[nodiscard]] virtual RuspaState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual RuspaState* getOldState() const { return m_fsm.getOldState(); }
    /// Starts in the idle state, which brings in the heap.
    void startFSM();

    void toggleSirene();
    void showGround();
    void showContainer();
    void hideContainer();
    [[nodiscard]] bool isContainerVisible() const { return m_containerVisible; }
    [[nodiscard]] bool isContainerAnimating() const { return m_containerAnimating; }
    [[nodiscard]] bool isGroundVisible() const { return m_groundVisible; }
    [[nodiscard]] bool isSirenOn() const { return m_sirenOn; }

    /// Sets `animation` once on the body track; its end sends `input`. A missing animation sends it
    /// at once, so the flow goes on. Returns the entry, or null.
    spine::TrackEntry* playBody(const std::string& animation, int input);

    void update(float dt) override;
    void eventPressedInternal(engine::Touch* touch) override;

private:
    RuspaObject() = default;
    void findParts();
    void onSkeletonEvent(const spine::Event& event);

    engine::Size m_designSize{1194.4f, 764.37f};
    ToyStateMachine<RuspaObject, RuspaState> m_fsm;
    spine::Slot* m_engineSlot = nullptr;      // slots belong to the skeleton
    spine::Slot* m_moveSlot = nullptr;
    spine::Slot* m_armSlot = nullptr;
    spine::Slot* m_sirenSlot = nullptr;
    spine::Slot* m_containerSlot = nullptr;
    spine::Slot* m_groundSlot = nullptr;
    spine::TrackEntry* m_sirenEntry = nullptr;   // the looping siren while it is current on its track
    bool m_sirenOn = false;
    int m_sirenSoundId = -1;
    bool m_containerVisible = false;
    bool m_containerAnimating = false;
    bool m_groundVisible = false;
    bool m_groundAnimating = false;
};

/// Waits for the child; brings in the heap on its first frame.
class RuspaIdleState : public RuspaState {
public:
    void enter(RuspaObject& /*toy*/) override {}
    void updateState(float dt, RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};

/// The engine starts (the toy's climax: the kid reacts).
class RuspaEngineState : public RuspaState {
public:
    void enter(RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "EngineState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};

class RuspaMoveState : public RuspaState {
public:
    void enter(RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "MoveState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};

class RuspaMoveArmState : public RuspaState {
public:
    void enter(RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "MoveArmState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};

/// Digs while the container drives in; unloads once both the digging is over and the container
/// stands ready.
class RuspaPickGroundState : public RuspaState {
public:
    void enter(RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PickGroundState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};

class RuspaDropGroundState : public RuspaState {
public:
    void enter(RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "DropGroundState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};

/// The container drives away while the arm goes back.
class RuspaGoBackState : public RuspaState {
public:
    void enter(RuspaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "GoBackState"; }

protected:
    RuspaState* answer(RuspaObject& toy, int input) override;
};
