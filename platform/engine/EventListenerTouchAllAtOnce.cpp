/*
 * Makes autoreleased listeners, which outlive the pool's drain only if registered or otherwise
 * retained.
 */
#include "EventListenerTouchAllAtOnce.h"

namespace engine {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce;
    listener->autorelease();
    return listener;
}

} // namespace engine
