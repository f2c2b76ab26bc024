#pragma once

#include "EventKeyboard.h"
#include "EventListener.h"

#include <functional>

namespace engine {

/// Receives key presses and releases. Keys are never swallowed: every enabled, active keyboard listener
/// gets each one. The Back key comes as `EventKeyboard::KeyCode::Back` on release.
class EventListenerKeyboard : public EventListener {
public:
    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();   ///< autoreleased

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

} // namespace engine
