#pragma once

#include "Ref.h"

#include <memory>
#include <string>

/// The base of one state of a toy's state machine (`ToyStateMachine`). Each toy names its own
/// abstract state base after itself (`CamionState : public ToyState<CamionObject>`), which may add
/// fields such as `m_busy`; concrete states derive from that. A state object is used once: every
/// transition creates a fresh one, and its reference counting is the engine's.
template <class Toy>
class ToyState : public engine::Ref {
public:
    ~ToyState() override = default;

    /// The next state, newly created with the one reference the toy takes over, or null when the
    /// input causes no transition (the state may still act on it).
    virtual ToyState* handleInput(Toy& toy, int input) = 0;
    /// The state's per-frame work; frame countdowns lose 1 here per call, whatever `dt` is.
    virtual void updateState(float dt, Toy& toy) = 0;
    /// Runs once the state is current.
    virtual void enter(Toy& toy) = 0;
    /// Runs while the state is still current, just before the next one takes over.
    virtual void exit(Toy& toy) = 0;
    /// The class name without the toy's prefix ("IdleState").
    [[nodiscard]] virtual std::string getKeyword() const = 0;

    /// Expires when this state is freed; `ToyStateHandle` reads it.
    [[nodiscard]] std::weak_ptr<void> getLifetime() const { return m_lifetime; }

protected:
    ToyState() = default;

private:
    std::shared_ptr<char> m_lifetime = std::make_shared<char>();
};
