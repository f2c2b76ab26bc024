/*
 * Hands functions from posting threads to the draining one through a mutex-guarded vector, keeping
 * their order.
 */
#include "MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue* queue = new MainThreadQueue; // never destroyed: workers may post at exit
    return *queue;
}

void MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    m_functions.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard lock(m_mutex);
        // The swap lets the functions run with the mutex free, so one that posts does not
        // deadlock.
        functions.swap(m_functions);
    }
    for (auto& fn : functions) {
        fn();
    }
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(m_mutex);
    // Functions already taken by a drain in progress are not counted.
    return m_functions.size();
}

void MainThreadQueue::clear() {
    std::lock_guard lock(m_mutex);
    m_functions.clear();
}

} // namespace engine
