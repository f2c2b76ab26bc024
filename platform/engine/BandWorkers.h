#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

/// The threads that rasterise a flush's bands: started on first use, kept for the process, joined
/// at exit. The caller works too and returns only when every job has finished. Any thread may call;
/// calls take turns.
/// Usage: `BandWorkers::shared().run(bands, threads, [&](int band) { drawBand(band); });`
class BandWorkers {
public:
    static BandWorkers& shared();
    BandWorkers() = default;
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    /// Calls `job(i)` once for every i in [0, count), on up to `threads` threads (the caller one of them).
    void run(int count, int threads, const std::function<void(int)>& job);

private:
    void work(std::size_t index);   // a worker's loop
    void takeJobs(const std::function<void(int)>& job);

    std::mutex m_turn;                       // one run at a time
    std::mutex m_mutex;                      // guards everything below but m_next
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_job = nullptr;
    std::atomic<int> m_next{0};              // the next job to take
    int m_count = 0;
    std::size_t m_helpers = 0;               // workers taking part in the current run
    std::size_t m_finished = 0;              // of those, how many are done
    unsigned m_generation = 0;               // counts runs, so a worker takes part in each once
    bool m_stopping = false;
};

} // namespace engine::detail
