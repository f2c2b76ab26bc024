#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// Functions posted from any thread, run on the main thread when the frame drains the queue
/// (after timers, before drawing). HTTP replies and worker completions arrive this way.
class MainThreadQueue {
public:
    static MainThreadQueue& shared();

    void post(std::function<void()> fn);   ///< thread-safe
    void drain();                          ///< main thread; functions posted while draining wait for the next frame
    [[nodiscard]] std::size_t pending() const;
    void clear();                          ///< drops everything queued (tests reset between cases)

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_functions;
};

} // namespace engine
