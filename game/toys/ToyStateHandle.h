#pragma once

#include <memory>

/// A non-owning handle to a toy state for a callback that may outlive it (a track-complete callback
/// lives as long as its track entry, and a one-shot entry can stay on its track long after the state
/// that started it is gone). `get()` gives the state while it exists and null once it is freed, so
/// the callback never touches a freed state and never keeps one alive.
/// Usage: `ToyStateHandle<CamionState> self(this);` ... `if (CamionState* s = self.get()) s->m_busy = false;`
template <class State>
class ToyStateHandle {
public:
    ToyStateHandle() = default;
    explicit ToyStateHandle(State* state) : m_state(state), m_alive(state ? state->getLifetime() : std::weak_ptr<void>()) {}

    [[nodiscard]] State* get() const { return m_alive.expired() ? nullptr : m_state; }

private:
    State* m_state = nullptr;
    std::weak_ptr<void> m_alive;
};
