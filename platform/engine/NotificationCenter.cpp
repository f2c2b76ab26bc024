/*
 * Keeps one flat list of shared entries and delivers a post from a local copy of the matching
 * ones. Each entry's flag links the two: whatever takes an entry off the list also sets it, so a
 * post under way passes over it. Registration, removal and posting are all linear scans.
 */
#include "NotificationCenter.h"

#include "EngineReset.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter* instance = [] {
        auto* center = new NotificationCenter; // never destroyed
        // The bare pointer stays valid because the instance is never deleted.
        addResetHook([center] { center->reset(); });
        return center;
    }();
    return *instance;
}

void NotificationCenter::addObserver(Ref* target, NotificationSelector selector, const std::string& name,
                                     Ref* object) {
    // Selector and object filter are not part of the key: registering a target for one name with
    // filter A, then B, keeps only A.
    if (!target || !selector || hasObserver(target, name)) return;
    m_observers.push_back(std::make_shared<Observer>(Observer{target, selector, name, object}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target || o->name != name) return false;
        o->removed = true;
        return true;
    });
}

int NotificationCenter::removeAllObservers(Ref* target) {
    return static_cast<int>(std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target) return false;
        o->removed = true;
        return true;
    }));
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    if (m_postTap) m_postTap(name);
    // Callbacks may add or remove observers, which would invalidate iterators into the member
    // list.
    std::vector<std::shared_ptr<Observer>> receivers;
    for (const auto& o : m_observers) {
        // A filtered entry never matches a post with a null object.
        if (o->name == name && (!o->object || o->object == object)) receivers.push_back(o);
    }
    for (const auto& o : receivers) {
        // NOTE: an earlier observer may have removed this one (or destroyed its target) meanwhile.
        if (o->removed) continue;
        (o->target->*(o->selector))(object);
    }
}

bool NotificationCenter::hasObserver(const Ref* target, const std::string& name) const {
    return std::any_of(m_observers.begin(), m_observers.end(),
                       [&](const std::shared_ptr<Observer>& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::reset() {
    // Flag before clearing, so a reset made inside a callback also stops the remaining receivers.
    for (auto& o : m_observers) o->removed = true;
    m_observers.clear();
    m_postTap = nullptr;
}

} // namespace engine
