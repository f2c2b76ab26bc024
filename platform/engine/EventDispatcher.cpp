#include "EventDispatcher.h"

#include "Director.h"
#include "EditBox.h"
#include "EventListenerKeyboard.h"
#include "EventListenerTouchAllAtOnce.h"
#include "EventListenerTouchOneByOne.h"
#include "Log.h"
#include "Node.h"
#include "Prefetch.h"
#include "Scene.h"
#include "SlotList.h"
#include "Touch.h"

#include <algorithm>

namespace engine {

namespace {

/// How many listeners ahead of the one asked a touch-down fetches the callback of the next.
constexpr std::size_t kBeganPrefetchDistance = 8;

/// Starts loading a one-by-one listener's began callback (the function object, and with it a small
/// capture kept in place) into the cache.
inline void prefetchBegan(const EventListener* listener) {
    const auto* callback = &static_cast<const EventListenerTouchOneByOne*>(listener)->onTouchBegan;
    detail::prefetch(callback);
    detail::prefetch(reinterpret_cast<const char*>(callback) + sizeof(*callback) - 1);
}

} // namespace

EventDispatcher* EventDispatcher::create() {
    auto* dispatcher = new EventDispatcher();
    dispatcher->autorelease();
    return dispatcher;
}

EventDispatcher::~EventDispatcher() { EventDispatcher::reset(); }

void EventDispatcher::dispatchInput(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::TouchBegan: handleTouch(EventTouch::EventCode::Began, e.id, e.location); break;
        case InputEvent::Kind::TouchMoved: handleTouch(EventTouch::EventCode::Moved, e.id, e.location); break;
        case InputEvent::Kind::TouchEnded: handleTouch(EventTouch::EventCode::Ended, e.id, e.location); break;
        case InputEvent::Kind::TouchCancelled:
            handleTouch(EventTouch::EventCode::Cancelled, e.id, e.location);
            break;
        case InputEvent::Kind::KeyPressed: handleKey(static_cast<EventKeyboard::KeyCode>(e.keyCode), true); break;
        case InputEvent::Kind::KeyReleased: handleKey(static_cast<EventKeyboard::KeyCode>(e.keyCode), false); break;
        // The keyboard belongs to the editing box, whatever the listeners; the global switch holds it too.
        case InputEvent::Kind::TextInserted: if (m_enabled) EditBox::insertText(e.text); break;
        case InputEvent::Kind::TextDeleteBackward: if (m_enabled) EditBox::deleteBackward(); break;
        case InputEvent::Kind::TextReturn: if (m_enabled) EditBox::pressReturn(); break;
        case InputEvent::Kind::KeyboardDismissed: EditBox::dismissKeyboard(); break;
        }
    }
}

bool EventDispatcher::adopt(EventListener* listener, Node* node, int fixedPriority) {
    if (!listener) return false;
    if (listener->m_registered) {
        logWarning("EVENTS: listener already registered; the second registration is refused");
        return false;
    }
    if (m_listeners.size() > 2 * m_listenerCount) compact();
    listener->m_registered = true;
    listener->m_paused = false;
    listener->m_node = node;
    listener->m_fixedPriority = fixedPriority;
    listener->m_dispatcher = this;
    listener->m_slot = static_cast<std::uint32_t>(m_listeners.size());
    m_listeners.emplace_back(listener);
    ++m_listenerCount;
    ++m_listenerChanges;
    Ranking& ranking = rankingOf(listener->m_type);
    ranking.valid = false;
    if (node) {
        listener->m_previousOnNode = node->m_lastListener;
        listener->m_nextOnNode = nullptr;
        (node->m_lastListener ? node->m_lastListener->m_nextOnNode : node->m_firstListener) = listener;
        node->m_lastListener = listener;
        ++ranking.sceneGraphListeners;
    }
    return true;
}

