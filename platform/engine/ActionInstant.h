#pragma once

#include "Action.h"

#include <functional>
#include <type_traits>

namespace engine {

/// An action that happens at once, on its first step (or when a sequence reaches it).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override { return m_done; }
    [[nodiscard]] ActionInstant* reverse() const override;

protected:
    ActionInstant() = default;

private:
    bool m_done = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    [[nodiscard]] ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    [[nodiscard]] ActionInstant* reverse() const override;
};

/// Removes the node from its parent, with clean-up unless told otherwise.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool m_cleanup = true;
};

/// Calls a closure, or a member function `void ()` of a target that must outlive the action
/// (the target is not retained; usually it is the node running the action).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    template <class T>
        requires(std::is_base_of_v<Ref, T> && !std::is_same_v<T, Ref>)
    static CallFunc* create(T* target, void (T::*selector)()) {
        return create(static_cast<Ref*>(target), static_cast<SEL_CallFunc>(selector));
    }
    void update(float t) override;
    [[nodiscard]] ActionInstant* reverse() const override;

private:
    std::function<void()> m_function;
};

/// Calls a closure given the node running the action, or a member function `void (Ref* sender)`
/// of a target with the node as the sender.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    template <class T>
        requires(std::is_base_of_v<Ref, T> && !std::is_same_v<T, Ref>)
    static CallFuncN* create(T* target, void (T::*selector)(Ref*)) {
        return create(static_cast<Ref*>(target), static_cast<SEL_CallFuncN>(selector));
    }
    void update(float t) override;
    [[nodiscard]] ActionInstant* reverse() const override;

private:
    std::function<void(Node*)> m_function;
};

} // namespace engine
