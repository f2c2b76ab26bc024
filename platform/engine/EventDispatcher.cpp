#include "EventDispatcher.h"

#include "Director.h"
#include "EditBox.h"
#include "EventListenerKeyboard.h"
#include "EventListenerTouchAllAtOnce.h"
#include "EventListenerTouchOneByOne.h"
#include "Log.h"
#include "Node.h"
#include "Scene.h"
#include "Touch.h"

#include <algorithm>

namespace engine {
namespace {

// Ranks every node of the running scene in touch order: the reverse of drawing, so children with
// z >= 0 (highest z, then latest arrival, first) come before their parent and children with z < 0 after.
class TouchOrder {
public:
    explicit TouchOrder(Node* root) {
        if (root) visit(root);
    }
    /// -1 when the node is not in the running scene.
    [[nodiscard]] int rankOf(Node* node) const {
        auto it = m_rank.find(node);
        return it == m_rank.end() ? -1 : it->second;
    }

private:
    void visit(Node* node) {
        // Children are kept in draw order (z, then arrival); walk them backwards.
        const std::vector<Node*>& children = node->getChildren();
        auto i = static_cast<std::ptrdiff_t>(children.size()) - 1;
        for (; i >= 0 && children[static_cast<std::size_t>(i)]->getLocalZOrder() >= 0; --i) {
            visit(children[static_cast<std::size_t>(i)]);
        }
        m_rank.emplace(node, m_next++);
        for (; i >= 0; --i) visit(children[static_cast<std::size_t>(i)]);
    }

