#include "ActionManager.h"

#include "Action.h"
#include "Node.h"

#include <algorithm>

namespace engine {

struct ActionManager::Element {
    Node* target = nullptr;                // null once the node let go of this record
    bool paused = false;
    bool dirty = false;                    // queued for the sweep
    std::size_t slot = 0;                  // where m_elements lists it
    std::size_t live = 0;                  // non-null actions
    // The actions, retained, null where removed until the sweep: the first in place (most nodes
    // run one at a time), the rest after it.
    std::size_t size = 0;
    Action* first = nullptr;
    std::vector<Action*> rest;
    Element* nextFree = nullptr;           // the pool's list of free records

    Action*& at(std::size_t i) { return i == 0 ? first : rest[i - 1]; }
    [[nodiscard]] Action* at(std::size_t i) const { return i == 0 ? first : rest[i - 1]; }
    void push(Action* action) {
        if (size++ == 0) {
            first = action;
        } else {
            rest.push_back(action);
        }
    }
    void dropRemoved() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (Action* action = at(i)) at(kept++) = action;
        }
        if (kept == 0) first = nullptr;
        rest.resize(kept > 0 ? kept - 1 : 0);
        size = kept;
    }
    [[nodiscard]] std::size_t indexOf(const Action* action) const {
        for (std::size_t i = 0; i < size; ++i) {
            if (at(i) == action) return i;
        }
        return size;
    }
};

namespace {
constexpr std::size_t kElementsPerBlock = 256;
} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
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
    element->nextFree = nullptr;
    ++m_inUse;
    return element;
}

void ActionManager::freeElement(Element& element) {
    m_elements[element.slot] = nullptr;
    ++m_holes;
    element.target = nullptr;
    element.paused = false;
    element.size = 0;
    element.first = nullptr;
    element.rest.clear();
    element.nextFree = m_free;
    m_free = &element;
    --m_inUse;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = target->m_actionElement;
    if (!element) {
        element = newElement();
        element->target = target;
        element->slot = m_elements.size();
        m_elements.push_back(element);
        target->m_actionElement = element;
        element->paused = paused;
    } else if (element->live == 0) {
        element->paused = paused; // emptied in this frame, not swept yet: it starts over
    }
    action->retain();
    element->push(action);
    ++element->live;
}

void ActionManager::removeAt(Element& element, std::size_t index) {
    Action* action = element.at(index);
    if (!action) return;
    element.at(index) = nullptr;
    --element.live;
    if (!element.dirty) {
        element.dirty = true;
        m_dirty.push_back(&element);
    }
    // What an action holds may go with it, a node and its actions too: no sweep until this returns.
    ++m_releasing;
    action->stop();
    action->release();
    --m_releasing;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) {
        // Not started yet: look through every element.
        for (Element* e : m_elements) {
            if (e && e->indexOf(action) < e->size) {
                element = e;
                break;
            }
        }
    }
    if (!element) return;
    const std::size_t index = element->indexOf(action);
    if (index < element->size) removeAt(*element, index);
    if (!m_updating) collectGarbage();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->size; ++i) {
        if (element->at(i) && element->at(i)->getTag() == tag) {
            removeAt(*element, i);
            break;
        }
    }
    if (!m_updating) collectGarbage();
}

void ActionManager::removeAll(Element& element) {
    for (std::size_t i = 0; i < element.size; ++i) removeAt(element, i);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    removeAll(*element);
    if (!m_updating) collectGarbage();
}

void ActionManager::forgetTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    removeAll(*element);
    // The record stays queued for the sweep, which must not reach the node any more.
    element->target = nullptr;
    target->m_actionElement = nullptr;
    if (!m_updating) collectGarbage();
}

void ActionManager::removeAllActions() {
    for (Element* element : m_elements) {
        if (element) removeAll(*element);
    }
    if (!m_updating) collectGarbage();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (std::size_t i = 0; i < element->size; ++i) {
        Action* action = element->at(i);
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? element->live : 0;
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

void ActionManager::update(float dt) {
    m_updating = true;
    const std::size_t elementCount = m_elements.size();
    for (std::size_t e = 0; e < elementCount; ++e) {
        Element* element = m_elements[e]; // no record is freed while updating: holes stay until the sweep
        if (!element || element->paused || element->live == 0) continue;
        Node* target = element->target;
        target->retain(); // an action may remove its node; it must live to the end of its step
        const std::size_t actionCount = element->size;
        for (std::size_t i = 0; i < actionCount && !element->paused; ++i) {
            Action* action = element->at(i);
            if (!action) continue;
            action->retain();
            if (!action->getTarget()) action->startWithTarget(target);
            action->step(dt);
            // The step may have removed this action (stop by tag from its own call step).
            if (element->at(i) == action && action->isDone()) removeAt(*element, i);
            action->release();
        }
        target->release(); // may destroy the node, which only lets go of its record
    }
    m_updating = false;
    collectGarbage();
}

void ActionManager::collectGarbage() {
    if (m_releasing > 0) return; // the caller sweeps when it is done
    for (Element* element : m_dirty) {
        element->dirty = false;
        element->dropRemoved();
        if (element->live != 0) continue;
        // Emptied: the node lets go of it now, so its next action starts a new element at the end.
        if (element->target) element->target->m_actionElement = nullptr;
        freeElement(*element);
    }
    m_dirty.clear();
    if (m_inUse == 0) {
        // Nothing runs: the whole pool goes at once.
        m_elements.clear();
        m_holes = 0;
        m_free = nullptr;
        m_blocks.clear();
        return;
    }
    if (m_holes == 0 || m_holes * 2 < m_elements.size()) return;
    // Close the holes, keeping the order of first action.
    std::erase(m_elements, nullptr);
    for (std::size_t i = 0; i < m_elements.size(); ++i) m_elements[i]->slot = i;
    m_holes = 0;
}

} // namespace engine
