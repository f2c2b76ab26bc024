/*
 * Spreads numbered jobs over the caller and a growing set of kept threads. run() publishes the job
 * under m_mutex and raises m_generation, which wakes the workers; they and the caller then draw
 * indices from m_next until none are left. run() returns once the helpers have reported through
 * m_finished, so the job reference stays valid while in use.
 */
#include "BandWorkers.h"

namespace engine::detail {

BandWorkers& BandWorkers::shared() {
    // Destroyed at exit, which joins the threads; nothing draws by then.
    static BandWorkers workers;
    return workers;
}

BandWorkers::~BandWorkers() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void BandWorkers::run(int count, int threads, const std::function<void(int)>& job) {
    if (count <= 0) return;
    // Held until run() returns, so a job must not call run() itself: it would wait for its own
    // end.
    const std::lock_guard turn(m_turn);
    // The caller is one of the threads: 10 jobs on 4 threads need 3 helpers, 2 jobs on 8 threads
    // need 1.
    const std::size_t helpers = static_cast<std::size_t>(std::max(0, std::min(threads, count) - 1));
    {
        const std::lock_guard lock(m_mutex);
        while (m_threads.size() < helpers) {
            const std::size_t index = m_threads.size();
            m_threads.emplace_back([this, index] { work(index); });
        }
        m_job = &job;
        m_count = count;
        m_next.store(0, std::memory_order_relaxed);
        m_helpers = helpers;
        m_finished = 0;
        ++m_generation;
    }
    if (helpers > 0) m_wake.notify_all();
    takeJobs(job);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_finished == m_helpers; });
    m_job = nullptr;
}

void BandWorkers::takeJobs(const std::function<void(int)>& job) {
    // m_next may pass m_count, as each thread draws one index too many before it stops: 3 jobs on
    // 2 threads leave it at 5. Relaxed order is enough because m_mutex already published the job
    // and count.
    for (int i = m_next.fetch_add(1, std::memory_order_relaxed); i < m_count; i = m_next.fetch_add(1, std::memory_order_relaxed)) {
        job(i);
    }
}

void BandWorkers::work(std::size_t index) {
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping) return;
        seen = m_generation;
        if (index >= m_helpers) continue;   // not needed this time
        const std::function<void(int)>& job = *m_job;
        lock.unlock();
        takeJobs(job);
        lock.lock();
        if (++m_finished == m_helpers) m_done.notify_one();
    }
}

} // namespace engine::detail
