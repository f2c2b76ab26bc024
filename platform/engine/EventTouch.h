/*
 * Carries one touch phase and the touches it applies to. Both are set at construction and read
 * back through const getters; the touches are plain pointers that this class never deletes.
 */
#pragma once

#include "Event.h"
#include "Touch.h"

#include <vector>

namespace engine {

/// A touch phase for one or more touches.
class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode code, std::vector<Touch*> touches) : Event(Type::Touch), m_code(code), m_touches(std::move(touches)) {}

    [[nodiscard]] EventCode getEventCode() const { return m_code; }
    [[nodiscard]] const std::vector<Touch*>& getTouches() const { return m_touches; }

private:
    EventCode m_code;
    std::vector<Touch*> m_touches;
};

} // namespace engine
