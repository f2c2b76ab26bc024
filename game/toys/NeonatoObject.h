#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace spine {
struct Event;
class Slot;
} // namespace spine

class NeonatoObject;

/// The newborn's state base: fourteen states, each entered fresh at every transition.
class NeonatoState : public ToyState<NeonatoObject> {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override = 0;
    void updateState(float /*dt*/, NeonatoObject& /*toy*/) override {}
    void exit(NeonatoObject& /*toy*/) override {}

protected:
    /// Plays `animation` on the body track, replacing what plays there. A one-shot's end sends
    /// `input`; a loop's every loop end runs `onLoop`. A missing one-shot sends its input at once (the
    /// flow goes on); a missing loop never ends.
    static void playBodyOnce(NeonatoObject& toy, const std::string& animation, int input);
    static void playBodyLoop(NeonatoObject& toy, const std::string& animation, std::function<void()> onLoop);
};

/// The newborn baby among four objects (a rattle, a soother, a doll, a bottle). It breathes, smiles
/// when touched, turns sad and wants one of the objects at random; the wanted object cheers it up
/// (the kid reacts), any other makes it cry. A crying timer (action tag 100) lets it turn sad every
/// 6 to 14 s. Built disabled by the main page, which enables it and calls `startFSM`. Main thread only.
/// Usage: `NeonatoObject* baby = NeonatoObject::create(); if (baby) { container->addChild(baby); baby->startFSM(); }`
class NeonatoObject : public VELDO_SkeletonNode {
public:
    enum NeonatoInput {
        SmileFinished = 0,
        NotUsed = 1,
        Touched = 2,   ///< also: an accepted object has come, the cheer-up has ended
        Sadder = 3,
        SootherWanted = 4,
        SootherNotWanted = 5,
        BottleWanted = 6,
        BottleNotWanted = 7,
        DollWanted = 8,
        DollNotWanted = 9,
        RattleWanted = 10,
        RattleNotWanted = 11,
    };
    /// The wishes (`wantedObject`).
    enum Wish { NoWish = -1, Rattle = 0, Soother = 1, Doll = 2, Bottle = 3 };

    static constexpr int kBodyTrack = 0;
    static constexpr int kRattleTrack = 1;
    static constexpr int kSootherTrack = 2;
    static constexpr int kDollTrack = 3;
    static constexpr int kBottleTrack = 4;
    static constexpr int kCryingTimerTag = 100;
    static constexpr float kFirstCryingSeconds = 3.f;
    /// Later firings come 10 + 4 × (2u − 1) s apart: in [6, 14).
    static constexpr float kCryingSeconds = 10.f;
    static constexpr float kCryingSpreadSeconds = 4.f;

    /// Null (logged) when "bambolotto.skel" or "bambolotto.atlas" cannot be loaded. Starts the crying
    /// timer at once; the baby itself waits for `startFSM`.
    static NeonatoObject* create();
    ~NeonatoObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// The one entry point of the baby's inputs (`NeonatoInput`).
    virtual void handleInput(int input);
    [[nodiscard]] virtual NeonatoState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual NeonatoState* getOldState() const { return m_fsm.getOldState(); }
    [[nodiscard]] virtual bool getCanStartCrying() const { return m_canStartCrying; }
    virtual void setCanStartCrying(bool canStartCrying) { m_canStartCrying = canStartCrying; }

    /// Happy breathing first. Once.
    void startFSM();
    /// A new wish (bottle, soother, doll or rattle by rand() mod 4) when there is none.
    void chooseWhatIWant();
    /// The wish is granted: none from now on.
    void gotWhatIWant() { m_wantedObject = NoWish; }
    [[nodiscard]] int getWantedObject() const { return m_wantedObject; }
    void setToolComing(bool coming) { m_toolComing = coming; }
    [[nodiscard]] bool getToolComing() const { return m_toolComing; }
    /// The crying timer's step: raises the permission and arms the next step, 6 to 14 s on.
    void setCanStartCrying();

    void update(float dt) override;
    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    NeonatoObject() = default;
    /// Loads the art and sets the toy up; false when the skeleton or its atlas cannot be read.
    [[nodiscard]] bool initNeonato();
    void onSkeletonEvent(const spine::Event& event);
    /// Runs the timer's next step `delaySeconds` from now, replacing the pending one.
    void armCryingTimer(float delaySeconds);
    /// The input of an object's slot: the wanted form when the baby wants it or wants nothing.
    [[nodiscard]] int objectInput(int object, int wanted) const;

