/*
 * Holds the defaults of the action base: starting records the target, step and update do nothing,
 * the action counts as done, and reversing warns and gives null.
 */
#include "Action.h"

#include "Log.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::step(float) {}

void Action::update(float) {}

bool Action::isDone() const { return true; }

Action* Action::reverse() const {
    logWarning("ACTION: this action has no reverse");
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    logWarning("ACTION: this action has no reverse");
    return nullptr;
}

} // namespace engine
