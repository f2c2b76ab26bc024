#pragma once

#include "Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Member function an observer runs for a notification; it receives the posted object.
using NotificationSelector = void (Ref::*)(Ref*);

/// Name-keyed notifications, delivered synchronously on the posting thread in registration order.
/// Observers are not retained: a target removes itself (usually in its destructor). Main thread only.
/// Usage: `center.addObserver(this, &Kid::onFood, "NOTIFY_KidEatFood");`
///        `center.postNotification("NOTIFY_KidEatFood", object);`
class NotificationCenter {
public:
    static NotificationCenter& getInstance();

    /// Registers `target` for `name`. With an object filter, only posts carrying that very object reach
    /// it. A second registration of the same target and name is ignored (the first one stays).
    void addObserver(Ref* target, NotificationSelector selector, const std::string& name, Ref* object = nullptr);
    template <class T>
    void addObserver(T* target, void (T::*selector)(Ref*), const std::string& name, Ref* object = nullptr) {
        addObserver(static_cast<Ref*>(target), static_cast<NotificationSelector>(selector), name, object);
    }

    void removeObserver(Ref* target, const std::string& name);   ///< no-op when not registered
    int removeAllObservers(Ref* target);                          ///< returns how many were removed

    /// Runs every observer of `name` registered before the post began. Observers removed during the post
    /// (by an earlier observer) are skipped; observers added during it wait for the next post.
    void postNotification(const std::string& name, Ref* object = nullptr);

    [[nodiscard]] bool hasObserver(const Ref* target, const std::string& name) const;
    [[nodiscard]] std::size_t observerCount() const { return m_observers.size(); }

    /// One function told the name of every post before its observers run, whether or not any observes
    /// it: the host's record of what a run posted. Null removes it; `reset` removes it too.
    using PostTap = std::function<void(const std::string& name)>;
    void setPostTap(PostTap tap) { m_postTap = std::move(tap); }

    void reset();   ///< forgets every observer and the post tap (tests start fresh)

private:
    struct Observer {
        Ref* target;
        NotificationSelector selector;
        std::string name;
        Ref* object;
        bool removed = false;   // set when removed while a post may still hold it
    };

    NotificationCenter() = default;

    // shared_ptr so that a post in progress keeps the entries it is walking alive after removal.
    std::vector<std::shared_ptr<Observer>> m_observers;
    PostTap m_postTap;
};

} // namespace engine
