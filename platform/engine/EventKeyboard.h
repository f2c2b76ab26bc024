#pragma once

#include "Event.h"

namespace engine {

/// A key press or release. Key codes are the platform's; the Android Back key arrives as `Back` (6).
class EventKeyboard : public Event {
public:
    enum class KeyCode : int {
        None = 0,
        Back = 6,   ///< the Android Back key; a desktop host maps Escape to it
    };

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), m_code(code), m_pressed(pressed) {}

    [[nodiscard]] KeyCode getKeyCode() const { return m_code; }
    [[nodiscard]] bool isPressed() const { return m_pressed; }

private:
    KeyCode m_code;
    bool m_pressed;
};

} // namespace engine
