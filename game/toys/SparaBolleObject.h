#pragma once

#include "ToyState.h"
#include "ToyStateMachine.h"
#include "VELDO_SkeletonNode.h"

#include "Types.h"

#include <array>
#include <string>

namespace engine {
class Touch;
} // namespace engine

namespace spine {
class Slot;
} // namespace spine

class SparaBolleObject;

/// The state base of the bubble machine. `m_busy` is set while a state's one-shot loader animation
/// plays and cleared by its completion, if the state still exists then.
class SparaBolleState : public ToyState<SparaBolleObject> {
public:
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override = 0;

    bool m_busy = false;
};

/// The colour bubble machine: three primary buttons fill the loader, a second primary while it
/// fills mixes the two, and a full loader shoots three bubbles of its colour into one of four free
/// places, where the child pops them (each pop makes the kid react); the bubbles left when their
/// flight ends pop by themselves. Thirteen states on the toy state machine. Main thread only.
/// Usage: `SparaBolleObject* toy = SparaBolleObject::create(); if (toy) { container->addChild(toy); toy->startFSM(); }`
class SparaBolleObject : public VELDO_SkeletonNode {
public:
    enum SparabolleInput {
        kShotDone = 0,
        kBluePressed = 1,
        kYellowPressed = 2,
        kRedPressed = 3,
        kBlueLoaded = 4,
        kYellowLoaded = 5,
        kRedLoaded = 6,
        kGreenMixed = 7,
        kOrangeMixed = 8,
        kPurpleMixed = 9,
    };

    static constexpr int kSetCount = 4;
    static constexpr int kBubbleCount = 12;
    static constexpr int kBubblesPerSet = 3;
    /// The flight of set s plays on track s (1 to 4); bubble k pops on track 4 + k (5 to 16).
    static constexpr int kFirstFlightTrack = 1;
    static constexpr int kFirstBubbleTrack = 5;
    static constexpr int kLoaderTrack = 20;
    static constexpr int kMixTrack = 21;
    static constexpr int kShotTrack = 22;
    /// The colour of set s plays on track 22 + s (23 to 26).
    static constexpr int kFirstColourTrack = 23;
    static constexpr const char* kButtonSound = "tap2_fase2.mp3";

    /// Null (logged) when "bolle.skel" or "bolle.atlas" cannot be loaded.
    static SparaBolleObject* create();
    ~SparaBolleObject() override;

    [[nodiscard]] engine::Size getDesignSize() const { return m_designSize; }

    /// Starts the machine in its idle state; a second call is refused.
    void startFSM();
    virtual void handleInput(SparabolleInput input);
    [[nodiscard]] virtual SparaBolleState* getState() const { return m_fsm.getState(); }
    [[nodiscard]] virtual SparaBolleState* getOldState() const { return m_fsm.getOldState(); }

    /// Pops the bubble of `slot` when it is out and not popping yet (or always, with `force`): a pop
    /// sound, its pop animation and one kid reaction. A slot that is no bubble's does nothing.
    void bubblePressed(spine::Slot* slot, bool force);
    /// A free set (1 to 4, none of its bubbles out) chosen at random, or -1 when every set is out.
    [[nodiscard]] int getAvailableSetIndex() const;
    /// The set's three bubbles are out.
    void lockSet(int set);
    /// Pops the set's bubbles that are still out, first to last.
    void unlockSet(int set);
    /// Resets the set's bubble tracks (their last pop no longer shows) and gives the set's flight
    /// and colour tracks; a set outside 1 to 4 changes nothing.
    void prepareBolleSet(int set, int& flightTrack, int& colourTrack);

    /// Bubble k (1 to 12) is out and not popped yet.
    [[nodiscard]] bool isBubblePresent(int bubble) const;
    /// Bubble k (1 to 12) is popping.
    [[nodiscard]] bool isBubblePopping(int bubble) const;

    void update(float dt) override;
    void eventPressedInternal(engine::Touch* touch) override;
    void eventReleasedInternal(engine::Touch* touch) override;
    void eventCancelledInternal(engine::Touch* touch) override;

private:
    SparaBolleObject() = default;

    /// Pops bubble k (1 to 12) as `bubblePressed` does.
    void popBubble(int bubble, bool force);
    [[nodiscard]] bool isSetFree(int set) const;

    engine::Size m_designSize{1138.49f, 753.52f};
    ToyStateMachine<SparaBolleObject, SparaBolleState> m_fsm;
    std::array<spine::Slot*, kBubbleCount> m_bubbleSlots{};   // "bolle_png_spine/bolle1" ... bolle12; null when missing
    spine::Slot* m_blueButtonSlot = nullptr;
    spine::Slot* m_redButtonSlot = nullptr;
    spine::Slot* m_yellowButtonSlot = nullptr;
    // Entries are not kept: a popping flag stands for "the bubble's pop entry is set".
    std::array<bool, kBubbleCount> m_bubblePopping{};
    std::array<bool, kBubbleCount> m_bubblePresent{};
};

/// Waits for a button; with a free set, a primary starts its loading.
class SparaBolleIdleState : public SparaBolleState {
public:
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override;
    void updateState(float dt, SparaBolleObject& toy) override;
    void enter(SparaBolleObject& toy) override;
    void exit(SparaBolleObject& toy) override;
    [[nodiscard]] std::string getKeyword() const override { return "IdleState"; }
};

/// What the three primary loadings share: the filling sound and the primary's loader animation on
/// the loader track, whose end sends the primary's loaded input.
class SparaBolleLoadingPrimaryState : public SparaBolleState {
public:
    void updateState(float dt, SparaBolleObject& toy) override;
    void enter(SparaBolleObject& toy) override;
    void exit(SparaBolleObject& toy) override;

protected:
    SparaBolleLoadingPrimaryState(const char* animation, SparaBolleObject::SparabolleInput loaded)
        : m_animation(animation), m_loaded(loaded) {}

private:
    const char* m_animation;
    SparaBolleObject::SparabolleInput m_loaded;
};