    ToyStateMachine<NeonatoObject, NeonatoState> m_fsm;
    engine::Size m_designSize{1101.74f, 781.86f};
    spine::Slot* m_headSlot = nullptr;      // "o_head"; slots are the skeleton's, null when missing
    spine::Slot* m_bodySlot = nullptr;      // "o_body"
    spine::Slot* m_rattleSlot = nullptr;    // "touch_sonaglio"
    spine::Slot* m_sootherSlot = nullptr;   // "touch_ciuccio"
    spine::Slot* m_dollSlot = nullptr;      // "touch_bambolotto"
    spine::Slot* m_bottleSlot = nullptr;    // "touch_biberon"
    std::int32_t m_wantedObject = NoWish;
    bool m_toolComing = false;
    bool m_canStartCrying = false;
};

/// Happy breathing. Entering clears the crying permission; the end of a breath turns the baby sad
/// only when the permission has been raised since (and clears it), so it stays happy until the
/// crying timer's next step.
class NeonatoBreathHappyState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "BreathHappyState"; }
};

/// One of three smiles; its end sends `SmileFinished`.
class NeonatoSmileState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "SmileState"; }
};

/// The turn from happy to sad; leaving it picks the wish.
class NeonatoHappy2SadState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;
    void exit(NeonatoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Happy2SadState"; }
};

/// The cheer-up: the kid reacts; leaving it grants the wish.
class NeonatoSad2HappyState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;
    void exit(NeonatoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "Sad2HappyState"; }
};

/// Sad breathing: at each breath's end the baby cries again with probability 0.4.
class NeonatoBreathSadState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "BreathSadState"; }
};

/// One cry.
class NeonatoCryState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "CryState"; }
};

/// The art of one object: its track and its way in and out.
struct NeonatoObjectArt {
    int track;
    const char* in;
    const char* out;
};

/// An object brought to the baby, wanted or not: it comes in and goes out on its own track, object
/// taps wait meanwhile, and its way out sends `Touched` (wanted) or `Sadder` (not wanted).
class NeonatoBringState : public NeonatoState {
public:
    NeonatoState* handleInput(NeonatoObject& toy, int input) override;
    void enter(NeonatoObject& toy) override;

protected:
    NeonatoBringState(const NeonatoObjectArt& art, bool wanted, bool queueIn = false)
        : m_art(art), m_wanted(wanted), m_queueIn(queueIn) {}

private:
    NeonatoObjectArt m_art;
    bool m_wanted;
    bool m_queueIn;   // the way in queued behind what the track still holds, not set
};

class NeonatoSootherOkState : public NeonatoBringState {
public:
    NeonatoSootherOkState();
    [[nodiscard]] std::string getKeyword() const override { return "SootherOkState"; }
};

class NeonatoSootherKoState : public NeonatoBringState {
public:
    NeonatoSootherKoState();
    [[nodiscard]] std::string getKeyword() const override { return "SootherKoState"; }
};

class NeonatoBottleOkState : public NeonatoBringState {
public:
    NeonatoBottleOkState();
    [[nodiscard]] std::string getKeyword() const override { return "BottleOkState"; }
};

class NeonatoBottleKoState : public NeonatoBringState {
public:
    NeonatoBottleKoState();
    [[nodiscard]] std::string getKeyword() const override { return "BottleKoState"; }
};

/// The doll, wanted: its way in is queued behind what the doll track still holds.
class NeonatoToyOkState : public NeonatoBringState {
public:
    NeonatoToyOkState();
    [[nodiscard]] std::string getKeyword() const override { return "ToyOkState"; }
};

class NeonatoToyKoState : public NeonatoBringState {
public:
    NeonatoToyKoState();
    [[nodiscard]] std::string getKeyword() const override { return "ToyKoState"; }
};

/// The rattle, wanted.
class NeonatoToy2OkState : public NeonatoBringState {
public:
    NeonatoToy2OkState();
    [[nodiscard]] std::string getKeyword() const override { return "Toy2OkState"; }
};

class NeonatoToy2KoState : public NeonatoBringState {
public:
    NeonatoToy2KoState();
    [[nodiscard]] std::string getKeyword() const override { return "Toy2KoState"; }
};
