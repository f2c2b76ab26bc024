#include "Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Virtual time is a sum of float steps; a second of 1/60 steps may land a hair below 1.0, and a
// timer due at 1.0 must still fire on the 60th frame.
constexpr double kTimeEpsilon = 1e-5;
} // namespace

struct Scheduler::TargetState {
    bool paused = false;
    int references = 0;                   // live timers and update entries
    std::vector<Timer*> timers;           // live timers only
    UpdateEntry* update = nullptr;        // the live per-frame update
};

struct Scheduler::Timer {
    void* target = nullptr;
    TargetState* state = nullptr;
    SEL_SCHEDULE selector = nullptr;
    std::string key;
    Callback callback;
    double interval = 0.0;
    double delay = 0.0;
    unsigned repeat = 0;
    unsigned timesExecuted = 0;
    double elapsed = 0.0;
    bool useDelay = false;
    bool dead = false;
};

struct Scheduler::UpdateEntry {
    void* target = nullptr;
    TargetState* state = nullptr;
    int priority = 0;
    std::uint64_t sequence = 0;
    Callback callback;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::TargetState& Scheduler::stateFor(void* target, bool pausedIfNew) {
    auto [it, inserted] = m_targets.try_emplace(target);
    if (inserted) {
        it->second = std::make_unique<TargetState>();
        it->second->paused = pausedIfNew;
    }
    return *it->second;
}

const Scheduler::TargetState* Scheduler::findState(const void* target) const {
    auto it = m_targets.find(target);
    return it == m_targets.end() ? nullptr : it->second.get();
}

Scheduler::Timer* Scheduler::findTimer(const void* target, SEL_SCHEDULE selector, const std::string& key) const {
    const TargetState* state = findState(target);
    if (!state) return nullptr;
    for (Timer* timer : state->timers) {
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key)) return timer;
    }
    return nullptr;
}

void Scheduler::schedule(const Callback& callback, void* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused, const std::string& key) {
    if (!callback || !target) return;
    if (Timer* existing = findTimer(target, nullptr, key)) {
        existing->callback = callback;
        configure(*existing, intervalSeconds, repeat, delaySeconds);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    configure(*timer, intervalSeconds, repeat, delaySeconds);
    addTimer(std::move(timer), paused);
}

void Scheduler::schedule(const Callback& callback, void* target, float intervalSeconds, bool paused,
                         const std::string& key) {
    schedule(callback, target, intervalSeconds, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, unsigned repeat,
                         float delaySeconds, bool paused) {
    if (!selector || !target) return;
    if (Timer* existing = findTimer(target, selector, {})) {
        configure(*existing, intervalSeconds, repeat, delaySeconds);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->selector = selector;
    timer->callback = [target, selector](float dt) {
        RefPtr<Ref> keep(target); // the call may remove and release its own target
        (target->*selector)(dt);
    };
    configure(*timer, intervalSeconds, repeat, delaySeconds);
    addTimer(std::move(timer), paused);
}

void Scheduler::configure(Timer& timer, float intervalSeconds, unsigned repeat, float delaySeconds) {
    // Keeps `elapsed`: an update in place must not shift the rhythm.
    timer.interval = std::max(0.f, intervalSeconds);
    timer.repeat = repeat;
    timer.delay = std::max(0.f, delaySeconds);
    timer.useDelay = timer.delay > 0.0;
    timer.timesExecuted = 0;
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer, bool paused) {
    TargetState& state = stateFor(timer->target, paused);
    timer->state = &state;
    ++state.references;
    state.timers.push_back(timer.get());
    m_timers.push_back(std::move(timer));
}

void Scheduler::killTimer(Timer& timer) {
    if (timer.dead) return;
    timer.dead = true;
    auto& list = timer.state->timers;
    list.erase(std::remove(list.begin(), list.end(), &timer), list.end());
    --timer.state->references;
    // NOTE: a dead entry never reads its state again, which may go before the entry is swept.
    timer.state = nullptr;
    // What the callback holds goes now, unless it may be running (callbacks run only while updating).
    if (!m_updating) timer.callback = nullptr;
    ++m_deadEntries;
}

void Scheduler::killUpdate(TargetState& state) {
    UpdateEntry* entry = std::exchange(state.update, nullptr);
    if (!entry) return;
    entry->dead = true;
    --state.references;
    entry->state = nullptr;
    if (!m_updating) entry->callback = nullptr;
    ++m_deadEntries;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(target, nullptr, key)) killTimer(*timer);
    if (!m_updating) collectGarbage();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!selector) return;
    if (Timer* timer = findTimer(target, selector, {})) killTimer(*timer);
    if (!m_updating) collectGarbage();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, nullptr, key) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return selector && findTimer(target, selector, {}) != nullptr;
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority, bool paused) {
    if (!callback || !target) return;
    TargetState& state = stateFor(target, paused);
    if (state.update) {
        if (state.update->priority == priority) return;
        killUpdate(state);
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->state = &state;
    entry->priority = priority;
    entry->sequence = ++m_sequence;
    entry->callback = callback;
    ++state.references;
    state.update = entry.get();
    if (m_updating) {
        m_pendingUpdates.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
        collectGarbage();
    }
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // Equal priorities keep the order of scheduling: insert after every entry of the same priority.
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), entry->priority,
                               [](int priority, const std::unique_ptr<UpdateEntry>& e) { return priority < e->priority; });
    m_updates.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end() || !it->second->update) return;
    killUpdate(*it->second);
    if (!m_updating) collectGarbage();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    const TargetState* state = findState(target);
    return state && state->update;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    TargetState& state = *it->second;
    while (!state.timers.empty()) killTimer(*state.timers.back());
    killUpdate(state);
    if (m_updating) {
        m_releaseAfterUpdate.push_back(target); // a target destroyed mid-frame must not leave its pause state
    } else {
        collectGarbage();
        releaseStateIfUnused(target);
    }
}

