#pragma once

#include "Ref.h"

/// Member function of an engine object that takes the sender: what a `Selector` calls.
using SelectorFunction = void (engine::Ref::*)(engine::Ref* sender);

/// Turns a member function of a class derived from `engine::Ref` into a `SelectorFunction`.
/// Usage: `button->setSelectorRelease(this, selectorOf(&MainPage::onHome));`
template <class T>
[[nodiscard]] constexpr SelectorFunction selectorOf(void (T::*fn)(engine::Ref*)) {
    return static_cast<SelectorFunction>(fn);
}

/// The framework's callback: a target object and one of its member functions, called with the sender.
/// The target is not retained: whoever sets a selector clears it before the target goes away.
struct Selector {
    SelectorFunction memberFunction = nullptr;
    engine::Ref* target = nullptr;

    /// Overwrites the pair; a null target or function leaves the selector unset.
    void set(engine::Ref* newTarget, SelectorFunction newFunction) {
        if (!newTarget || !newFunction) {
            clear();
            return;
        }
        target = newTarget;
        memberFunction = newFunction;
    }
    void clear() {
        target = nullptr;
        memberFunction = nullptr;
    }
    [[nodiscard]] bool isSet() const { return target != nullptr && memberFunction != nullptr; }

    /// Calls target.memberFunction(sender); an unset selector does nothing.
    void call(engine::Ref* sender) const {
        if (isSet()) (target->*memberFunction)(sender);
    }
};
