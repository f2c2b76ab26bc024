#pragma once

#include "SkeletonPuzzleNode.h"
#include "ToyState.h"
#include "ToyStateMachine.h"

#include "Types.h"

#include <cstdint>
#include <string>

namespace engine {
class Touch;
} // namespace engine

namespace spine {
class Slot;
} // namespace spine

class MacchininaObject;

/// The toy car's state base; most states have no per-frame work and nothing to do on leaving.
class MacchininaState : public ToyState<MacchininaObject> {
public:
    MacchininaState* handleInput(MacchininaObject& toy, int input) override = 0;
    void updateState(float /*dt*/, MacchininaObject& /*toy*/) override {}
    void exit(MacchininaObject& /*toy*/) override {}
};

/// The toy car, a puzzle toy: the main page builds a playable instance ("car.skel") and a puzzle twin
/// ("car_puzzle.skel"), both with "car.atlas"; the twin is rebuilt from five pieces, then the playable
/// car honks, starts its engine, drives and races away on its afterburner (the climax), and left
/// alone does one of the first three by itself every 400 to 500 frames. Main thread only.
/// Usage: `auto* car = MacchininaObject::create("car.skel", "car.atlas"); ... car->startFSM();`
class MacchininaObject : public SkeletonPuzzleNode {
public:
    enum MacchininaInput { Done = 0, Engine = 1, Move = 2, Clacson = 3, RunAway = 4, ComeBack = 5 };

    static constexpr float kIdleFrames = 400.f;       ///< idle countdowns: 400 + 100 × u frames
    static constexpr float kIdleFramesSpan = 100.f;
    static constexpr int kIntroTrack = 100;           ///< "animation" at the start, beside the body track

    /// The car from `skeletonFile` and `atlasFile` with its pieces registered for the puzzle; null
    /// (logged) when they cannot be loaded.
    static MacchininaObject* create(const std::string& skeletonFile, const std::string& atlasFile);

    void update(float dt) override;
    /// Once the puzzle is complete: the first of the car's touch regions that holds the point sends
    /// its input.
    void eventPressedInternal(engine::Touch* touch) override;

    /// The one entry point of the car's inputs (`MacchininaInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual MacchininaState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual MacchininaState* getOldState() const { return m_fsm.getOldState(); }

    /// Plays "animation" on its own track, then honks and idles. Once, after the puzzle is solved.
    void startFSM();
    /// Sets `animation` once on the body track; its end sends `input` (at once when the art lacks it).
    void playBody(const std::string& animation, int input);
    /// The idle choice from a uniform 32-bit draw: horn (3), engine (1) or drive (2), about a third each.
    [[nodiscard]] static int idleInputFor(std::uint32_t draw);

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

private:
    MacchininaObject() = default;
    [[nodiscard]] bool initCar(const std::string& skeletonFile, const std::string& atlasFile);
    /// The slots the art keeps hidden ("car_davanti", "car_shadow"): alpha 0.
    void hideArtSlots();

    engine::Size m_designSize{573.49f, 306.99f};
    ToyStateMachine<MacchininaObject, MacchininaState> m_fsm;
    int m_bodyTrack = 0;
    spine::Slot* m_clacsonSlot = nullptr;   // slots of the skeleton this node owns
    spine::Slot* m_engineSlot = nullptr;
    spine::Slot* m_moveSlot = nullptr;
    spine::Slot* m_flameSlot = nullptr;
};

/// Waits 400 to 500 frames, then does a random one of horn, engine and drive.
class MacchininaIdleState : public MacchininaState {
public:
    explicit MacchininaIdleState(float framesLeft) : m_framesLeft(framesLeft) {}
    /// A fresh idle state with a newly drawn countdown.
    static MacchininaIdleState* createFresh();
    MacchininaState* handleInput(MacchininaObject& toy, int input) override;
    void updateState(float dt, MacchininaObject& toy) override;
    void enter(MacchininaObject& /*toy*/) override {}
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }

    float m_framesLeft;
};

class MacchininaEngineState : public MacchininaState {
public:
    MacchininaState* handleInput(MacchininaObject& toy, int input) override;
    void enter(MacchininaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "EngineState"; }
};

class MacchininaMoveState : public MacchininaState {
public:
    MacchininaState* handleInput(MacchininaObject& toy, int input) override;
    void enter(MacchininaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "MoveState"; }
};

class MacchininaClacsonAndLightsState : public MacchininaState {
public:
    MacchininaState* handleInput(MacchininaObject& toy, int input) override;
    void enter(MacchininaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ClacsonAndLightsState"; }
};

/// The afterburner: the car races away and the kid reacts.
class MacchininaRunAwayState : public MacchininaState {
public:
    MacchininaState* handleInput(MacchininaObject& toy, int input) override;
    void enter(MacchininaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "RunAwayState"; }
};

class MacchininaComeBackState : public MacchininaState {
public:
    MacchininaState* handleInput(MacchininaObject& toy, int input) override;
    void enter(MacchininaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ComeBackState"; }
};
