#include "Scheduler.h"

#include "Node.h"
#include "PoolAllocated.h"
#include "SlotList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Virtual time is a sum of float steps; a second of 1/60 steps may land a hair below 1.0, and a
// timer due at 1.0 must still fire on the 60th frame.
constexpr double kTimeEpsilon = 1e-5;

/// Holds a target for the length of one call: the call may remove and release it.
void callHolding(Ref* keep, const Scheduler::Callback& callback, float dt) {
    if (!keep) {
        callback(dt);
        return;
    }
    RefPtr<Ref> hold(keep);
    callback(dt);
}
} // namespace

// The records come from the object pool, as the nodes they serve.
struct Scheduler::TargetState : detail::PoolAllocated {
    void* target = nullptr;
    TargetState** slot = nullptr;         // the node's pointer to this record; null when keyed
    TargetState* previous = nullptr;      // the scheduler's list of records
    TargetState* next = nullptr;
    Timer* timers = nullptr;              // live timers only, the latest first, through Timer::nextOfTarget
    UpdateEntry* update = nullptr;        // the live per-frame update
    bool paused = false;
};

// NOTE: what unscheduling and destroying a timer or an update entry touch comes first, so it mostly
// lies in one cache line.
struct Scheduler::Timer : detail::PoolAllocated {
    TargetState* state = nullptr;         // null once dead
    Timer* nextOfTarget = nullptr;
    std::uint32_t slot = 0;               // where m_timers lists it
    bool dead = false;
    bool useDelay = false;
    Callback callback;
    std::string key;
    Ref* keep = nullptr;                  // held around each call
    SEL_SCHEDULE selector = nullptr;      // called on `keep` when set, else `callback`
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    unsigned repeat = 0;
    unsigned timesExecuted = 0;
};

struct Scheduler::UpdateEntry : detail::PoolAllocated {
    static constexpr std::uint32_t kPending = UINT32_MAX; // in m_pendingUpdates

    TargetState* state = nullptr;         // null once dead
    std::uint32_t slot = kPending;        // where m_updates lists it
    bool dead = false;
    int priority = 0;
    Callback callback;
    Ref* keep = nullptr;
};

namespace {
constexpr std::size_t kFewHoles = 64; // below this many, adding leaves the holes to the update

// Where a timer or an update entry is listed.
constexpr auto slotOf = [](auto& record) -> std::uint32_t& { return record.slot; };

/// Drops the holes of a list of records that know their place in it.
template <class T>
void closeHoles(std::vector<std::unique_ptr<T>>& list, std::size_t& holes) {
    detail::closeHoles(list, slotOf);
    holes = 0;
}

/// Destroys a record now and leaves a hole; an all-holes list is emptied.
template <class T>
void dropAt(std::vector<std::unique_ptr<T>>& list, std::size_t slot, std::size_t& holes) {
    list[slot].reset();
    if (++holes == list.size()) {
        list.clear();
        holes = 0;
    }
}
} // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // NOTE: the nodes' pointers are left alone: the Director's scheduler outlives every node.
    while (TargetState* state = m_states) {
        m_states = state->next;
        delete state;
    }
}

inline Scheduler::Key Scheduler::keyOf(Node* target) {
    return target ? Key{target, &target->m_schedulerState, target} : Key{nullptr, nullptr, nullptr};
}

Scheduler::TargetState& Scheduler::stateFor(const Key& key, bool pausedIfNew) {
    if (TargetState* existing = findState(key)) return *existing;
    auto* state = new TargetState;
    state->target = key.target;
    state->paused = pausedIfNew;
    state->next = m_states;
    if (m_states) m_states->previous = state;
    m_states = state;
    if (key.slot) {
        state->slot = key.slot;
        *key.slot = state;
    } else {
        m_targets.emplace(key.target, state);
    }
    return *state;
}

inline Scheduler::TargetState* Scheduler::findState(const Key& key) const {
    if (key.slot) return *key.slot;
    if (m_targets.empty()) return nullptr;
    auto it = m_targets.find(key.target);
    return it == m_targets.end() ? nullptr : it->second;
}

