#include "ActionManager.h"

#include "Action.h"
#include "Node.h"

#include <algorithm>

namespace engine {

struct ActionManager::Element {
    Node* target = nullptr;                // null once the node let go of this record (a hole)
    bool paused = false;
    bool dirty = false;                    // queued for the sweep
    std::size_t live = 0;                  // non-null entries of `actions`
    std::vector<Action*> actions;          // retained; null where removed, until the sweep
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
    return target ? target->m_actionElement : nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = target->m_actionElement;
    if (!element) {
        m_elements.push_back(std::make_unique<Element>());
        element = m_elements.back().get();
        element->target = target;
        target->m_actionElement = element;
        element->paused = paused;
    } else if (element->live == 0) {
        element->paused = paused; // emptied in this frame, not swept yet: it starts over
    }
    action->retain();
    element->actions.push_back(action);
    ++element->live;
}

void ActionManager::removeAt(Element& element, std::size_t index) {
    Action* action = element.actions[index];
    if (!action) return;
    element.actions[index] = nullptr;
    --element.live;
    if (!element.dirty) {
        element.dirty = true;
        m_dirty.push_back(&element);
    }
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) {
        // Not started yet: look through every element.
        for (auto& e : m_elements) {
            auto it = std::find(e->actions.begin(), e->actions.end(), action);
            if (it != e->actions.end()) {
                element = e.get();
                break;
            }
        }
    }
    if (!element) return;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end()) removeAt(*element, static_cast<std::size_t>(it - element->actions.begin()));
    if (!m_updating) collectGarbage();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeAt(*element, i);
            break;
        }
    }
    if (!m_updating) collectGarbage();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) removeAt(*element, i);
    if (!m_updating) collectGarbage();
}

void ActionManager::forgetTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) removeAt(*element, i);
    // The record stays queued for the sweep, which must not reach the node any more.
    element->target = nullptr;
    target->m_actionElement = nullptr;
    if (!m_updating) collectGarbage();
}

void ActionManager::removeAllActions() {
    for (auto& element : m_elements) {
        for (std::size_t i = 0; i < element->actions.size(); ++i) removeAt(*element, i);
    }
    if (!m_updating) collectGarbage();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (Action* action : element->actions) {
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
        Element& element = *m_elements[e];
        if (element.paused || element.live == 0) continue;
        Node* target = element.target;
        target->retain(); // an action may remove its node; it must live to the end of its step
        const std::size_t actionCount = element.actions.size();
        for (std::size_t i = 0; i < actionCount && !element.paused; ++i) {
            Action* action = element.actions[i];
            if (!action) continue;
            action->retain();
            if (!action->getTarget()) action->startWithTarget(target);
            action->step(dt);
            // The step may have removed this action (stop by tag from its own call step).
            if (element.actions[i] == action && action->isDone()) removeAt(element, i);
            action->release();
        }
        target->release(); // may destroy the node, which only marks its element empty
    }
    m_updating = false;
    collectGarbage();
}

void ActionManager::collectGarbage() {
    for (Element* element : m_dirty) {
        element->dirty = false;
        auto& list = element->actions;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        if (element->live != 0) continue;
        // Emptied: the node lets go of it now, so its next action starts a new element at the end.
        if (element->target) element->target->m_actionElement = nullptr;
        element->target = nullptr;
        ++m_holes;
    }
    m_dirty.clear();
    if (m_holes == 0 || m_holes * 2 < m_elements.size()) return;
    // Close the holes, keeping the order of first action.
    std::erase_if(m_elements, [](const std::unique_ptr<Element>& element) { return element->target == nullptr; });
    m_holes = 0;
}

} // namespace engine
