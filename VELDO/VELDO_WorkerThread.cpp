#include "VELDO_WorkerThread.h"

#include "Log.h"
#include "MainThreadQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Workers are counted process-wide; the counter outlives every worker (never destroyed).
// Each worker takes the cancel flag current at its start; cancelAll sets it and puts a new one in place.
struct Running {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

Running& running() {
    static Running* value = new Running;
    return *value;
}

std::shared_ptr<std::atomic<bool>> currentCancelFlag() {
    Running& r = running();
    std::lock_guard lock(r.mutex);
    return r.cancel;
}

// The cancel flag of the worker this thread works for (the worker's own thread and its helpers).
thread_local const std::atomic<bool>* t_cancel = nullptr;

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
        std::thread([work = std::move(work), finish, cancel = currentCancelFlag()]() mutable {
            t_cancel = cancel.get();
            finish(work());
        }).detach();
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

bool VELDO_WorkerThread::cancelAll(std::chrono::milliseconds bound) {
    {
        Running& r = running();
        std::lock_guard lock(r.mutex);
        r.cancel->store(true);
        r.cancel = std::make_shared<std::atomic<bool>>(false);
    }
    return waitUntilIdle(bound);
}

const std::atomic<bool>* VELDO_WorkerThread::cancelFlag() { return t_cancel; }

void VELDO_WorkerThread::forEach(std::size_t count, std::size_t parallel,
                                 const std::function<void(std::size_t)>& item) {
    const std::atomic<bool>* cancel = t_cancel;
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        t_cancel = cancel; // a helper works for the same worker
        while (!cancel || !cancel->load()) {
            const std::size_t i = next++;
            if (i >= count) return;
            item(i);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t n = 1; n < std::min(parallel, count); ++n) {
        try {
            helpers.emplace_back(take);
        } catch (const std::system_error& error) {
            // Fewer at once: the threads that run take the missing helper's items.
            engine::logWarning(std::string("VELDO: cannot start a download helper (") + error.what() + ")");
            break;
        }
    }
    take();
    for (std::thread& helper : helpers) helper.join();
}
