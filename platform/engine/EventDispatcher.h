#pragma once

#include "EventKeyboard.h"
#include "EventListener.h"
#include "EventListenerTouchOneByOne.h"
#include "EventTouch.h"
#include "InputEvent.h"
#include "Ref.h"
#include "Touch.h"
#include "Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class Node;

/// Delivers touches and keys to registered listeners. Owned by the Director, which hands it the input the
/// GL view queued at the start of every frame; nodes pause their listeners on exit, resume them on enter
/// and remove them on clean-up. Main thread only.
///
/// Order: fixed priorities below zero (ascending), then scene-graph listeners (the node drawn last is
/// asked first: children with z >= 0 before their parent, higher z first, later-added first among
/// equals; z < 0 children after their parent), then fixed priorities above zero (ascending). Listeners of
/// one node or one priority go in order of registration. Listeners of nodes outside the running scene
/// are skipped. A listener added during a dispatch does not see that event; one removed sees nothing more.
///
/// Cost: the ranking of each listener type is kept and redone only after a change it depends on (a
/// listener added, removed or given a new priority; any change to the scene graph, which moves
/// `Node::getSceneGraphRevision`; another running scene), so a touch asks each listener once without
/// walking the scene. Pausing, enabling and running are checked when each event is dispatched, from
/// flags the ranking keeps beside it, and again for each listener when its turn comes only if
/// something changed since the dispatch began.
class EventDispatcher : public Ref {
public:
    static EventDispatcher* create();   ///< autoreleased
    ~EventDispatcher() override;

    /// The frame's input, in queue order (locations already in scene coordinates).
    virtual void dispatchInput(const std::vector<InputEvent>& events);

    // Registration. The dispatcher retains each listener until it is removed. A listener already
    // registered is refused with a warning; so is fixed priority 0, which belongs to the scene graph.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    /// Removes the target's listeners of this dispatcher registered when the call begins (a listener
    /// that a removed one's destruction adds stays), and with `recursive` those of its subtree.
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();
    /// A node going away: every dispatcher lets go of the node's listeners (its destructor calls this).
    static void forgetNode(Node* node);
    /// Paused listeners are skipped until resumed (nodes pause theirs on exit, resume on enter).
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    /// New priority of a fixed-priority listener (not 0); scene-graph listeners are left alone.
    void setPriority(EventListener* listener, int fixedPriority);

    /// The global switch: while off, every touch and key is dropped.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    // One input event each (what `dispatchInput` does per event).
    void handleTouch(EventTouch::EventCode code, int id, Vec2 location);
    void handleKey(EventKeyboard::KeyCode code, bool pressed);

    [[nodiscard]] std::size_t getListenerCount() const { return m_listenerCount; }
    [[nodiscard]] bool hasEventListener(const EventListener* listener) const;
    /// Touches down right now (one object per gesture).
    [[nodiscard]] std::size_t getActiveTouchCount() const { return m_gestures.size(); }
    /// The listeners of a type that a dispatch would ask now, in order (skipping paused and disabled ones).
    [[nodiscard]] std::vector<EventListener*> getListenersInDispatchOrder(EventListener::Type type) const;

    /// Drops every listener and gesture and switches input back on (engine reset).
    virtual void reset();

protected:
    EventDispatcher() = default;

private:
    struct Gesture {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;   // in order of claim
        bool swallowed = false;
    };

    /// Every registered listener of one type in dispatch order, whatever its state, but only those of
    /// nodes in the running scene. Beside each listener, what a dispatch needs of it (whether it is
    /// active, its node) in arrays of their own: a touch over a big scene reads no listener but those
    /// it asks.
    struct Order {
        std::vector<EventListener*> listeners;
        // Each one's `isActive`, kept true by every change to its flags (`listenerChanged`); its node's
        // running state is the one of the last ranking, as young as the last node that started or
        // stopped running.
        std::vector<unsigned char> active;
        std::vector<Node*> nodes;                  // each one's node (null for a fixed priority)
        int walkers = 0;                           // dispatches walking it now
    };
    /// The order of one listener type, rebuilt when what it was built from changed. Dispatches walk
    /// it in place: a rebuild while one does starts a new order and parks the walked one until the
    /// outermost dispatch ends.
    struct Ranking {
        std::unique_ptr<Order> order;
        bool valid = false;
        std::size_t sceneGraphListeners = 0;       // of this type: the ranking reads the scene only if any
        const Node* scene = nullptr;               // the running scene it was built for
        std::uint64_t sceneGraphRevision = 0;
    };

