#pragma once

#include "Event.h"
#include "Timeline.h"

#include <cstddef>
#include <vector>

namespace spine {

/// Event keys. They change no pose: the animation state collects the events a time step passes.
class EventTimeline : public Timeline {
public:
    explicit EventTimeline(std::size_t frameCount);

    void setFrame(std::size_t frame, Event event);
    [[nodiscard]] const Event& getEvent(std::size_t frame) const { return m_events[frame]; }
    [[nodiscard]] const std::vector<Event>& getEvents() const { return m_events; }

    /// Appends the events keyed after `lastTime` and at or before `time`.
    void collect(float lastTime, float time, std::vector<Event>& out) const;

    void apply(Skeleton&, float, float, MixBase, bool) const override {}
    [[nodiscard]] int getPropertyId(const PropertyLayout&) const override { return -1; }

private:
    std::vector<Event> m_events;
};

} // namespace spine
