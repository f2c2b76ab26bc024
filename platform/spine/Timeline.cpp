/*
 * Finds the key in force at a given time and the eased fraction towards the next, and takes from
 * the skeleton data the counts that property ids are computed from.
 */
#include "Timeline.h"

#include "Curves.h"
#include "SkeletonData.h"

#include <algorithm>

namespace spine {

PropertyLayout PropertyLayout::of(const SkeletonData& data) {
    PropertyLayout layout;
    layout.bones = static_cast<int>(data.bones.size());
    layout.slots = static_cast<int>(data.slots.size());
    layout.ikConstraints = static_cast<int>(data.ikConstraints.size());
    layout.transformConstraints = static_cast<int>(data.transformConstraints.size());
    layout.pathConstraints = static_cast<int>(data.pathConstraints.size());
    return layout;
}

Timeline::~Timeline() = default;

std::size_t Timeline::searchFrame(float time) const {
    auto it = std::upper_bound(m_times.begin(), m_times.end(), time);
    // Steps back from the first later key: with keys at 0, 1 and 2, time 1 finds the key at 2 and
    // gives index 1.
    return it == m_times.begin() ? 0 : static_cast<std::size_t>(it - m_times.begin()) - 1;
}

} // namespace spine

namespace spine {

float Timeline::segmentPercent(std::size_t frame, float time, const Curves& curves) const {
    // The last key has no next one to ease towards.
    if (frame + 1 >= m_times.size()) return 0.f;
    const float t0 = m_times[frame];
    // Keys at 1 and 3 with time 1.5 give a reciprocal of 0.5 and a fraction of 0.25, which the
    // curve then eases.
    return curves.getPercent(frame, segmentFraction(time, t0, reciprocalSpan(t0, m_times[frame + 1])));
}

} // namespace spine
