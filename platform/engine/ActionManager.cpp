#include "ActionManager.h"

#include "Action.h"
#include "Node.h"
#include "SlotList.h"

#include <algorithm>
#include <cstdint>

namespace engine {

// NOTE: 32 bytes and aligned to them, so one cache line holds two records and none straddles two:
// a scene's exit and clean-up touch each node's record, and at scale every touch is a miss.
struct alignas(32) ActionManager::Element {
    union {
        Node* target = nullptr;            // null once the node let go of this record
        Element* nextFree;                 // while in the pool's list of free records
    };
    // The actions, retained, in order; null where removed until the record is tidied. The first in
    // place (most nodes run one at a time), the rest in a vector made for a second one.
    Action* first = nullptr;
    std::vector<Action*>* rest = nullptr;
    std::uint32_t slot = 0;                // where m_elements lists it
    bool paused = false;
    bool dirty = false;                    // queued for the sweep

    [[nodiscard]] std::size_t count() const { return rest ? rest->size() + 1 : (first ? 1 : 0); }
    Action*& at(std::size_t i) { return i == 0 ? first : (*rest)[i - 1]; }
    [[nodiscard]] Action* at(std::size_t i) const { return i == 0 ? first : (*rest)[i - 1]; }
    [[nodiscard]] std::size_t live() const {
        std::size_t n = first ? 1 : 0;
        if (rest) n += rest->size() - static_cast<std::size_t>(std::count(rest->begin(), rest->end(), nullptr));
        return n;
    }
    void push(Action* action) {
        if (count() == 0) {
            first = action;
            return;
        }
        if (!rest) rest = new std::vector<Action*>;
        rest->push_back(action);
    }
    void dropRemoved() {
        const std::size_t size = count();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (Action* action = at(i)) at(kept++) = action;
        }
        if (kept == 0) first = nullptr;
        if (rest) rest->resize(kept > 0 ? kept - 1 : 0);
    }
    [[nodiscard]] std::size_t indexOf(const Action* action) const {
        const std::size_t size = count();
        for (std::size_t i = 0; i < size; ++i) {
            if (at(i) == action) return i;
        }
        return size;
    }
};
static_assert(sizeof(ActionManager::Element) == 32);

namespace {
constexpr std::size_t kElementsPerBlock = 256;
constexpr std::size_t kFewHoles = 64; // below this many, adding leaves the holes to the update
} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

inline ActionManager::Element* ActionManager::find(const Node* target) const {
    return target ? target->m_actionElement : nullptr;
}

ActionManager::Element* ActionManager::newElement() {
    if (!m_free) {
        // NOTE: records come in blocks, so a scene of many nodes costs few allocations, and they go
        // back to the pool, never to the heap one by one; the blocks go when no record is in use.
        m_blocks.push_back(std::make_unique<Element[]>(kElementsPerBlock));
        Element* block = m_blocks.back().get();
        for (std::size_t i = kElementsPerBlock; i-- > 0;) {
            block[i].nextFree = m_free;
            m_free = &block[i];
        }
    }
    Element* element = m_free;
    m_free = element->nextFree;
    element->target = nullptr;
    ++m_inUse;
    return element;
}

inline void ActionManager::freeElement(Element& element) {
    m_elements[element.slot] = nullptr;
    ++m_holes;
    delete element.rest;
    element.rest = nullptr;
    element.first = nullptr;
    element.paused = false;
    element.dirty = false;
    element.nextFree = m_free;
    m_free = &element;
    if (--m_inUse == 0) {
        // Nothing runs: the whole pool goes at once.
        m_elements.clear();
        m_holes = 0;
        m_free = nullptr;
        m_blocks.clear();
    }
}

namespace {
// Where a record is listed.
constexpr auto slotOf = [](ActionManager::Element& element) -> std::uint32_t& { return element.slot; };
} // namespace

void ActionManager::closeHoles() {
    detail::closeHoles(m_elements, slotOf);
    m_holes = 0;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = target->m_actionElement;
    if (!element) {
        // Many nodes went since the last update (a scene built while the Director is paused): close
        // their holes before the list grows on.
        if (!m_updating && m_holes > kFewHoles && m_holes * 2 > m_elements.size()) closeHoles();
        element = newElement();
        element->target = target;
        element->slot = static_cast<std::uint32_t>(m_elements.size());
        m_elements.push_back(element);
        target->m_actionElement = element;
        element->paused = paused;
    } else if (element->live() == 0) {
        element->paused = paused; // emptied in this frame, not swept yet: it starts over
    }
    action->retain();
    element->push(action);
}

