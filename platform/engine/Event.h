#pragma once

#include "Ref.h"

namespace engine {

class Node;

/// What the dispatcher hands to listener callbacks along with the touch or key. Lives for one dispatch.
class Event : public Ref {
public:
    enum class Type { Touch, Keyboard };

    [[nodiscard]] Type getType() const { return m_type; }
    /// The node of the listener being called (null for a fixed-priority listener).
    [[nodiscard]] Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* target) { m_currentTarget = target; }

protected:
    explicit Event(Type type) : m_type(type) {}

private:
    Type m_type;
    Node* m_currentTarget = nullptr;
};

} // namespace engine
