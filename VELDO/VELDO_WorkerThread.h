#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

/// A download worker: a plain thread, started detached, that runs its work on copies of what it
/// needs and hands a completion function back to the main thread (through the engine's main-thread
/// queue). Nobody waits for a worker in the game; the handle only answers whether it still runs,
/// and `waitUntilIdle` lets shut-down and tests wait, bounded, until every worker has ended.
/// If the thread cannot be started the completion is still queued, with the work not done, so the
/// caller's loading flag clears on every path.
/// Usage: `m_handle = VELDO_WorkerThread::start("adv", [urls] { download(urls); return [] { done(); }; });`
class VELDO_WorkerThread {
public:
    /// The work runs on the worker and returns the completion to run on the main thread (may be empty).
    using Work = std::function<std::function<void()>()>;

    VELDO_WorkerThread() = default; ///< a handle naming no worker

    /// Starts `work` on a new detached thread. `fallback` is queued instead when no thread can be started.
    static VELDO_WorkerThread start(const std::string& name, Work work, std::function<void()> fallback);

    /// True from the start until the completion has been queued for the main thread.
    [[nodiscard]] bool isRunning() const;

    /// Blocks until no worker runs or `bound` has passed; true when none runs.
    [[nodiscard]] static bool waitUntilIdle(std::chrono::milliseconds bound);
    [[nodiscard]] static int runningCount();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
