#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Event;
class Touch;
} // namespace engine

namespace spine {
struct Event;
class Slot;
class TrackEntry;
} // namespace spine

class PizzaObject;

/// The pizza's state base. `m_busy` is set while a state's one-shot animation plays; the states
/// that look at it (enter, the four spreads, out of the oven) ignore every input meanwhile.
class PizzaState : public ToyState<PizzaObject> {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override = 0;
    void updateState(float /*dt*/, PizzaObject& /*toy*/) override {}
    void exit(PizzaObject& /*toy*/) override {}

    bool m_busy = false;

protected:
    /// Sets `animation` once on `track` and keeps this state busy until it ends; the end clears the
    /// flag only while this state still exists. A missing animation leaves the state free at once.
    void playBusy(PizzaObject& toy, int track, const char* animation);
    /// Keeps this state busy until `entry` ends (at once when there is none).
    void busyUntil(spine::TrackEntry* entry);
};

/// Toy 2: the child spreads a ball of dough with four taps, drops toppings from five bowls, bakes
/// the pizza loop after loop until the oven is tapped, takes it out right, overdone or burnt, and
/// hands it to the chosen kid, who eats it; then a new ball of dough falls. Owned by its container;
/// main thread only.
/// Usage: `auto* pizza = PizzaObject::create(); container->addChild(pizza); ... pizza->startFSM();`
class PizzaObject : public VELDO_SkeletonNode {
public:
    enum PizzaInput {
        ExitDone = 0,
        PizzaTouched = 1,
        CarciofiTouched = 2,
        FunghiTouched = 3,
        MozzarellaTouched = 4,
        OliveTouched = 5,
        PomodoroTouched = 6,
        InfornareDone = 7,
        OvenTouched = 8,
        AnyTouch = 9,
    };
    /// The five toppings, in the order of their fields and tracks.
    enum Topping { Carciofi = 0, Funghi, Mozzarella, Olive, Pomodoro, ToppingCount };

    static constexpr int kDoughTrack = 0;
    static constexpr int kBowlsTrack = 1;
    /// Topping k falls on track kFirstFallTrack + k and lies on the pizza on kFirstAmountTrack + k.
    static constexpr int kFirstFallTrack = 2;
    static constexpr int kBakeTrack = 7;
    static constexpr int kFirstAmountTrack = 8;
    static constexpr int kOvenTrack = 13;
    static constexpr float kFirstStateFrames = 150.f;
    static constexpr float kFlightMinSeconds = 1.f;
    /// The pizza handed over is this share of the window height.
    static constexpr float kPictureHeightShare = 0.15f;

    /// Loads "pizza.skel" with "pizza.atlas" and sets "start_animation" once; null (logged) when
    /// they cannot be read.
    static PizzaObject* create();
    ~PizzaObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// The one entry point of inputs (see `PizzaInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual PizzaState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual PizzaState* getOldState() const { return m_fsm.getOldState(); }
    /// Starts in the first state, which waits 150 frames or for any touch.
    void startFSM();

    void addCarciofi() { addTopping(Carciofi); }
    void addFunghi() { addTopping(Funghi); }
    void addMozzarella() { addTopping(Mozzarella); }
    void addOlive() { addTopping(Olive); }
    void addPomodoro() { addTopping(Pomodoro); }
    /// Drops one topping unless the same one is still falling.
    void addTopping(Topping topping);
    /// True when no topping is falling and at least one lies on the pizza.
    [[nodiscard]] bool canInfornare() const;
    void incrementCottura() { ++m_cottura; }
    [[nodiscard]] std::int32_t getCottura() const { return m_cottura; }
    [[nodiscard]] std::int32_t getToppingCount(Topping topping) const { return m_toppings[topping].count; }
    /// Remembers the completed loops at the tap that takes the pizza out (the outcome's count).
    void setCotturaAtOvenTap(std::int32_t loops) { m_cotturaAtOvenTap = loops; }
    /// Starts a new pizza: the counts of the last one are gone, no topping is falling.
    void resetPizza();
    /// Hands the finished pizza to the kid: its picture flies off, the counts start again.
    void dropPizza();

    /// The finished pizza's picture for the counts of the current pizza.
    [[nodiscard]] std::string pictureName() const;
    /// The burn overlay for a pizza baked `loops` loops, or "" for none.
    [[nodiscard]] static const char* burnOverlayFor(std::int32_t loops);
    /// The outcome animation for `loops` completed loops at the oven tap.
    [[nodiscard]] static const char* outcomeFor(std::int32_t loops);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;
    void update(float dt) override;

private:
    PizzaObject() = default;
    void findParts();
    void onSkeletonEvent(const spine::Event& event);

    struct ToppingState {
        std::int32_t count = 0;
        bool falling = false;   // its falling animation runs: the topping is busy
    };

    engine::Size m_designSize{1881.91f, 1406.63f};
    ToyStateMachine<PizzaObject, PizzaState> m_fsm;
    spine::Slot* m_pizzaSlot = nullptr;   // slots belong to the skeleton
    spine::Slot* m_oliveSlot = nullptr;
    spine::Slot* m_pomodoroSlot = nullptr;
    spine::Slot* m_mozzarellaSlot = nullptr;
    spine::Slot* m_funghiSlot = nullptr;
    spine::Slot* m_carciofiSlot = nullptr;
    spine::Slot* m_ovenSlot = nullptr;
    std::array<ToppingState, ToppingCount> m_toppings{};
    std::int32_t m_cottura = 0;
    std::int32_t m_cotturaAtOvenTap = 0;
};

/// Waits for the first touch, or 150 frames, while "start_animation" plays.
class PizzaFirstState : public PizzaState {
public:
    explicit PizzaFirstState(float frames) : m_framesLeft(frames) {}
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void updateState(float dt, PizzaObject& toy) override;
    void enter(PizzaObject& /*toy*/) override {}
    [[nodiscard]] std::string getKeyword() const override { return "FirstState"; }

    float m_framesLeft;
};

/// A new ball of dough falls onto the board (the skeleton back in its setup pose).
class PizzaEnterState : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "EnterState"; }
};

/// The first three spreads of the dough; a tap on the pizza, once the spread has played, leads on.
class PizzaStesa1State : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Stesa1State"; }
};

class PizzaStesa2State : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Stesa2State"; }
};

class PizzaStesa3State : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Stesa3State"; }
};

/// The dough is spread and the bowls come in: the child drops toppings, then sends the pizza in.
class PizzaStesa4State : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Stesa4State"; }
};

/// The peel takes the pizza into the oven.
class PizzaInfornareState : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "InfornareState"; }
};

/// The pizza bakes, one loop after another, until the oven is tapped after the first loop.
class PizzaCotturaState : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    /// Lets the loop in progress play to its end (which still counts), then empties the track.
    void exit(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "CotturaState"; }
};

/// The pizza comes out right, overdone or burnt; the kid reacts.
class PizzaSfornataState : public PizzaState {
public:
    explicit PizzaSfornataState(std::int32_t loops) : m_loops(loops) {}
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "SfornataState"; }

    std::int32_t m_loops;   // completed loops at the oven tap
};

/// The pizza is handed over and flies to the kid.
class PizzaExitState : public PizzaState {
public:
    PizzaState* handleInput(PizzaObject& toy, int input) override;
    void enter(PizzaObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "ExitState"; }
};
