/*
 * Holds events beside their key times and hands copies of those a time step passes to the caller.
 */
#include "EventTimeline.h"

#include <algorithm>

namespace spine {

EventTimeline::EventTimeline(std::size_t frameCount) : Timeline(frameCount), m_events(frameCount) {}

void EventTimeline::setFrame(std::size_t frame, Event event) {
    if (frame >= m_times.size()) return;
    m_times[frame] = event.time;
    m_events[frame] = std::move(event);
}

void EventTimeline::collect(float lastTime, float time, std::vector<Event>& out) const {
    if (time <= lastTime) return;
    // Excluding lastTime and including time lets steps 1 to 2 and 2 to 3 report a key at 2 once.
    // The search needs ascending key times.
    auto first = std::upper_bound(m_times.begin(), m_times.end(), lastTime);
    for (auto it = first; it != m_times.end() && *it <= time; ++it)
        out.push_back(m_events[static_cast<std::size_t>(it - m_times.begin())]);
}

} // namespace spine