    std::unordered_map<Node*, int> m_rank;
    int m_next = 0;
};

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

bool EventDispatcher::adopt(EventListener* listener) {
    if (!listener) return false;
    if (listener->m_registered) {
        logWarning("EVENTS: listener already registered; the second registration is refused");
        return false;
    }
    listener->m_registered = true;
    listener->m_paused = false;
    listener->m_registrationOrder = m_nextRegistration++;
    m_listeners.emplace_back(listener);
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        logWarning("EVENTS: scene-graph listener without a node refused");
        return;
    }
    if (!adopt(listener)) return;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (fixedPriority == 0) {
        logWarning("EVENTS: fixed priority 0 belongs to the scene graph; listener refused");
        return;
    }
    if (!adopt(listener)) return;
    listener->m_node = nullptr;
    listener->m_fixedPriority = fixedPriority;
}

void EventDispatcher::detach(EventListener* listener) {
    listener->m_registered = false;
    listener->m_node = nullptr;
    for (auto& [id, gesture] : m_gestures) {
        std::erase_if(gesture.claimers, [&](const auto& c) { return c.get() == listener; });
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->m_registered) return;
    // Keep it alive past the erase: the caller may hold it only through us.
    RefPtr<EventListener> keep(listener);
    detach(listener);
    std::erase_if(m_listeners, [&](const auto& l) { return l.get() == listener; });
}

template <class Fn>
void EventDispatcher::forTargets(Node* target, bool recursive, Fn&& fn) {
    if (!target) return;
    fn(target);
    if (!recursive) return;
    // Copy: the callback may change the tree (a listener removal never does, but keep it safe).
    std::vector<Node*> children(target->getChildren().begin(), target->getChildren().end());
    for (Node* child : children) forTargets(child, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    std::vector<RefPtr<EventListener>> removed;
    forTargets(target, recursive, [&](Node* node) {
        for (const auto& l : m_listeners) {
            if (l->m_node == node) removed.push_back(l);
        }
    });
    for (const auto& l : removed) removeEventListener(l.get());
}

void EventDispatcher::removeAllEventListeners() {
    auto all = std::move(m_listeners);
    m_listeners.clear();
    for (const auto& l : all) detach(l.get());
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    forTargets(target, recursive, [&](Node* node) {
        for (const auto& l : m_listeners) {
            if (l->m_node == node) l->m_paused = true;
        }
    });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    forTargets(target, recursive, [&](Node* node) {
        for (const auto& l : m_listeners) {
            if (l->m_node == node) l->m_paused = false;
        }
    });
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->m_registered || listener->m_node) return;
    if (fixedPriority == 0) {
        logWarning("EVENTS: fixed priority 0 belongs to the scene graph; priority left unchanged");
        return;
    }
    listener->m_fixedPriority = fixedPriority;
}

bool EventDispatcher::hasEventListener(const EventListener* listener) const {
    return std::any_of(m_listeners.begin(), m_listeners.end(), [&](const auto& l) { return l.get() == listener; });
}

bool EventDispatcher::isActive(const EventListener* listener) {
    return listener->m_registered && listener->m_enabled && !listener->m_paused &&
           (!listener->m_node || listener->m_node->isRunning());
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Type type) const {
    struct Entry {
        int group;   // 0: fixed < 0, 1: scene graph, 2: fixed > 0
        int key;     // priority, or rank in the scene
        unsigned order;
        EventListener* listener;
    };
    std::vector<Entry> entries;
    bool anySceneGraph = false;
    for (const auto& l : m_listeners) {
        if (l->m_type == type && l->m_node) anySceneGraph = true;
    }
    // Only walk the scene when a node listener of this type exists.
    TouchOrder order(anySceneGraph ? Director::getInstance()->getRunningScene() : nullptr);
    for (const auto& l : m_listeners) {
        if (l->m_type != type || !isActive(l.get())) continue;
        if (l->m_node) {
            int rank = order.rankOf(l->m_node);
            if (rank >= 0) entries.push_back({1, rank, l->m_registrationOrder, l.get()});
        } else {
            entries.push_back({l->m_fixedPriority < 0 ? 0 : 2, l->m_fixedPriority, l->m_registrationOrder, l.get()});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        return a.order < b.order;
    });
    std::vector<RefPtr<EventListener>> result;
    result.reserve(entries.size());
    for (const auto& e : entries) result.emplace_back(e.listener);
    return result;
}

std::vector<EventListener*> EventDispatcher::getListenersInDispatchOrder(EventListener::Type type) const {
    std::vector<EventListener*> result;
    for (const auto& l : orderedListeners(type)) result.push_back(l.get());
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
    Gesture& gesture = m_gestures[id];
    gesture.touch = Touch::create(id, location);
    if (!m_enabled) return;

    RefPtr<Touch> touch = gesture.touch;
    EventTouch event(EventTouch::EventCode::Began, {touch.get()});
    // The order is fixed before anyone is asked, so a listener added by a callback waits for the next touch.
    for (const auto& l : orderedListeners(EventListener::Type::TouchOneByOne)) {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!isActive(listener) || !listener->onTouchBegan) continue;
        event.setCurrentTarget(listener->m_node);
        bool claimed = listener->onTouchBegan(touch.get(), &event);
        // NOTE: a callback may have ended this gesture (reset) or removed the listener.
        auto it = m_gestures.find(id);
        if (it == m_gestures.end() || it->second.touch.get() != touch.get()) return;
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
    if (finished) m_gestures.erase(it);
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
    for (const auto& l : orderedListeners(EventListener::Type::TouchAllAtOnce)) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l.get());
        if (!isActive(listener)) continue;
        const auto& callback = code == EventTouch::EventCode::Began   ? listener->onTouchesBegan
                               : code == EventTouch::EventCode::Moved ? listener->onTouchesMoved
                               : code == EventTouch::EventCode::Ended ? listener->onTouchesEnded
                                                                      : listener->onTouchesCancelled;
        if (!callback) continue;
        event.setCurrentTarget(listener->m_node);
        callback(touches, &event);
    }
}

void EventDispatcher::handleKey(EventKeyboard::KeyCode code, bool pressed) {
    if (!m_enabled) return;
    EventKeyboard event(code, pressed);
    // Keys are not swallowed: every active keyboard listener gets each one.
    for (const auto& l : orderedListeners(EventListener::Type::Keyboard)) {
        auto* listener = static_cast<EventListenerKeyboard*>(l.get());
        if (!isActive(listener)) continue;
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (!callback) continue;
        event.setCurrentTarget(listener->m_node);
        callback(code, &event);
    }
}

void EventDispatcher::reset() {
    removeAllEventListeners();
    m_gestures.clear();
    m_enabled = true;
}

} // namespace engine