class SparaBolleLoadingBlueState : public SparaBolleLoadingPrimaryState {
public:
    SparaBolleLoadingBlueState();
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override;
    [[nodiscard]] std::string getKeyword() const override { return "LoadingBlueState"; }
};

class SparaBolleLoadingYellowState : public SparaBolleLoadingPrimaryState {
public:
    SparaBolleLoadingYellowState();
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override;
    [[nodiscard]] std::string getKeyword() const override { return "LoadingYellowState"; }
};

class SparaBolleLoadingRedState : public SparaBolleLoadingPrimaryState {
public:
    SparaBolleLoadingRedState();
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override;
    [[nodiscard]] std::string getKeyword() const override { return "LoadingRedState"; }
};

/// What the three mixings share: the filling sound and the second colour's loader animation on the
/// mix track (the colour that was not loading before, told by the previous state's keyword), whose
/// end sends the mix's input. The first colour's loading goes on; its end is ignored here.
class SparaBolleMixingState : public SparaBolleState {
public:
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override;
    void updateState(float dt, SparaBolleObject& toy) override;
    void enter(SparaBolleObject& toy) override;
    void exit(SparaBolleObject& toy) override;

protected:
    /// With a previous state of keyword `previousKeyword` the mix shows `ifPrevious`, else `otherwise`.
    SparaBolleMixingState(const char* previousKeyword, const char* ifPrevious, const char* otherwise,
                          SparaBolleObject::SparabolleInput mixed)
        : m_previousKeyword(previousKeyword), m_ifPrevious(ifPrevious), m_otherwise(otherwise), m_mixed(mixed) {}
    /// The shooting state of this mix.
    [[nodiscard]] virtual SparaBolleState* makeShooting() const = 0;

private:
    const char* m_previousKeyword;
    const char* m_ifPrevious;
    const char* m_otherwise;
    SparaBolleObject::SparabolleInput m_mixed;
};

class SparaBolleLoadingGreenState : public SparaBolleMixingState {
public:
    SparaBolleLoadingGreenState();
    [[nodiscard]] std::string getKeyword() const override { return "LoadingGreenState"; }

protected:
    [[nodiscard]] SparaBolleState* makeShooting() const override;
};

class SparaBolleLoadingOrangeState : public SparaBolleMixingState {
public:
    SparaBolleLoadingOrangeState();
    [[nodiscard]] std::string getKeyword() const override { return "LoadingOrangeState"; }

protected:
    [[nodiscard]] SparaBolleState* makeShooting() const override;
};

class SparaBolleLoadingPurpleState : public SparaBolleMixingState {
public:
    SparaBolleLoadingPurpleState();
    [[nodiscard]] std::string getKeyword() const override { return "LoadingPurpleState"; }

protected:
    [[nodiscard]] SparaBolleState* makeShooting() const override;
};

/// What the six shootings share: on entry a free set is drawn (`m_setIndex`, -1 when none); a set
/// gets its three bubbles in the state's colour (`combo`, "%d" for the set) with the flight and the
/// machine's shot, no set plays the fail sound; then the state sends "shot done" at once, so the
/// machine is idle again before the entry returns.
class SparaBolleShootingState : public SparaBolleState {
public:
    SparaBolleState* handleInput(SparaBolleObject& toy, int input) override;
    void updateState(float dt, SparaBolleObject& toy) override;
    void enter(SparaBolleObject& toy) override;
    void exit(SparaBolleObject& toy) override;

    int m_setIndex = -1;

protected:
    explicit SparaBolleShootingState(const char* combo) : m_combo(combo) {}
    /// The transitions besides "shot done" (the primaries' mixes); none for the mixed colours.
    [[nodiscard]] virtual SparaBolleState* handleMix(SparaBolleObject& toy, int input);

private:
    const char* m_combo;
};

class SparaBolleShootingBlueState : public SparaBolleShootingState {
public:
    SparaBolleShootingBlueState();
    [[nodiscard]] std::string getKeyword() const override { return "ShootingBlueState"; }

protected:
    [[nodiscard]] SparaBolleState* handleMix(SparaBolleObject& toy, int input) override;
};

class SparaBolleShootingYellowState : public SparaBolleShootingState {
public:
    SparaBolleShootingYellowState();
    [[nodiscard]] std::string getKeyword() const override { return "ShootingYellowState"; }

protected:
    [[nodiscard]] SparaBolleState* handleMix(SparaBolleObject& toy, int input) override;
};

class SparaBolleShootingRedState : public SparaBolleShootingState {
public:
    SparaBolleShootingRedState();
    [[nodiscard]] std::string getKeyword() const override { return "ShootingRedState"; }

protected:
    [[nodiscard]] SparaBolleState* handleMix(SparaBolleObject& toy, int input) override;
};

class SparaBolleShootingGreenState : public SparaBolleShootingState {
public:
    SparaBolleShootingGreenState();
    [[nodiscard]] std::string getKeyword() const override { return "ShootingGreenState"; }
};

class SparaBolleShootingOrangeState : public SparaBolleShootingState {
public:
    SparaBolleShootingOrangeState();
    [[nodiscard]] std::string getKeyword() const override { return "ShootingOrangeState"; }
};

class SparaBolleShootingPurpleState : public SparaBolleShootingState {
public:
    SparaBolleShootingPurpleState();
    [[nodiscard]] std::string getKeyword() const override { return "ShootingPurpleState"; }
};
