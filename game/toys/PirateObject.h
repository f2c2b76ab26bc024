#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Ref.h"
#include "Types.h"

#include <functional>
#include <string>

namespace engine {
class Action;
class ProgressTimer;
class Sprite;
class Touch;
} // namespace engine

namespace spine {
struct Event;
} // namespace spine

class PirateObject;

/// The pirates' state base.
class PirateState : public ToyState<PirateObject> {
public:
    PirateState* handleInput(PirateObject& toy, int input) override = 0;
    void updateState(float /*dt*/, PirateObject& /*toy*/) override {}
    void exit(PirateObject& /*toy*/) override {}
};

/// One of the two duelling pirates, toy 18 (the page builds the pair, each the other's buddy, and
/// hands each its progress bar). A tap on an idle pair makes the tapped pirate strike at its buddy,
/// which parries or is hit at random; each landed hit fills the attacker's bar by a tenth and the
/// tenth wins the duel. After three strikes in a row the buddy answers instead and the kid reacts.
/// Owned by its container; the buddy and the bar are not owned. Main thread only.
/// Usage: `left->setBuddy(right); right->setBuddy(left); left->setProgressBar(base, bar); left->startFSM();`
class PirateObject : public VELDO_SkeletonNode {
public:
    enum PirateInput {
        Done = 0,
        Attack1 = 1, Attack2 = 2, Attack3 = 3,
        Defend1 = 4, Defend2 = 5, Defend3 = 6,
        Hit1 = 7, Hit2 = 8, Hit3 = 9,
        Win = 10,
        Lose = 11,
    };
    static constexpr int kBodyTrack = 0;
    static constexpr int kProgressActionTag = 1801;   // the bar's one progress action at a time
    static constexpr int kMovesBeforeAnswer = 3;

    /// Loads one pirate's skeleton and atlas; null (logged) when they cannot be read.
    static PirateObject* create(const std::string& skeletonFile, const std::string& atlasFile);
    ~PirateObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    virtual void handleInput(int input);
    [[nodiscard]] virtual PirateState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual PirateState* getOldState() const { return m_fsm.getOldState(); }
    /// Starts idle and fades the bar in.
    void startFSM();

    void setBuddy(PirateObject* buddy) { m_buddy = buddy; }
    [[nodiscard]] PirateObject* getBuddy() const { return m_buddy; }
    /// The buddy loses the duel (input 11), when there is one.
    void killBuddy();

    void startMoving() { m_moving = true; }
    void stopMoving() { m_moving = false; }
    [[nodiscard]] bool isMoving() const { return m_moving; }
    [[nodiscard]] int getMovesCounter() const { return m_movesCounter; }
    void incrementMovesCounter() { ++m_movesCounter; }
    void resetMovesConter() { m_movesCounter = 0; }
    [[nodiscard]] int getHitCounter() const { return m_hitCounter; }
    void setHitCounter(int hits) { m_hitCounter = hits; }
    [[nodiscard]] float getHitsToWin() const { return m_hitsToWin; }

    void setProgressBar(engine::Sprite* barBase, engine::ProgressTimer* progressBar);
    [[nodiscard]] engine::ProgressTimer* getProgressBar() const { return m_progressBar.get(); }
    /// The bar runs to the hits landed, in tenths.
    void updateProgress();
    /// The bar empties (after showing full, for the winner); the hit count is 0 at once.
    void resetProgress(bool won);

    /// Sets `animation` once on the body track; its end runs `done` (at once when the art lacks it).
    void playOnce(const std::string& animation, std::function<void()> done);

    void update(float dt) override;
    void eventPressedInternal(engine::Touch* touch) override;

private:
    PirateObject() = default;
    void onSkeletonEvent(const spine::Event& event);
    void runOnProgressBar(engine::Action* action);

    engine::Size m_designSize{510.94f, 600.33f};
    ToyStateMachine<PirateObject, PirateState> m_fsm;
    float m_hitsToWin = 10.0f;
    PirateObject* m_buddy = nullptr;   // not owned; each pirate clears the other's link when it goes
    int m_movesCounter = 0;
    bool m_moving = false;
    int m_hitCounter = 0;
    engine::RefPtr<engine::Sprite> m_barBase;   // children of the container, held while this lives
    engine::RefPtr<engine::ProgressTimer> m_progressBar;
};

/// Both pirates idle: taps are taken.
class PirataIdleState : public PirateState {
public:
    PirateState* handleInput(PirateObject& toy, int input) override;
    void enter(PirateObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }
};

/// A strike with one of the three moves: the buddy parries or is hit before the strike plays.
class PirataAttackState : public PirateState {
public:
    PirateState* handleInput(PirateObject& toy, int input) override;
    void enter(PirateObject& toy) override;

protected:
    explicit PirataAttackState(int move) : m_move(move) {}
    int m_move;
};

class PirataAttack1State final : public PirataAttackState {
public:
    PirataAttack1State() : PirataAttackState(1) {}
    [[nodiscard]] std::string getKeyword() const override { return "Attack1State"; }
};

class PirataAttack2State final : public PirataAttackState {
public:
    PirataAttack2State() : PirataAttackState(2) {}
    [[nodiscard]] std::string getKeyword() const override { return "Attack2State"; }
};

class PirataAttack3State final : public PirataAttackState {
public:
    PirataAttack3State() : PirataAttackState(3) {}
    [[nodiscard]] std::string getKeyword() const override { return "Attack3State"; }
};

/// Parries the buddy's move.
class PirataDefendState : public PirateState {
public:
    PirateState* handleInput(PirateObject& toy, int input) override;
    void enter(PirateObject& toy) override;

protected:
    explicit PirataDefendState(int move) : m_move(move) {}
    int m_move;
};

class PirataDefend1State final : public PirataDefendState {
public:
    PirataDefend1State() : PirataDefendState(1) {}
    [[nodiscard]] std::string getKeyword() const override { return "Defend1State"; }
};

class PirataDefend2State final : public PirataDefendState {
public:
    PirataDefend2State() : PirataDefendState(2) {}
    [[nodiscard]] std::string getKeyword() const override { return "Defend2State"; }
};

class PirataDefend3State final : public PirataDefendState {
public:
    PirataDefend3State() : PirataDefendState(3) {}
    [[nodiscard]] std::string getKeyword() const override { return "Defend3State"; }
};

/// Takes the buddy's move; may lose the duel from here.
class PirataHitState : public PirateState {
public:
    PirateState* handleInput(PirateObject& toy, int input) override;
    void enter(PirateObject& toy) override;

protected:
    explicit PirataHitState(int move) : m_move(move) {}
    int m_move;
};

class PirataHit1State final : public PirataHitState {
public:
    PirataHit1State() : PirataHitState(1) {}
    [[nodiscard]] std::string getKeyword() const override { return "Hit1State"; }
};

class PirataHit2State final : public PirataHitState {
public:
    PirataHit2State() : PirataHitState(2) {}
    [[nodiscard]] std::string getKeyword() const override { return "Hit2State"; }
};

class PirataHit3State final : public PirataHitState {
public:
    PirataHit3State() : PirataHitState(3) {}
    [[nodiscard]] std::string getKeyword() const override { return "Hit3State"; }
};

class PirataWinState : public PirateState {
public:
    PirateState* handleInput(PirateObject& toy, int input) override;
    void enter(PirateObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "WinState"; }
};

class PirataLoseState : public PirateState {
public:
    PirateState* handleInput(PirateObject& toy, int input) override;
    void enter(PirateObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "LoseState"; }
};