inline void EventDispatcher::unlinkFromNode(EventListener* listener) {
    Node* node = listener->m_node;
    if (!node) return;
    (listener->m_previousOnNode ? listener->m_previousOnNode->m_nextOnNode : node->m_firstListener) =
        listener->m_nextOnNode;
    (listener->m_nextOnNode ? listener->m_nextOnNode->m_previousOnNode : node->m_lastListener) =
        listener->m_previousOnNode;
    listener->m_previousOnNode = listener->m_nextOnNode = nullptr;
    listener->m_node = nullptr;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        logWarning("EVENTS: scene-graph listener without a node refused");
        return;
    }
    (void)adopt(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (fixedPriority == 0) {
        logWarning("EVENTS: fixed priority 0 belongs to the scene graph; listener refused");
        return;
    }
    (void)adopt(listener, nullptr, fixedPriority);
}

inline unsigned EventDispatcher::takeOut(EventListener* listener, RefPtr<EventListener>& into) {
    if (listener->m_node) {
        unlinkFromNode(listener);
        std::size_t& sceneGraphListeners = rankingOf(listener->m_type).sceneGraphListeners;
        if (sceneGraphListeners > 0) --sceneGraphListeners;
    }
    listener->m_registered = false;
    listener->m_dispatcher = nullptr;
    into = std::move(m_listeners[listener->m_slot]);
    return 1u << static_cast<unsigned>(listener->m_type);
}

inline void EventDispatcher::finishRemoval(unsigned types, std::size_t count) {
    // NOTE: a ranking made stale here is rebuilt before any dispatch reads it again, so the flags
    // beside the removed listeners need no update; running dispatches check each listener again.
    if (types & 1u) m_rankings[0].valid = false;
    if (types & 2u) m_rankings[1].valid = false;
    if (types & 4u) m_rankings[2].valid = false;
    ++m_listenerChanges;
    m_listenerCount -= count;
    if (m_listenerCount == 0) m_listeners.clear(); // only holes are left
    if (m_gestures.empty()) return;
    // The removed claimers are the unregistered ones (a listener leaves every gesture when removed).
    for (auto& [id, gesture] : m_gestures) std::erase_if(gesture.claimers, [](const auto& c) { return !c->m_registered; });
}

void EventDispatcher::compact() {
    detail::closeHoles(m_listeners, [](EventListener& listener) -> std::uint32_t& { return listener.m_slot; });
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->m_registered || listener->m_dispatcher != this) return;
    // Keep it alive past the bookkeeping: the caller may hold it only through us.
    RefPtr<EventListener> removed;
    finishRemoval(takeOut(listener, removed), 1);
    if (m_dispatchDepth > 0) m_graveyard.push_back(std::move(removed));
}

void EventDispatcher::removeListenersOf(Node* node) {
    // All of them come off the node and out of the list before the first one goes: a listener's
    // destruction may call back (its callbacks' captures may hold nodes), and one it adds stays.
    // The first one's callbacks, which its destruction reads, are two cache lines of their own: ask
    // for them now, with the line that the walk below reads first.
    prefetchListeners(node->m_firstListener);
    RefPtr<EventListener> first;
    std::vector<RefPtr<EventListener>> more; // most nodes have one listener
    unsigned types = 0;
    for (EventListener* l = node->m_firstListener; l;) {
        EventListener* next = l->m_nextOnNode;
        if (l->m_dispatcher == this) types |= takeOut(l, first ? more.emplace_back() : first);
        l = next;
    }
    if (!first) return;
    finishRemoval(types, 1 + more.size());
    // First to last, as registered.
    if (m_dispatchDepth > 0) {
        m_graveyard.push_back(std::move(first));
        for (auto& l : more) m_graveyard.push_back(std::move(l));
        return;
    }
    first.reset();
    for (auto& l : more) l.reset();
}

template <class Fn>
void EventDispatcher::forEachOn(const Node* node, Fn&& fn) const {
    for (EventListener* l = node->m_firstListener; l; l = l->m_nextOnNode) {
        if (l->m_dispatcher == this) fn(l);
    }
}

