#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

/// A download worker: a plain thread, started detached, that runs its work on copies of what it
/// needs and hands a completion function back to the main thread (through the engine's main-thread
/// queue). Nobody waits for a worker in the game; the handle only answers whether it still runs,
/// and `waitUntilIdle` lets shut-down and tests wait, bounded, until every worker has ended.
/// If the thread cannot be started the completion is still queued, with the work not done, so the
/// caller's loading flag clears on every path. `cancelAll` (leaving the process or the host's run)
/// ends the downloads of every running worker at once; a cancelled worker still queues its completion.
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

    /// Cancels every worker running now: their downloads end at once (as failed ones) and `forEach`
    /// hands out no further item. Workers started afterwards run normally. Then waits, up to `bound`,
    /// until no worker runs (they wait for no server); true when none runs.
    static bool cancelAll(std::chrono::milliseconds bound);

    /// The cancel flag of the worker the calling thread works for, or null on any other thread.
    /// Downloads hand it to the transfer (`engine::HttpClient::perform`).
    [[nodiscard]] static const std::atomic<bool>* cancelFlag();

    /// Runs `item(i)` for every i below `count`, on at most `parallel` threads at once: the calling
    /// thread and helpers that work for the same worker. Items are handed out in order; none after
    /// the worker is cancelled. Returns once every item handed out has ended.
    static void forEach(std::size_t count, std::size_t parallel, const std::function<void(std::size_t)>& item);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
