#pragma once

#include "Log.h"
#include "Ref.h"

/// The toy side of a state machine: the current state and the one left by the last transition,
/// each held by one reference. A toy keeps one as a member and forwards to it from its
/// `handleInput(input)`, `startFSM()`, `getState()`, `getOldState()` and per-frame update.
/// `State` is the toy's state base; its `handleInput(toy, input)` must return a `State*` (a toy's
/// base redeclares it with that covariant type) that was newly created, or null.
/// Main thread only; transitions may nest (a state's `enter` may send the next input).
/// Usage: `m_fsm.start(*this, new CamionIdleState());` ... `m_fsm.handleInput(*this, input);`
template <class Toy, class State>
class ToyStateMachine {
public:
    ToyStateMachine() = default;
    ToyStateMachine(const ToyStateMachine&) = delete;
    ToyStateMachine& operator=(const ToyStateMachine&) = delete;
    ~ToyStateMachine() = default;   // drops both references

    [[nodiscard]] State* getState() const { return m_state.get(); }
    [[nodiscard]] State* getOldState() const { return m_oldState.get(); }

    /// Makes `first` (newly created; its reference is taken over) current and enters it. Refused,
    /// with `first` freed, when null or when the machine has already started.
    bool start(Toy& toy, State* first) {
        if (!first) return false;
        if (m_state) {
            engine::logWarning("TOY: the state machine has already started; second start ignored");
            first->release();
            return false;
        }
        adopt(first);
        engine::RefPtr<State> entering(first);
        entering->enter(toy);
        return true;
    }

    /// Hands the input to the current state; a returned state becomes current: the state two
    /// steps back is freed, the leaving state exits while still current, the new one then enters.
    void handleInput(Toy& toy, int input) {
        if (!m_state) return;
        // Held for the call: a transition nested inside it must not free the state running it.
        engine::RefPtr<State> asked(m_state.get());
        State* next = asked->handleInput(toy, input);
        if (!next) return;
        m_oldState = m_state;
        engine::RefPtr<State> leaving(m_oldState.get());
        leaving->exit(toy);
        adopt(next);
        engine::RefPtr<State> entering(next);
        entering->enter(toy);
    }

    /// The per-frame call: the current state's `updateState`, if there is one.
    void updateState(float dt, Toy& toy) {
        if (!m_state) return;
        // The state may send an input that replaces it twice over and still read its own fields.
        engine::RefPtr<State> running(m_state.get());
        running->updateState(dt, toy);
    }

private:
    /// Makes `state` current, taking over the one reference that came with it.
    void adopt(State* state) {
        m_state = state;
        state->release();
    }

    engine::RefPtr<State> m_state;
    engine::RefPtr<State> m_oldState;
};
