#pragma once

#include "Ref.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// Per-frame updates by priority and timers, keyed by target. Owned by the Director; main thread only.
/// Targets are not retained: a node unschedules itself when it is cleaned up or destroyed.
/// Callbacks may schedule and unschedule anything, themselves included; what is scheduled during
/// a frame's update runs from the next frame.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// A timer keyed by (target, key). First call after `delaySeconds` when it is above zero, else
    /// after one interval; an interval of 0 calls every frame. `repeat` counts the calls after the
    /// first. Scheduling a live timer again updates its interval, repeat and delay in place and keeps
    /// its elapsed time, so "keep it scheduled" never creates a second timer nor shifts its rhythm.
    void schedule(const Callback& callback, void* target, float intervalSeconds, unsigned repeat, float delaySeconds,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float intervalSeconds, bool paused, const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float intervalSeconds, unsigned repeat, float delaySeconds,
                  bool paused);
    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    [[nodiscard]] bool isScheduled(const std::string& key, const void* target) const;
    [[nodiscard]] bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    /// Per-frame update: every frame, lower priority first, equal priorities in order of scheduling.
    /// Scheduling it again with another priority moves it.
    void scheduleUpdate(const Callback& callback, void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);
    [[nodiscard]] bool isUpdateScheduled(const void* target) const;

    void unscheduleAllForTarget(void* target);                 ///< timers and the update
    void unscheduleAll();                                      ///< everything (engine reset)

    void pauseTarget(void* target);                            ///< remembered even before anything is scheduled
    /// Pauses what the target has scheduled; remembers nothing for a target without anything
    /// (a node's exit: it schedules paused while it is not running anyway).
    void pauseTargetIfScheduled(void* target);
    void resumeTarget(void* target);
    [[nodiscard]] bool isTargetPaused(const void* target) const;

    /// One frame: per-frame updates, then timers.
    void update(float dt);

    [[nodiscard]] std::size_t getTimerCount() const;            ///< live timers (tests)

private:
    struct TargetState;
    struct Timer;
    struct UpdateEntry;

    TargetState& stateFor(void* target, bool pausedIfNew);
    [[nodiscard]] const TargetState* findState(const void* target) const;
    Timer* findTimer(const void* target, SEL_SCHEDULE selector, const std::string& key) const;
    static void configure(Timer& timer, float intervalSeconds, unsigned repeat, float delaySeconds);
    void addTimer(std::unique_ptr<Timer> timer, bool paused);
    void killTimer(Timer& timer);
    void killUpdate(TargetState& state);
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void collectGarbage(bool atFrameEnd = false);
    void releaseStateIfUnused(const void* target);

    std::unordered_map<const void*, std::unique_ptr<TargetState>> m_targets;
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;        // sorted by priority, then scheduling order
    std::vector<std::unique_ptr<UpdateEntry>> m_pendingUpdates; // scheduled while updating
    std::vector<std::unique_ptr<Timer>> m_timers;               // in order of scheduling
    std::vector<const void*> m_releaseAfterUpdate;            // targets cleared while updating
    std::uint64_t m_sequence = 0;
    std::size_t m_deadEntries = 0;                            // dead timers and updates not yet swept
    bool m_updating = false;
};

} // namespace engine
