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

class Node;

/// Per-frame updates by priority and timers, keyed by target. Owned by the Director; main thread only.
/// Targets are not retained: a node unschedules itself when it is cleaned up or destroyed.
/// Callbacks may schedule and unschedule anything, themselves included; what is scheduled during
/// a frame's update runs from the next frame.
///
/// A node is a target of its own kind (the `Node*` overloads, which its scheduling functions use): its
/// record is kept on the node, so nothing about it is looked up, and it is held for the length of
/// each of its calls. Any other pointer is keyed in a table. A node passed as a plain pointer is
/// keyed in the table, apart from its own record; its destruction still ends what was keyed so.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
    /// One target's timers, update and pause flag. Opaque outside the scheduler.
    struct TargetState;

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

    // The same for a node.
    void schedule(const Callback& callback, Node* target, float intervalSeconds, unsigned repeat, float delaySeconds,
                  bool paused, const std::string& key);
    void schedule(SEL_SCHEDULE selector, Node* target, float intervalSeconds, unsigned repeat, float delaySeconds,
                  bool paused);
    void unschedule(const std::string& key, Node* target);
    void unschedule(SEL_SCHEDULE selector, Node* target);
    [[nodiscard]] bool isScheduled(const std::string& key, const Node* target) const;
    [[nodiscard]] bool isScheduled(SEL_SCHEDULE selector, const Node* target) const;
    void scheduleUpdate(const Callback& callback, Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);
    [[nodiscard]] bool isUpdateScheduled(const Node* target) const;
    void unscheduleAllForTarget(Node* target);
    void pauseTarget(Node* target);
    void pauseTargetIfScheduled(Node* target);
    void resumeTarget(Node* target);
    [[nodiscard]] bool isTargetPaused(const Node* target) const;

    [[nodiscard]] std::size_t getTimerCount() const;            ///< live timers (tests)

private:
    struct Timer;
    struct UpdateEntry;
    /// A target as the scheduler finds it: a node carries its record, anything else is keyed.
    struct Key {
        void* target;
        TargetState** slot;   // the node's own pointer to its record; null for a keyed target
        Ref* keep;            // held around each call (a node, or a selector's target)
    };
    [[nodiscard]] static Key keyOf(void* target) { return {target, nullptr, nullptr}; }
    [[nodiscard]] static Key keyOf(Node* target);
    [[nodiscard]] static Key keyOf(const void* target) { return keyOf(const_cast<void*>(target)); }
    [[nodiscard]] static Key keyOf(const Node* target) { return keyOf(const_cast<Node*>(target)); }

    TargetState& stateFor(const Key& key, bool pausedIfNew);
    [[nodiscard]] TargetState* findState(const Key& key) const;
    Timer* findTimer(const Key& key, SEL_SCHEDULE selector, const std::string& name) const;
    void scheduleTimer(const Callback& callback, SEL_SCHEDULE selector, const Key& key, float intervalSeconds,
                       unsigned repeat, float delaySeconds, bool paused, const std::string& name);
    void unscheduleTimer(const Key& key, SEL_SCHEDULE selector, const std::string& name);
    void scheduleUpdateOf(const Callback& callback, const Key& key, int priority, bool paused);
    void unscheduleUpdateOf(const Key& key);
    void unscheduleAllOf(const Key& key);
    void unscheduleAllOfNode(Node* target);
    static void configure(Timer& timer, float intervalSeconds, unsigned repeat, float delaySeconds);
    void killTimer(Timer& timer);
    void killUpdate(TargetState& state);
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void endFrame();
    void releaseState(TargetState& state);

    // NOTE: what is unscheduled outside the update is destroyed at once and leaves a hole in its
    // list, so tearing down a scene touches each timer and update entry once. Inside the update what
    // is killed waits for the end of the frame (its callback may be running). The holes are closed by
    // the update's own walk, before an update entry is inserted, when adding a timer finds them half
    // of the list, or when nothing is left.
    // Every record, whichever way it is found: each node's own and those keyed in m_targets.
    TargetState* m_states = nullptr;                            // a list through the records
    std::unordered_map<const void*, TargetState*> m_targets;    // targets other than nodes
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;        // sorted by priority, then scheduling order
    std::vector<std::unique_ptr<UpdateEntry>> m_pendingUpdates; // scheduled while updating
    std::vector<std::unique_ptr<Timer>> m_timers;               // in order of scheduling
    std::vector<UpdateEntry*> m_deadUpdates;                    // killed while updating
    std::vector<Timer*> m_deadTimers;
    std::size_t m_updateHoles = 0;
    std::size_t m_timerHoles = 0;
    bool m_updating = false;
};

} // namespace engine