void Scheduler::unscheduleAll() {
    for (auto& [target, state] : m_targets) {
        while (!state->timers.empty()) killTimer(*state->timers.back());
        killUpdate(*state);
    }
    if (!m_updating) {
        collectGarbage(true);
        m_targets.clear();
    }
}

void Scheduler::releaseStateIfUnused(const void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end() && it->second->references == 0) m_targets.erase(it);
}

void Scheduler::pauseTarget(void* target) {
    if (target) stateFor(target, true).paused = true;
}

void Scheduler::pauseTargetIfScheduled(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) it->second->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    const TargetState* state = findState(target);
    return state && state->paused;
}

std::size_t Scheduler::getTimerCount() const {
    std::size_t count = 0;
    for (const auto& timer : m_timers) count += timer->dead ? 0 : 1;
    return count;
}

void Scheduler::update(float dt) {
    m_updating = true;

    // Entries scheduled meanwhile wait in m_pendingUpdates, so the size holds.
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry& entry = *m_updates[i];
        if (entry.dead || entry.state->paused) continue;
        entry.callback(dt);
    }

    const std::size_t timerCount = m_timers.size(); // timers added by callbacks start next frame
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer& timer = *m_timers[i];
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
        timer.callback(static_cast<float>(sinceLastCall));
        if (!timer.dead && timer.repeat != REPEAT_FOREVER && timer.timesExecuted > timer.repeat) killTimer(timer);
    }

    m_updating = false;
    for (auto& entry : m_pendingUpdates) {
        if (entry->dead) {
            --m_deadEntries; // never joined the list
            continue;
        }
        insertUpdate(std::move(entry));
    }
    m_pendingUpdates.clear();
    collectGarbage(true);
    for (const void* target : m_releaseAfterUpdate) releaseStateIfUnused(target);
    m_releaseAfterUpdate.clear();
}

void Scheduler::collectGarbage(bool atFrameEnd) {
    if (m_deadEntries == 0) return;
    // Between frames the dead wait until they are half of the lists, so unscheduling n targets one
    // by one (a scene's teardown) costs O(n); at the end of a frame they all go, with the callbacks
    // that were killed while they might have been running.
    const std::size_t all = m_timers.size() + m_updates.size();
    if (!atFrameEnd && m_deadEntries * 2 < all) return;
    std::erase_if(m_timers, [](const std::unique_ptr<Timer>& t) { return t->dead; });
    std::erase_if(m_updates, [](const std::unique_ptr<UpdateEntry>& e) { return e->dead; });
    m_deadEntries = 0;
}

} // namespace engine