    friend class EventListener; // tells of a flag it changed

    /// A listener a dispatch asks, with its node (the listener null: not asked).
    struct Asked {
        EventListener* listener = nullptr;
        Node* node = nullptr;
    };

    [[nodiscard]] bool adopt(EventListener* listener, Node* node, int fixedPriority);
    /// A registered listener's enabled or paused flag changed: its ranking's entry follows, and
    /// running dispatches check their listeners again.
    void listenerChanged(const EventListener* listener);
    /// Its ranking's entry follows the listener's flags (not needed while the ranking is stale).
    void updateRankedFlag(const EventListener* listener) const;
    /// One listener's part of a removal: unregistered, off its node, and the dispatcher's reference
    /// moved into `into`. Returns the bit of its type for `finishRemoval`.
    [[nodiscard]] unsigned takeOut(EventListener* listener, RefPtr<EventListener>& into);
    /// What a removal of `count` listeners (of the types in `types`) does once.
    void finishRemoval(unsigned types, std::size_t count);
    /// Removes the node's listeners of this dispatcher, as `removeEventListenersForTarget` without recursion.
    void removeListenersOf(Node* node);
    /// Asks the caches for what that removal reads of the node's first listener: all of it,
    /// callbacks included.
    static void prefetchListeners(const EventListener* first);
    void setPausedOn(const Node* node, bool paused);
    /// Closes the holes removals left in the list, keeping the order of registration.
    void compact();
    template <class Fn>
    void forEachOn(const Node* node, Fn&& fn) const;
    static void unlinkFromNode(EventListener* listener);
    [[nodiscard]] Ranking& rankingOf(EventListener::Type type) const { return m_rankings[static_cast<int>(type)]; }
    [[nodiscard]] const Ranking& ranked(EventListener::Type type) const;
    template <class Fn>
    void forEachActive(EventListener::Type type, Fn&& fn) const;
    void rank(Ranking& ranking, EventListener::Type type, const Node* scene) const;
    /// A fresh, empty order for the ranking; the old one waits for the dispatches walking it.
    void renewOrder(Ranking& ranking) const;
    void rankSubtree(const Node* node, EventListener::Type type, std::vector<EventListener*>& out) const;
    class DispatchScope;
    [[nodiscard]] static bool isActive(const EventListener* listener);
    template <class Fn>
    void forTargets(Node* target, bool recursive, Fn&& fn);

    void touchBegan(int id, Vec2 location);
    void touchContinued(EventTouch::EventCode code, int id, Vec2 location);
    void dispatchToAllAtOnce(EventTouch::EventCode code, Touch* touch);

    // Registered listeners in order of registration. A removed one leaves a hole (null); the next
    // registration closes them once they are more than half of the list, and the list is emptied when
    // its last listener goes, so a removal touches no other listener and a teardown renumbers none.
    std::vector<RefPtr<EventListener>> m_listeners;
    std::size_t m_listenerCount = 0;
    mutable Ranking m_rankings[3];       // by listener type
    // While a dispatch runs, removed listeners wait here, so the list it asks may hold plain pointers.
    std::vector<RefPtr<EventListener>> m_graveyard;
    mutable std::vector<std::unique_ptr<Order>> m_parkedOrders; // rebuilt while walked; go with the graveyard
    std::vector<unsigned char> m_scratch; // the outermost dispatch's flags, kept for its capacity
    int m_dispatchDepth = 0;
    unsigned m_listenerChanges = 0;      // every change of a listener's flags or of its registration
    std::map<int, Gesture> m_gestures;   // by touch id
    unsigned m_gestureChanges = 0;       // every gesture started or ended
    bool m_enabled = true;
};

} // namespace engine