inline void ActionManager::removeAt(Element& element, std::size_t index) {
    Action* action = element.at(index);
    if (!action) return;
    element.at(index) = nullptr;
    // What an action holds may go with it, a node and its actions too: nothing is freed until this
    // returns.
    ++m_releasing;
    action->stop();
    action->release();
    --m_releasing;
}

inline void ActionManager::queue(Element& element) {
    if (element.dirty) return;
    element.dirty = true;
    m_dirty.push_back(&element);
}

inline void ActionManager::settle(Element& element) {
    if (m_updating || m_releasing > 0) {
        queue(element);
        return;
    }
    // A record queued meanwhile (its node went inside a release) is the sweep's.
    if (!element.dirty) tidy(element);
    if (!m_dirty.empty()) collectGarbage();
}

inline void ActionManager::tidy(Element& element) {
    if (element.live() != 0) {
        element.dropRemoved();
        return;
    }
    // Emptied: the node lets go of it now, so its next action starts a new record at the end.
    if (element.target) element.target->m_actionElement = nullptr;
    freeElement(element);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) {
        // Not started yet: look through every element.
        for (Element* e : m_elements) {
            if (e && e->indexOf(action) < e->count()) {
                element = e;
                break;
            }
        }
    }
    if (!element) return;
    const std::size_t index = element->indexOf(action);
    if (index == element->count()) return;
    removeAt(*element, index);
    settle(*element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    const std::size_t count = element->count();
    for (std::size_t i = 0; i < count; ++i) {
        if (element->at(i) && element->at(i)->getTag() == tag) {
            removeAt(*element, i);
            settle(*element);
            return;
        }
    }
}

inline void ActionManager::removeAll(Element& element) {
    // Actions started by a stop are stopped too.
    for (std::size_t i = 0; i < element.count(); ++i) removeAt(element, i);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    removeAll(*element);
    settle(*element);
}

void ActionManager::forgetTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    removeAll(*element);
    // A record left for the sweep must not reach the node any more.
    element->target = nullptr;
    target->m_actionElement = nullptr;
    settle(*element);
}

void ActionManager::removeAllActions() {
    ++m_releasing; // everything goes through the sweep
    for (std::size_t e = 0; e < m_elements.size(); ++e) {
        if (Element* element = m_elements[e]) {
            removeAll(*element);
            queue(*element);
        }
    }
    --m_releasing;
    if (!m_updating && m_releasing == 0) collectGarbage();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (std::size_t i = 0; i < element->count(); ++i) {
        Action* action = element->at(i);
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? element->live() : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* element = find(target);
    return element && element->paused;
}

[[gnu::always_inline]] inline void ActionManager::stepAt(Element& element, std::size_t index, Action* action, Node* target, float dt) {
    action->retain();
    if (!action->getTarget()) action->startWithTarget(target);
    action->step(dt);
    // The step may have removed this action (stop by tag from its own call step).
    if (element.at(index) == action && action->isDone()) {
        removeAt(element, index);
        queue(element);
    }
    action->release();
}

void ActionManager::update(float dt) {
    m_updating = true;
    // The walk closes the holes as it goes: no record is freed while updating, and records added
    // meanwhile are appended beyond `elementCount`.
    const std::size_t elementCount = m_elements.size();
    std::size_t kept = 0;
    for (std::size_t e = 0; e < elementCount; ++e) {
        if (!m_elements[e]) continue;
        Element* element = &detail::keepAt(m_elements, e, kept++, slotOf);
        if (element->paused) continue;
        Node* target = element->target;
        if (!element->rest) {
            // Most nodes run one action at a time.
            Action* action = element->first;
            if (!action || !target) continue;
            target->retain(); // an action may remove its node; it must live to the end of its step
            stepAt(*element, 0, action, target, dt);
            target->release(); // may destroy the node, which only lets go of its record
            continue;
        }
        if (!target) continue;
        target->retain();
        const std::size_t actionCount = element->count();
        for (std::size_t i = 0; i < actionCount && !element->paused; ++i) {
            if (Action* action = element->at(i)) stepAt(*element, i, action, target, dt);
        }
        target->release();
    }
    if (kept != elementCount) {
        for (std::size_t e = elementCount; e < m_elements.size(); ++e) detail::keepAt(m_elements, e, kept++, slotOf);
        m_elements.resize(kept);
    }
    m_holes = 0;
    m_updating = false;
    collectGarbage();
}

void ActionManager::collectGarbage() {
    if (m_releasing > 0) return; // the caller sweeps when it is done
    // NOTE: by index: freeing the last record in use clears the pool, and the list with it.
    while (!m_dirty.empty()) {
        Element* element = m_dirty.back();
        m_dirty.pop_back();
        element->dirty = false;
        tidy(*element);
    }
}

} // namespace engine
