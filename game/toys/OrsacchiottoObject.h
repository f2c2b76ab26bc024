#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Touch;
} // namespace engine

namespace spine {
struct Event;
class Slot;
} // namespace spine

class OrsacchiottoObject;

/// The teddy bear's state base, with the steps its states share.
class OrsacchiottoState : public ToyState<OrsacchiottoObject> {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override = 0;
    void updateState(float /*dt*/, OrsacchiottoObject& /*toy*/) override {}
    void exit(OrsacchiottoObject& /*toy*/) override {}

protected:
    /// Plays `animation` once on the body track; its end sends "finished".
    static void playOnce(OrsacchiottoObject& toy, const char* animation);
    /// The bear eats the food of `place` (1 to 3): its two animations in a row; the end of the
    /// second tells whether the bear liked it.
    static void eat(OrsacchiottoObject& toy, int place);
    /// The bear reacts to the food of `place`, then puts it back; a liked food makes the kid react.
    static void react(OrsacchiottoObject& toy, int place, bool liked);
};

/// Toy 6: a teddy bear with three foods in front of it. A tapped food is eaten and either enjoyed
/// (the kid reacts) or not; a tap on the head blows a raspberry, on the body makes the bear laugh,
/// and left alone it does one of the two by itself. Owned by its container; main thread only.
/// Usage: `auto* orso = OrsacchiottoObject::create(); container->addChild(orso); ... orso->startFSM();`
class OrsacchiottoObject : public VELDO_SkeletonNode {
public:
    enum OrsacchiottoInput {
        Finished = 0,
        HeadTouched = 1,   // or the idle time is out: a raspberry
        BodyTouched = 2,   // or the idle time is out: a laugh
        Food1Touched = 3,
        Food2Touched = 4,
        Food3Touched = 5,
        Food1Liked = 6,
        Food2Liked = 7,
        Food3Liked = 8,
        Food1Disliked = 9,
        Food2Disliked = 10,
        Food3Disliked = 11,
    };
    /// The foods, by the stems of their animation names.
    enum Food { Cipolla = 0, Gelato, Hamburger, Limone, Miele, Pepper, FoodKinds };

    /// Place k's food plays on track k (1 to 3); the bear on the body track.
    static constexpr int kBodyTrack = 4;
    static constexpr int kPlaces = 3;

    /// Loads "orso.skel" with "orso.atlas" and lays out a random set of foods; null (logged) when
    /// they cannot be read.
    static OrsacchiottoObject* create();
    ~OrsacchiottoObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// The one entry point of inputs (see `OrsacchiottoInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual OrsacchiottoState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual OrsacchiottoState* getOldState() const { return m_fsm.getOldState(); }
    /// Starts idle, with a fresh countdown.
    void startFSM();

    /// Draws one of three fixed sets of foods, each with exactly one the bear likes, and shows them.
    void showRandomSet();
    [[nodiscard]] std::int32_t getFood1() const { return m_foods[0]; }
    [[nodiscard]] std::int32_t getFood2() const { return m_foods[1]; }
    [[nodiscard]] std::int32_t getFood3() const { return m_foods[2]; }
    /// The food of `place` (1 to 3), -1 before a set is laid out.
    [[nodiscard]] std::int32_t getFood(int place) const;
    [[nodiscard]] static bool isLiked(std::int32_t food);
    /// The stem of a food's animation names ("gelato"), or "" for no food.
    [[nodiscard]] static const char* foodStem(std::int32_t food);

    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;
    void update(float dt) override;

private:
    OrsacchiottoObject() = default;
    void findParts();
    void onSkeletonEvent(const spine::Event& event);

    engine::Size m_designSize{984.01f, 777.69f};
    ToyStateMachine<OrsacchiottoObject, OrsacchiottoState> m_fsm;
    spine::Slot* m_bodySlot = nullptr;   // slots belong to the skeleton
    spine::Slot* m_headSlot = nullptr;
    std::array<spine::Slot*, kPlaces> m_foodSlots{};
    std::array<std::int32_t, kPlaces> m_foods{-1, -1, -1};
};

/// Breathes; after 600 to 700 frames it blows a raspberry or laughs by itself.
class OrsacchiottoIdleState : public OrsacchiottoState {
public:
    /// Draws a fresh countdown.
    OrsacchiottoIdleState();
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void updateState(float dt, OrsacchiottoObject& toy) override;
    void enter(OrsacchiottoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }

    float m_framesLeft;
};

class OrsacchiottoPernacchiaState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "PernacchiaState"; }
};

class OrsacchiottoRisataState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "RisataState"; }
};

/// The bear eats the food of place 1 (2, 3).
class OrsacchiottoEat1State : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { eat(toy, 1); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat1State"; }
};

class OrsacchiottoEat2State : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { eat(toy, 2); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat2State"; }
};

class OrsacchiottoEat3State : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { eat(toy, 3); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat3State"; }
};

/// The bear enjoyed the ice cream (the hamburger, the honey) of place 1 (2, 3); the kid reacts.
class OrsacchiottoEat1GoodState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { react(toy, 1, true); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat1GoodState"; }
};

class OrsacchiottoEat2GoodState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { react(toy, 2, true); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat2GoodState"; }
};

class OrsacchiottoEat3GoodState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { react(toy, 3, true); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat3GoodState"; }
};

/// The bear pulls a face at the lemon (the pepper, the onion) of place 1 (2, 3).
class OrsacchiottoEat1BadState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { react(toy, 1, false); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat1BadState"; }
};

class OrsacchiottoEat2BadState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { react(toy, 2, false); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat2BadState"; }
};

class OrsacchiottoEat3BadState : public OrsacchiottoState {
public:
    OrsacchiottoState* handleInput(OrsacchiottoObject& toy, int input) override;
    void enter(OrsacchiottoObject& toy) override { react(toy, 3, false); }
    [[nodiscard]] std::string getKeyword() const override { return "Eat3BadState"; }
};
