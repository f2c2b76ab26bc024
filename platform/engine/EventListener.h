#pragma once

#include "PoolAllocated.h"
#include "Ref.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class EventDispatcher;
class Node;

/// Base of the touch and keyboard listeners. The dispatcher retains a listener while it is registered
/// and sets its priority and node; a listener belongs to at most one registration at a time.
class EventListener : public Ref, public detail::PoolAllocated {
public:
    enum class Type : std::uint8_t { TouchOneByOne, TouchAllAtOnce, Keyboard };

    [[nodiscard]] Type getType() const { return m_type; }

    /// A disabled listener is skipped by every dispatch (the game keeps one keyboard listener enabled),
    /// from the next listener asked on: one disabled by another's callback is not asked in that dispatch.
    void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    [[nodiscard]] bool isRegistered() const { return m_registered; }
    [[nodiscard]] bool isPaused() const { return m_paused; }
    /// 0 for a scene-graph listener, else its fixed priority.
    [[nodiscard]] int getFixedPriority() const { return m_fixedPriority; }
    /// The node of a scene-graph listener; null for a fixed-priority one.
    [[nodiscard]] Node* getSceneGraphNode() const { return m_node; }

protected:
    explicit EventListener(Type type) : m_type(type) {}

private:
    friend class EventDispatcher;

    // NOTE: everything the dispatcher reads lies in the object's first 60 bytes (one cache line with
    // the reference count and the virtual table); a derived listener's first member may take the
    // tail padding after them, and its callbacks the cache lines after that.
    Type m_type;
    bool m_enabled = true;
    bool m_registered = false;
    bool m_paused = false;
    int m_fixedPriority = 0;
    std::uint32_t m_slot = 0;        // where the dispatcher keeps it
    Node* m_node = nullptr;          // not retained: a node removes its listeners before it goes
    EventDispatcher* m_dispatcher = nullptr; // the one it is registered with
    // The node's listeners, in order of registration, are a list through them (head and tail on the node).
    EventListener* m_previousOnNode = nullptr;
    EventListener* m_nextOnNode = nullptr;
    std::uint32_t m_rank = 0;        // where the dispatcher's ranking of its type held it when built
};

} // namespace engine
