#pragma once

#include "InputEvent.h"
#include "Ref.h"

#include <vector>

namespace engine {

class Node;

/// Delivers the frame's input to listeners. Owned by the Director; main thread only.
/// This is the seam the Director and Node rely on: input arrives through `dispatchInput`, and
/// nodes pause their listeners on exit, resume them on enter and remove them on clean-up.
class EventDispatcher : public Ref {
public:
    static EventDispatcher* create();
    ~EventDispatcher() override;

    /// Called by the frame with the events queued since the last one, in queue order.
    virtual void dispatchInput(const std::vector<InputEvent>& events);

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForTarget(Node* target, bool recursive = false);

    /// The global switch: while disabled, input is dropped.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    /// Drops every listener and restores the defaults (engine reset).
    virtual void reset();

protected:
    EventDispatcher() = default;

private:
    bool m_enabled = true;
};

} // namespace engine
