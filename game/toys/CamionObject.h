#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <string>

namespace engine {
class Touch;
} // namespace engine

namespace spine {
class Bone;
struct Event;
class Slot;
class TrackEntry;
} // namespace spine

class CamionObject;

/// The fire truck's state base. `m_busy` is set while a state's one-shot animation plays and cleared
/// by its completion callback; no fire-truck state reads it.
class CamionState : public ToyState<CamionObject> {
public:
    CamionState* handleInput(CamionObject& toy, int input) override = 0;

    bool m_busy = false;

protected:
    /// Every state answers the siren input by switching the siren and staying: true when `input` was it.
    static bool toggledSiren(CamionObject& toy, int input);
    /// Plays `animation` once on the body track, replacing what runs there or `queued` behind it; its
    /// end sends `input` and then clears this state's busy flag (while this state still exists).
    void playBody(CamionObject& toy, const std::string& animation, bool queued, int input);
};

/// The fire truck: a touchable skeleton with a state machine of twelve states. The child starts its
/// engine, drives it, raises and lowers its ladder, sprays water, switches the siren and sends the
/// fireman up the ladder (the climax); fires break out on a timer and go out under the water. Built
/// disabled by the main page, which enables it and calls `startFSM`. Main thread only.
/// Usage: `CamionObject* truck = CamionObject::create(); container->addChild(truck); truck->startFSM();`
class CamionObject : public VELDO_SkeletonNode {
public:
    enum CamionInput {
        Done = 0,
        Engine = 1,
        Move = 2,
        Water = 3,
        WaterOnFire = 4,
        LadderUp = 5,
        LadderDown = 6,
        Siren = 7,
        ManEnter = 8,
        ManUp = 9,
        ManDown = 10,
        ManStandUp = 11,
        ManExit = 12,
    };

    static constexpr const char* kSkeletonFile = "Camion.skel";
    static constexpr const char* kAtlasFile = "Camion.atlas";
    static constexpr const char* kSirenSound = "camion_siren_loop.mp3";
    static constexpr const char* kFireLoopSound = "camion_fire_on_loop.mp3";
    static constexpr const char* kFireOffSound = "camion_fire_off.mp3";
    static constexpr float kFirstFireSeconds = 3.5f;   ///< from `startFSM` to the first fire
    static constexpr float kNextFireSeconds = 7.5f;    ///< from a fire going out to the next
    static constexpr float kLadderFrames = 400.f;      ///< the raised ladder closes within 400 + 100 × u frames
    static constexpr float kLadderFramesSpan = 100.f;

    /// The truck from "Camion.skel" and "Camion.atlas"; null (logged) when the skeleton or its atlas
    /// cannot be loaded.
    static CamionObject* create();
    ~CamionObject() override;

    /// Stops the siren and fire sounds with the node's timers and actions.
    void cleanup() override;
    /// Forwards the frame to the current state.
    void update(float dt) override;
    /// The touch test: the first of the truck's touch regions that holds the point sends its input.
    void eventPressedInternal(engine::Touch* touch) override;

    /// The one entry point of the truck's inputs (`CamionInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual CamionState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual CamionState* getOldState() const { return m_fsm.getOldState(); }

    /// Enters the idle state and starts the fire timer (first fire 3.5 s later). Once.
    void startFSM();
    /// The fire timer's call: a new fire at a random place unless one is starting or burning.
    void startFire();
    /// The art's "fire_off": puts a burning fire out and starts the timer for the next one.
    void stopFire();
    /// Switches the siren (its looping animation and sound) on or off.
    void toggleSirene();
    /// The place of the burning fire, 1 to 3; -1 when there is none.
    [[nodiscard]] int getRandomFirePos() const { return m_firePosition; }

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }
    [[nodiscard]] bool getFireBurning() const { return m_fireBurning; }
    [[nodiscard]] bool getFireStarting() const { return m_fireStarting; }
    [[nodiscard]] bool getSirenOn() const { return m_sirenOn; }
    [[nodiscard]] int getBodyTrack() const { return m_bodyTrack; }

private:
    CamionObject();
    /// Finds the slots and the fire bone and installs the event listener; false when loading fails.
    [[nodiscard]] bool initCamion();
    void onSkeletonEvent(const spine::Event& event);
    /// The end of a loop of the fire animation: the fire burns, grows and crackles.
    void onFireLoop();

    engine::Size m_designSize{2218.15f, 1187.59f};
    ToyStateMachine<CamionObject, CamionState> m_fsm;
    int m_bodyTrack = 0;
    int m_sirenTrack = 1;
    int m_fireTrack = 2;
    spine::Slot* m_sirenSlot = nullptr;     // slots and bone: the skeleton's, which this node owns
    spine::Slot* m_engineSlot = nullptr;
    spine::Slot* m_ladderSlot = nullptr;
    spine::Slot* m_waterSlot = nullptr;
    spine::Slot* m_moveSlot = nullptr;
    spine::Slot* m_fireSlot = nullptr;
    spine::Slot* m_controlSlot = nullptr;
    // Entries are the animation state's: each is forgotten when it ends, so no stale pointer is kept.
    spine::TrackEntry* m_sirenEntry = nullptr;
    bool m_sirenOn = false;                 // the siren's own switch: on even when its animation is missing
    int m_sirenSoundId = -1;
    int m_firePosition = -1;
    int m_fireSoundId = -1;
    spine::TrackEntry* m_fireEntry = nullptr;
    bool m_fireBurning = false;
    bool m_fireStarting = false;
    spine::Bone* m_fireBone = nullptr;
    engine::Vec2 m_fireBoneScale{1.f, 1.f};   // the fire bone's setup scale, x and y
    int m_fireLoops = 0;
};

class CamionIdleState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject&) override {}
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }
};

class CamionEngineState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "EngineState"; }
};

class CamionMoveState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "MoveState"; }
};

/// The raised ladder: closes when its opening animation ends or its countdown runs out.
class CamionLadderUpState : public CamionState {
public:
    explicit CamionLadderUpState(float framesLeft) : m_framesLeft(framesLeft) {}
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float dt, CamionObject& toy) override;
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "LadderUpState"; }

    float m_framesLeft;
};

class CamionLadderDownState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "LadderDownState"; }
};

class CamionWaterState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "WaterState"; }
};

/// Water on the burning fire: the put-out animation of the fire's place, whose "fire_off" ends it.
class CamionWaterToFireState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "WaterToFireState"; }
};

class CamionManEnterState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "ManEnterState"; }
};

/// The fireman climbs: the kid reacts.
class CamionManUpState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "ManUpState"; }
};

class CamionManDownState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "ManDownState"; }
};

class CamionManStandUpState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "ManStandUpState"; }
};

class CamionManExitState : public CamionState {
public:
    CamionState* handleInput(CamionObject& toy, int input) override;
    void updateState(float, CamionObject&) override {}
    void enter(CamionObject& toy) override;
    void exit(CamionObject&) override {}
    [[nodiscard]] std::string getKeyword() const override { return "ManExitState"; }
};