template <class Fn>
void EventDispatcher::forTargets(Node* target, bool recursive, Fn&& fn) {
    if (!target) return;
    fn(target);
    if (!recursive) return;
    // Copy: the callback may change the tree (a listener's destruction may remove nodes).
    std::vector<Node*> children(target->getChildren().begin(), target->getChildren().end());
    for (Node* child : children) forTargets(child, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    forTargets(target, recursive, [&](Node* node) {
        if (node->m_firstListener) removeListenersOf(node);
    });
}

void EventDispatcher::forgetNode(Node* node) {
    while (EventListener* l = node->m_firstListener) {
        if (l->m_dispatcher) {
            l->m_dispatcher->removeListenersOf(node);
        } else {
            unlinkFromNode(l); // not expected: a linked listener is registered
        }
    }
}

void EventDispatcher::prefetchListeners(const EventListener* first) {
    // The pool keeps a one-by-one listener in three cache lines: the fields and two of callbacks.
    const auto* bytes = reinterpret_cast<const char*>(first);
    detail::prefetch(bytes);
    detail::prefetch(bytes + 64);
    detail::prefetch(bytes + 128);
}

void EventDispatcher::removeAllEventListeners() {
    auto all = std::move(m_listeners);
    m_listeners.clear();
    m_listenerCount = 0;
    // NOTE: every node of a listener still lives: a node lets go of its listeners, whatever their
    // dispatcher, before it goes.
    for (const auto& l : all) {
        if (!l) continue;
        unlinkFromNode(l.get());
        l->m_registered = false;
        l->m_dispatcher = nullptr;
    }
    for (auto& [id, gesture] : m_gestures) gesture.claimers.clear();
    for (Ranking& ranking : m_rankings) {
        renewOrder(ranking);
        ranking = Ranking{};
    }
    ++m_listenerChanges;
    if (m_dispatchDepth == 0) return;
    for (auto& l : all) {
        if (l) m_graveyard.push_back(std::move(l));
    }
}

inline void EventDispatcher::setPausedOn(const Node* node, bool paused) {
    bool changed = false;
    forEachOn(node, [&](EventListener* l) {
        if (l->m_paused == paused) return;
        l->m_paused = paused;
        updateRankedFlag(l);
        changed = true;
    });
    if (changed) ++m_listenerChanges;
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    forTargets(target, recursive, [&](Node* node) { setPausedOn(node, true); });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    forTargets(target, recursive, [&](Node* node) { setPausedOn(node, false); });
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->m_registered || listener->m_node) return;
    if (fixedPriority == 0) {
        logWarning("EVENTS: fixed priority 0 belongs to the scene graph; priority left unchanged");
        return;
    }
    if (listener->m_fixedPriority == fixedPriority) return;
    listener->m_fixedPriority = fixedPriority;
    rankingOf(listener->m_type).valid = false;
}

bool EventDispatcher::hasEventListener(const EventListener* listener) const {
    return listener &&
           std::any_of(m_listeners.begin(), m_listeners.end(), [&](const auto& l) { return l.get() == listener; });
}

inline bool EventDispatcher::isActive(const EventListener* listener) {
    return listener->m_registered && listener->m_enabled && !listener->m_paused &&
           (!listener->m_node || listener->m_node->isRunning());
}

void EventDispatcher::listenerChanged(const EventListener* listener) {
    ++m_listenerChanges;
    updateRankedFlag(listener);
}

inline void EventDispatcher::updateRankedFlag(const EventListener* listener) const {
    const Ranking& ranking = rankingOf(listener->m_type);
    // NOTE: a stale ranking is rebuilt before any dispatch reads it (so are those a node's exit made
    // stale: it moves the scene-graph revision); only dispatches already walking it read its flags,
    // from a copy of their own.
    if (!ranking.order || !ranking.valid ||
        (listener->m_node && ranking.sceneGraphRevision != Node::getSceneGraphRevision())) {
        return;
    }
    Order& order = *ranking.order;
    const std::size_t i = listener->m_rank;
    if (i < order.listeners.size() && order.listeners[i] == listener) order.active[i] = isActive(listener);
}

