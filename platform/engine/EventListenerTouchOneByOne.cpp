#include "EventListenerTouchOneByOne.h"

namespace engine {

// The layout the header's note promises, where a std::function takes 32 bytes (both C++ libraries
// of our targets on 64-bit): three cache lines.
static_assert(sizeof(std::function<void()>) != 32 || sizeof(EventListenerTouchOneByOne) <= 192,
              "a one-by-one listener grew past three cache lines");

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne;
    listener->autorelease();
    return listener;
}

} // namespace engine
