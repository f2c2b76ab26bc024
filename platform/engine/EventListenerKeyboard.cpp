/*
 * Creates autoreleased keyboard listeners whose two callbacks stay empty until the caller assigns
 * them.
 */
#include "EventListenerKeyboard.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard;
    listener->autorelease();
    return listener;
}

} // namespace engine
