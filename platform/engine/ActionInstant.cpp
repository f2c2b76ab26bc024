/*
 * Implements the actions that do their whole work in a single update. Run alone, an action works
 * through step, which marks it done and calls update; inside a sequence, spawn or repeat, update
 * is called directly. Factories return autoreleased objects, so whoever keeps one must retain it.
 */
#include "ActionInstant.h"

#include "Log.h"
#include "Node.h"

namespace engine {

namespace {
template <class T>
T* make() {
    auto* action = new T();
    action->autorelease();
    return action;
}
} // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Reset so the same action can run again.
    m_done = false;
}

void ActionInstant::step(float) {
    // Set before the update, which may stop this action or remove its node; nothing is touched
    // afterwards.
    m_done = true;
    update(1.f);
}

ActionInstant* ActionInstant::reverse() const {
    logWarning("ACTION: this action has no reverse");
    return nullptr;
}

Show* Show::create() { return make<Show>(); }

void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}

ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return make<Hide>(); }

void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

ActionInstant* Hide::reverse() const { return Show::create(); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = make<RemoveSelf>();
    action->m_cleanup = cleanup;
    return action;
}

void RemoveSelf::update(float) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = make<CallFunc>();
    action->m_function = std::move(function);
    return action;
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    // Still gives an action, one whose update does nothing, instead of null.
    if (!target || !selector) return create(std::function<void()>{});
    return create([target, selector] { (target->*selector)(); });
}

void CallFunc::update(float) {
    if (!m_function) return;
    // NOTE: the call may stop this very action (and the sequence holding it); keep the closure alive.
    std::function<void()> function = m_function;
    function();
}

// A call has no opposite, so reversing repeats the same call and lets a sequence holding it be
// reversed.
ActionInstant* CallFunc::reverse() const { return create(m_function); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = make<CallFuncN>();
    action->m_function = std::move(function);
    return action;
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    if (!target || !selector) return create(std::function<void(Node*)>{});
    return create([target, selector](Node* sender) { (target->*selector)(sender); });
}

void CallFuncN::update(float) {
    if (!m_function || !m_target) return;
    // Copied for the same reason as in CallFunc: the call may stop this action.
    std::function<void(Node*)> function = m_function;
    function(m_target);
}

ActionInstant* CallFuncN::reverse() const { return create(m_function); }

} // namespace engine