const EventDispatcher::Ranking& EventDispatcher::ranked(EventListener::Type type) const {
    Ranking& ranking = rankingOf(type);
    const Node* scene = Director::getInstance()->getRunningScene();
    // Without scene-graph listeners of this type the ranking does not depend on the scene.
    const bool sceneStale = ranking.sceneGraphListeners > 0 && (ranking.scene != scene ||
                                                                 ranking.sceneGraphRevision != Node::getSceneGraphRevision());
    if (!ranking.valid || sceneStale) rank(ranking, type, scene);
    return ranking;
}

template <class Fn>
void EventDispatcher::forEachActive(EventListener::Type type, Fn&& fn) const {
    // NOTE: as isActive, without visiting the listeners or their nodes: the ranking is as young as
    // the last node that started or stopped running, and its flags follow every listener's.
    const Order& order = *ranked(type).order;
    for (std::size_t i = 0; i < order.listeners.size(); ++i) {
        if (order.active[i]) fn(order.listeners[i]);
    }
}

void EventDispatcher::renewOrder(Ranking& ranking) const {
    if (ranking.order && ranking.order->walkers > 0) m_parkedOrders.push_back(std::move(ranking.order));
    ranking.order = std::make_unique<Order>();
}

void EventDispatcher::rank(Ranking& ranking, EventListener::Type type, const Node* scene) const {
    if (!ranking.order || ranking.order->walkers > 0) renewOrder(ranking);
    Order& order = *ranking.order;
    order.listeners.clear();
    // Fixed priorities ascending, ties in order of registration (the order of m_listeners).
    std::vector<EventListener*> fixed;
    for (const auto& l : m_listeners) {
        if (l && l->m_type == type && !l->m_node) fixed.push_back(l.get());
    }
    std::stable_sort(fixed.begin(), fixed.end(),
                     [](const EventListener* a, const EventListener* b) { return a->m_fixedPriority < b->m_fixedPriority; });
    auto firstAboveZero = std::find_if(fixed.begin(), fixed.end(), [](const EventListener* l) { return l->m_fixedPriority > 0; });
    order.listeners.insert(order.listeners.end(), fixed.begin(), firstAboveZero);
    if (ranking.sceneGraphListeners > 0 && scene) rankSubtree(scene, type, order.listeners);
    order.listeners.insert(order.listeners.end(), firstAboveZero, fixed.end());
    order.active.clear();
    order.nodes.clear();
    for (std::size_t i = 0; i < order.listeners.size(); ++i) {
        EventListener* l = order.listeners[i];
        l->m_rank = static_cast<std::uint32_t>(i);
        order.active.push_back(isActive(l));
        order.nodes.push_back(l->m_node);
    }
    ranking.valid = true;
    ranking.scene = scene;
    ranking.sceneGraphRevision = Node::getSceneGraphRevision();
}

void EventDispatcher::rankSubtree(const Node* node, EventListener::Type type, std::vector<EventListener*>& out) const {
    // The reverse of drawing: children are kept in draw order (z, then arrival), so walk them backwards;
    // those with z >= 0 come before their parent, those with z < 0 after it.
    const std::vector<Node*>& children = node->getChildren();
    auto i = static_cast<std::ptrdiff_t>(children.size()) - 1;
    for (; i >= 0 && children[static_cast<std::size_t>(i)]->getLocalZOrder() >= 0; --i) {
        rankSubtree(children[static_cast<std::size_t>(i)], type, out);
    }
    forEachOn(node, [&](EventListener* l) {
        if (l->m_type == type) out.push_back(l);
    });
    for (; i >= 0; --i) rankSubtree(children[static_cast<std::size_t>(i)], type, out);
}

