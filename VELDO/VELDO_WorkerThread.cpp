#include "VELDO_WorkerThread.h"

#include "Log.h"
#include "MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Workers are counted process-wide; the counter outlives every worker (never destroyed).
struct Running {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

Running& running() {
    static Running* value = new Running;
    return *value;
}

void adjustRunning(int delta) {
    Running& r = running();
    {
        std::lock_guard lock(r.mutex);
        r.count += delta;
    }
    r.changed.notify_all();
}

} // namespace

struct VELDO_WorkerThread::State {
    std::atomic<bool> running{true};
};

VELDO_WorkerThread VELDO_WorkerThread::start(const std::string& name, Work work, std::function<void()> fallback) {
    VELDO_WorkerThread handle;
    handle.m_state = std::make_shared<State>();
    adjustRunning(+1);
    auto finish = [state = handle.m_state](std::function<void()> completion) {
        if (completion) engine::MainThreadQueue::shared().post(std::move(completion));
        state->running = false;
        adjustRunning(-1); // last: a waiter that wakes finds the completion queued
    };
    try {
        std::thread([work = std::move(work), finish]() mutable { finish(work()); }).detach();
    } catch (const std::system_error& error) {
        engine::logWarning("VELDO: cannot start the " + name + " worker (" + error.what() + ")");
        finish(std::move(fallback));
    }
    return handle;
}

bool VELDO_WorkerThread::isRunning() const { return m_state && m_state->running; }

bool VELDO_WorkerThread::waitUntilIdle(std::chrono::milliseconds bound) {
    Running& r = running();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, bound, [&r] { return r.count == 0; });
}

int VELDO_WorkerThread::runningCount() {
    Running& r = running();
    std::lock_guard lock(r.mutex);
    return r.count;
}
