#pragma once

#include "BoneTimelinePack.h"
#include "Event.h"
#include "Timeline.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

class EventTimeline;

/// A named set of timelines. Immutable once loaded; shared by every skeleton of the same data.
/// Bone timelines only pose bones, which no other timeline reads, so they are applied first, together.
class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] float getDuration() const { return m_duration; }
    [[nodiscard]] const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return m_timelines; }
    [[nodiscard]] const EventTimeline* getEventTimeline() const { return m_eventTimeline; }
    /// Its bone timelines, packed to be applied together.
    [[nodiscard]] const BoneTimelinePack& getBoneTimelines() const { return m_bones; }
    /// Its other timelines (slots, constraints, draw order, events), in their order.
    [[nodiscard]] const std::vector<const Timeline*>& getOtherTimelines() const { return m_others; }

    /// Poses the skeleton at animation time `time` (already wrapped for a loop).
    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const;
    /// Appends the events keyed in (lastTime, time].
    void collectEvents(float lastTime, float time, std::vector<Event>& out) const;

private:
    std::string m_name;
    std::vector<std::unique_ptr<Timeline>> m_timelines;
    BoneTimelinePack m_bones;
    std::vector<const Timeline*> m_others;
    const EventTimeline* m_eventTimeline = nullptr;
    float m_duration;
};

} // namespace spine
