#pragma once

#include "EventListener.h"

#include <functional>

namespace engine {

class Event;
class Touch;

/// Receives touches one at a time. Began returns whether the listener claims the touch; only a claimer
/// gets that touch's moves, end and cancel. A swallowing claimer hides the touch from later listeners.
/// Usage: `auto* l = EventListenerTouchOneByOne::create(); l->onTouchBegan = [](Touch*, Event*) { return true; };`
class EventListenerTouchOneByOne : public EventListener {
    // NOTE: first, so it sits in the base's tail padding and the listener fills three cache lines
    // (the pool's 192-byte blocks start on a line), not four or five.
    bool m_swallowTouches = false;

public:
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();   ///< autoreleased

    /// May be changed while registered; it applies from the next touch-began on.
    void setSwallowTouches(bool swallow) { m_swallowTouches = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return m_swallowTouches; }

    BeganCallback onTouchBegan;   ///< unset: never claims
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
};

} // namespace engine