/// One dispatch of one event: the listeners active when it begins, in order, walked in place in the
/// ranking's order (a listener added by a callback waits for the next event). Removed listeners and
/// orders rebuilt meanwhile are kept until the outermost dispatch ends, so none of them can go while
/// it walks them.
class EventDispatcher::DispatchScope {
public:
    DispatchScope(EventDispatcher& dispatcher, EventListener::Type type)
        : m_dispatcher(dispatcher), m_order(*dispatcher.ranked(type).order),
          m_active(dispatcher.m_dispatchDepth == 0 ? dispatcher.m_scratch : m_own),
          m_sceneGraphRevision(Node::getSceneGraphRevision()), m_listenerChanges(dispatcher.m_listenerChanges) {
        ++m_dispatcher.m_dispatchDepth;
        ++m_order.walkers;
        m_active.assign(m_order.active.begin(), m_order.active.end());
    }
    ~DispatchScope() {
        --m_order.walkers;
        if (--m_dispatcher.m_dispatchDepth > 0) return;
        m_dispatcher.m_parkedOrders.clear();
        if (m_dispatcher.m_graveyard.empty()) return;
        // The removed ones go now; a destructor may call back into the dispatcher.
        std::vector<RefPtr<EventListener>> removed = std::move(m_dispatcher.m_graveyard);
        m_dispatcher.m_graveyard.clear();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    /// Places in the order; each holds a listener that may be asked.
    [[nodiscard]] std::size_t size() const { return m_active.size(); }
    /// The listener in place `i`, asked or not (to fetch it ahead of its turn).
    [[nodiscard]] const EventListener* listenerAt(std::size_t i) const { return m_order.listeners[i]; }
    /// The listener in place `i` with its node when its turn comes, if it was active when the dispatch
    /// began and still is (else a null listener). While no node started or stopped running and no
    /// listener's flags or registration changed, each one is as it was when the dispatch began, so its
    /// flags and node are not read again from the listener.
    [[nodiscard]] Asked turn(std::size_t i) const {
        if (!m_active[i]) return {};
        EventListener* listener = m_order.listeners[i];
        if (m_listenerChanges == m_dispatcher.m_listenerChanges && m_sceneGraphRevision == Node::getSceneGraphRevision()) {
            return {listener, m_order.nodes[i]};
        }
        if (!isActive(listener)) return {};
        return {listener, listener->m_node};
    }

private:
    EventDispatcher& m_dispatcher;
    Order& m_order;
    std::vector<unsigned char> m_own; // a nested dispatch's flags
    std::vector<unsigned char>& m_active; // the order's when the dispatch began
    std::uint64_t m_sceneGraphRevision;
    unsigned m_listenerChanges;
};

std::vector<EventListener*> EventDispatcher::getListenersInDispatchOrder(EventListener::Type type) const {
    std::vector<EventListener*> result;
    forEachActive(type, [&](EventListener* l) { result.push_back(l); });
    return result;
}

void EventDispatcher::handleTouch(EventTouch::EventCode code, int id, Vec2 location) {
    if (code == EventTouch::EventCode::Began) {
        touchBegan(id, location);
    } else {
        touchContinued(code, id, location);
    }
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    if (m_gestures.contains(id)) {
        // The host never saw this finger lift: close that gesture before starting the new one.
        touchContinued(EventTouch::EventCode::Cancelled, id, m_gestures[id].touch->getLocation());
    }
    auto it = m_gestures.try_emplace(id).first;
    ++m_gestureChanges;
    it->second.touch = Touch::create(id, location);
    if (!m_enabled) return;

    RefPtr<Touch> touch = it->second.touch;
    EventTouch event(EventTouch::EventCode::Began, {touch.get()});
    DispatchScope dispatch(*this, EventListener::Type::TouchOneByOne);
    unsigned gestureChanges = m_gestureChanges;
    for (std::size_t i = 0; i < dispatch.size(); ++i) {
        // The listeners of a big scene are far apart in memory: start fetching a later one's callback
        // while this one is asked.
        if (i + kBeganPrefetchDistance < dispatch.size()) prefetchBegan(dispatch.listenerAt(i + kBeganPrefetchDistance));
        const Asked asked = dispatch.turn(i);
        auto* listener = static_cast<EventListenerTouchOneByOne*>(asked.listener);
        if (!listener || !listener->onTouchBegan) continue;
        event.setCurrentTarget(asked.node);
        bool claimed = listener->onTouchBegan(touch.get(), &event);
        // NOTE: a callback may have ended this gesture (reset) or removed the listener.
        if (m_gestureChanges != gestureChanges) {
            it = m_gestures.find(id);
            if (it == m_gestures.end() || it->second.touch.get() != touch.get()) return;
            gestureChanges = m_gestureChanges;
        }
        if (!claimed || !listener->m_registered) continue;
        it->second.claimers.emplace_back(listener);
        if (listener->isSwallowTouches()) {
            it->second.swallowed = true;
            return;
        }
    }
    dispatchToAllAtOnce(EventTouch::EventCode::Began, touch.get());
}

void EventDispatcher::touchContinued(EventTouch::EventCode code, int id, Vec2 location) {
    auto it = m_gestures.find(id);
    if (it == m_gestures.end()) return; // a move or lift of a finger we never saw go down
    RefPtr<Touch> touch = it->second.touch;
    touch->moveTo(location);
    bool finished = code != EventTouch::EventCode::Moved;
    // Take the claimers out first when the gesture ends: callbacks may start new touches meanwhile.
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimers = it->second.claimers;
    bool swallowed = it->second.swallowed;
    if (finished) {
        m_gestures.erase(it);
        ++m_gestureChanges;
    }
    if (!m_enabled) return;

    EventTouch event(code, {touch.get()});
    for (const auto& listener : claimers) {
        if (!isActive(listener.get())) continue;
        const auto& callback = code == EventTouch::EventCode::Moved   ? listener->onTouchMoved
                               : code == EventTouch::EventCode::Ended ? listener->onTouchEnded
                                                                      : listener->onTouchCancelled;
        if (!callback) continue;
        event.setCurrentTarget(listener->m_node);
        callback(touch.get(), &event);
    }
    if (!swallowed) dispatchToAllAtOnce(code, touch.get());
}

void EventDispatcher::dispatchToAllAtOnce(EventTouch::EventCode code, Touch* touch) {
    const std::vector<Touch*> touches{touch};
    EventTouch event(code, touches);
    DispatchScope dispatch(*this, EventListener::Type::TouchAllAtOnce);
    for (std::size_t i = 0; i < dispatch.size(); ++i) {
        const Asked asked = dispatch.turn(i);
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(asked.listener);
        if (!listener) continue;
        const auto& callback = code == EventTouch::EventCode::Began   ? listener->onTouchesBegan
                               : code == EventTouch::EventCode::Moved ? listener->onTouchesMoved
                               : code == EventTouch::EventCode::Ended ? listener->onTouchesEnded
                                                                      : listener->onTouchesCancelled;
        if (!callback) continue;
        event.setCurrentTarget(asked.node);
        callback(touches, &event);
    }
}

void EventDispatcher::handleKey(EventKeyboard::KeyCode code, bool pressed) {
    if (!m_enabled) return;
    EventKeyboard event(code, pressed);
    // Keys are not swallowed: every active keyboard listener gets each one.
    DispatchScope dispatch(*this, EventListener::Type::Keyboard);
    for (std::size_t i = 0; i < dispatch.size(); ++i) {
        const Asked asked = dispatch.turn(i);
        auto* listener = static_cast<EventListenerKeyboard*>(asked.listener);
        if (!listener) continue;
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (!callback) continue;
        event.setCurrentTarget(asked.node);
        callback(code, &event);
    }
}

void EventDispatcher::reset() {
    removeAllEventListeners();
    m_gestures.clear();
    ++m_gestureChanges;
    m_enabled = true;
}

} // namespace engine
