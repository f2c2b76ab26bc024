/*
 * Sorts an animation's timelines once, at construction, into a bone pack and a list of the rest,
 * so that each apply runs the pack first and then the others in their original order.
 */
#include "Animation.h"

#include "EventTimeline.h"

namespace spine {

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : m_name(std::move(name)), m_timelines(std::move(timelines)), m_bones(m_timelines), m_duration(duration) {
    for (const auto& timeline : m_timelines) {
        // The raw pointers stay valid because m_timelines owns the objects. With several event
        // timelines, the last one is kept for collectEvents.
        if (auto* events = dynamic_cast<const EventTimeline*>(timeline.get())) m_eventTimeline = events;
        if (!dynamic_cast<const BoneTimeline*>(timeline.get())) m_others.push_back(timeline.get());
    }
}

void Animation::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const {
    m_bones.apply(skeleton, time, alpha, base, PropertyLayout{}, nullptr);
    for (const Timeline* timeline : m_others) timeline->apply(skeleton, time, alpha, base, mixingOut);
}

void Animation::collectEvents(float lastTime, float time, std::vector<Event>& out) const {
    if (m_eventTimeline) m_eventTimeline->collect(lastTime, time, out);
}

} // namespace spine