void Scheduler::releaseState(TargetState& state) {
    if (state.slot) {
        *state.slot = nullptr;
    } else {
        m_targets.erase(state.target);
    }
    if (state.previous) state.previous->next = state.next;
    if (state.next) state.next->previous = state.previous;
    if (m_states == &state) m_states = state.next;
    delete &state;
}

Scheduler::Timer* Scheduler::findTimer(const Key& key, SEL_SCHEDULE selector, const std::string& name) const {
    const TargetState* state = findState(key);
    if (!state) return nullptr;
    for (Timer* timer = state->timers; timer; timer = timer->nextOfTarget) {
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == name)) return timer;
    }
    return nullptr;
}

void Scheduler::scheduleTimer(const Callback& callback, SEL_SCHEDULE selector, const Key& key, float intervalSeconds,
                              unsigned repeat, float delaySeconds, bool paused, const std::string& name) {
    if (Timer* existing = findTimer(key, selector, name)) {
        if (!selector) existing->callback = callback;
        configure(*existing, intervalSeconds, repeat, delaySeconds);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->keep = key.keep;
    timer->selector = selector;
    if (!selector) {
        timer->key = name;
        timer->callback = callback;
    }
    configure(*timer, intervalSeconds, repeat, delaySeconds);
    TargetState& state = stateFor(key, paused);
    timer->state = &state;
    timer->nextOfTarget = state.timers;
    state.timers = timer.get();
    // Many timers went since the last update (the Director paused): close their holes first.
    if (!m_updating && m_timerHoles > kFewHoles && m_timerHoles * 2 > m_timers.size()) closeHoles(m_timers, m_timerHoles);
    timer->slot = static_cast<std::uint32_t>(m_timers.size());
    m_timers.push_back(std::move(timer));
}

void Scheduler::schedule(const Callback& callback, void* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused, const std::string& key) {
    if (!callback || !target) return;
    scheduleTimer(callback, nullptr, keyOf(target), intervalSeconds, repeat, delaySeconds, paused, key);
}

void Scheduler::schedule(const Callback& callback, Node* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused, const std::string& key) {
    if (!callback || !target) return;
    scheduleTimer(callback, nullptr, keyOf(target), intervalSeconds, repeat, delaySeconds, paused, key);
}

void Scheduler::schedule(const Callback& callback, void* target, float intervalSeconds, bool paused,
                         const std::string& key) {
    schedule(callback, target, intervalSeconds, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused) {
    if (!selector || !target) return;
    Key key = keyOf(static_cast<void*>(target));
    key.keep = target; // the call may remove and release its own target
    scheduleTimer({}, selector, key, intervalSeconds, repeat, delaySeconds, paused, {});
}

void Scheduler::schedule(SEL_SCHEDULE selector, Node* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused) {
    if (!selector || !target) return;
    scheduleTimer({}, selector, keyOf(target), intervalSeconds, repeat, delaySeconds, paused, {});
}

void Scheduler::configure(Timer& timer, float intervalSeconds, unsigned repeat, float delaySeconds) {
    // Keeps `elapsed`: an update in place must not shift the rhythm.
    timer.interval = std::max(0.f, intervalSeconds);
    timer.repeat = repeat;
    timer.delay = std::max(0.f, delaySeconds);
    timer.useDelay = timer.delay > 0.0;
    timer.timesExecuted = 0;
}

void Scheduler::killTimer(Timer& timer) {
    if (timer.dead) return;
    Timer** link = &timer.state->timers;
    while (*link != &timer) link = &(*link)->nextOfTarget;
    *link = timer.nextOfTarget;
    // It goes now, with what its callback holds, unless the callback may be running (callbacks run
    // only while updating).
    if (!m_updating) {
        dropAt(m_timers, timer.slot, m_timerHoles);
        return;
    }
    timer.dead = true;
    // NOTE: a dead timer never reads its state again, which may go before the timer does.
    timer.state = nullptr;
    m_deadTimers.push_back(&timer);
}

void Scheduler::killUpdate(TargetState& state) {
    UpdateEntry* entry = std::exchange(state.update, nullptr);
    if (!entry) return;
    if (!m_updating) {
        dropAt(m_updates, entry->slot, m_updateHoles); // nothing is pending between frames
        return;
    }
    entry->dead = true;
    entry->state = nullptr;
    m_deadUpdates.push_back(entry);
}

void Scheduler::unscheduleTimer(const Key& key, SEL_SCHEDULE selector, const std::string& name) {
    if (Timer* timer = findTimer(key, selector, name)) killTimer(*timer);
}

void Scheduler::unschedule(const std::string& key, void* target) { unscheduleTimer(keyOf(target), nullptr, key); }

void Scheduler::unschedule(const std::string& key, Node* target) { unscheduleTimer(keyOf(target), nullptr, key); }

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (selector) unscheduleTimer(keyOf(static_cast<void*>(target)), selector, {});
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Node* target) {
    if (selector) unscheduleTimer(keyOf(target), selector, {});
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(keyOf(target), nullptr, key) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return findTimer(keyOf(target), nullptr, key) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return selector && findTimer(keyOf(static_cast<const void*>(target)), selector, {}) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Node* target) const {
    return selector && findTimer(keyOf(target), selector, {}) != nullptr;
}

void Scheduler::scheduleUpdateOf(const Callback& callback, const Key& key, int priority, bool paused) {
    if (!callback || !key.target) return;
    TargetState& state = stateFor(key, paused);
    if (state.update) {
        if (state.update->priority == priority) return;
        killUpdate(state);
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->state = &state;
    entry->keep = key.keep;
    entry->priority = priority;
    entry->callback = callback;
    state.update = entry.get();
    if (m_updating) {
        m_pendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    scheduleUpdateOf(callback, keyOf(target), priority, paused);
}

void Scheduler::scheduleUpdate(const Callback& callback, Node* target, int priority, bool paused) {
    scheduleUpdateOf(callback, keyOf(target), priority, paused);
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    static_assert(sizeof(UpdateEntry) <= 64, "an update entry fits a cache line");
    if (m_updateHoles > 0) closeHoles(m_updates, m_updateHoles);
    // Equal priorities keep the order of scheduling: insert after every entry of the same priority.
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), entry->priority,
                               [](int priority, const std::unique_ptr<UpdateEntry>& e) { return priority < e->priority; });
    at = m_updates.insert(at, std::move(entry));
    for (auto it = at; it != m_updates.end(); ++it) (*it)->slot = static_cast<std::uint32_t>(it - m_updates.begin());
}

void Scheduler::unscheduleUpdateOf(const Key& key) {
    TargetState* state = findState(key);
    if (!state || !state->update) return;
    killUpdate(*state);
}

void Scheduler::unscheduleUpdate(void* target) { unscheduleUpdateOf(keyOf(target)); }

void Scheduler::unscheduleUpdate(Node* target) { unscheduleUpdateOf(keyOf(target)); }

bool Scheduler::isUpdateScheduled(const void* target) const {
    const TargetState* state = findState(keyOf(target));
    return state && state->update;
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    const TargetState* state = findState(keyOf(target));
    return state && state->update;
}

void Scheduler::unscheduleAllOf(const Key& key) {
    TargetState* state = findState(key);
    if (!state) return;
    while (state->timers) killTimer(*state->timers);
    killUpdate(*state);
    // Nothing refers to the record any more (dead entries forgot it), so it goes at once, mid-frame
    // too: a target destroyed now leaves no pause state behind for a newcomer at its address.
    releaseState(*state);
}

void Scheduler::unscheduleAllForTarget(void* target) { unscheduleAllOf(keyOf(target)); }

void Scheduler::unscheduleAllForTarget(Node* target) {
    // Called for every node at clean-up and destruction; most have nothing scheduled.
    if (target && (target->m_schedulerState || !m_targets.empty())) unscheduleAllOfNode(target);
}

void Scheduler::unscheduleAllOfNode(Node* target) {
    if (target->m_schedulerState) unscheduleAllOf(keyOf(target));
    // What was keyed by the node's address as a plain pointer ends with it too.
    if (!m_targets.empty()) unscheduleAllOf(keyOf(static_cast<void*>(target)));
}

void Scheduler::unscheduleAll() {
    for (TargetState* state = m_states; state; state = state->next) {
        while (state->timers) killTimer(*state->timers);
        killUpdate(*state);
    }
    if (m_updating) return;
    while (m_states) releaseState(*m_states);
}

void Scheduler::pauseTarget(void* target) {
    if (target) stateFor(keyOf(target), true).paused = true;
}

void Scheduler::pauseTarget(Node* target) {
    if (target) stateFor(keyOf(target), true).paused = true;
}

void Scheduler::pauseTargetIfScheduled(void* target) {
    if (TargetState* state = findState(keyOf(target))) state->paused = true;
}

void Scheduler::pauseTargetIfScheduled(Node* target) {
    if (TargetState* state = findState(keyOf(target))) state->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (TargetState* state = findState(keyOf(target))) state->paused = false;
}

void Scheduler::resumeTarget(Node* target) {
    if (TargetState* state = findState(keyOf(target))) state->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    const TargetState* state = findState(keyOf(target));
    return state && state->paused;
}

bool Scheduler::isTargetPaused(const Node* target) const {
    const TargetState* state = findState(keyOf(target));
    return state && state->paused;
}

std::size_t Scheduler::getTimerCount() const {
    std::size_t count = 0;
    for (const auto& timer : m_timers) count += timer && !timer->dead ? 1 : 0;
    return count;
}

void Scheduler::update(float dt) {
    m_updating = true;

    // The walks close the holes as they go: nothing is destroyed while updating. Entries scheduled
    // meanwhile wait in m_pendingUpdates, so the size holds.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        if (!m_updates[i]) continue;
        UpdateEntry& entry = detail::keepAt(m_updates, i, kept++, slotOf);
        if (entry.dead || entry.state->paused) continue;
        callHolding(entry.keep, entry.callback, dt);
    }
    m_updates.resize(kept);
    m_updateHoles = 0;

    const std::size_t timerCount = m_timers.size(); // timers added by callbacks start next frame
    kept = 0;
    for (std::size_t i = 0; i < timerCount; ++i) {
        if (!m_timers[i]) continue;
        Timer& timer = detail::keepAt(m_timers, i, kept++, slotOf);
        if (timer.dead || timer.state->paused) continue;
        timer.elapsed += dt;
        const double due = timer.useDelay ? timer.delay : timer.interval;
        if (timer.elapsed + kTimeEpsilon < due) continue;
        const double sinceLastCall = timer.elapsed;
        // At most one call per frame; the remainder carries over so the rhythm does not drift.
        timer.elapsed -= due;
        timer.elapsed = timer.interval > 0.0 ? std::fmod(std::max(0.0, timer.elapsed), timer.interval) : 0.0;
        timer.useDelay = false;
        ++timer.timesExecuted;
        if (timer.selector) {
            RefPtr<Ref> hold(timer.keep); // the call may remove and release its own target
            (timer.keep->*timer.selector)(static_cast<float>(sinceLastCall));
        } else {
            callHolding(timer.keep, timer.callback, static_cast<float>(sinceLastCall));
        }
        if (!timer.dead && timer.repeat != REPEAT_FOREVER && timer.timesExecuted > timer.repeat) killTimer(timer);
    }
    for (std::size_t i = timerCount; i < m_timers.size(); ++i) detail::keepAt(m_timers, i, kept++, slotOf);
    m_timers.resize(kept);
    m_timerHoles = 0;

    m_updating = false;
    endFrame();
}

void Scheduler::endFrame() {
    // What was killed during the frame goes now, with the callbacks that might have been running.
    for (Timer* timer : m_deadTimers) dropAt(m_timers, timer->slot, m_timerHoles);
    m_deadTimers.clear();
    for (UpdateEntry* entry : m_deadUpdates) {
        if (entry->slot != UpdateEntry::kPending) dropAt(m_updates, entry->slot, m_updateHoles);
    }
    m_deadUpdates.clear();
    std::vector<std::unique_ptr<UpdateEntry>> pending;
    pending.swap(m_pendingUpdates);
    for (auto& entry : pending) {
        if (!entry->dead) insertUpdate(std::move(entry)); // a dead one, never listed, goes here
    }
}

} // namespace engine
