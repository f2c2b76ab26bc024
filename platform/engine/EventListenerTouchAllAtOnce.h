#pragma once

#include "EventListener.h"

#include <functional>
#include <vector>

namespace engine {

class Event;
class Touch;

/// Receives every touch not swallowed by a one-by-one listener, all touches of a phase at once.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();   ///< autoreleased

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

} // namespace engine
