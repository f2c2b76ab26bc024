/*
 * Samples the keys of one bone property at a given time and hands the result, still relative to
 * the setup pose, to pose(), which blends it into the bone's local values.
 */
#include "BoneTimeline.h"

#include "Bone.h"
#include "Skeleton.h"

namespace spine {

BoneTimeline::BoneTimeline(Property property, int boneIndex, std::size_t frameCount)
    : Timeline(frameCount), m_property(property), m_boneIndex(boneIndex), m_values(frameCount * 2, 0.f),
      m_curves(frameCount) {}

void BoneTimeline::setFrame(std::size_t frame, float time, float value1, float value2) {
    // A frame past the count given at construction is ignored; the arrays never grow.
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    m_values[frame * 2] = value1;
    m_values[frame * 2 + 1] = value2;
}

void BoneTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool) const {
    if (m_times.empty()) return;
    Bone& bone = skeleton.getBones()[static_cast<std::size_t>(m_boneIndex)];
    if (!bone.isActive()) return;
    float v1, v2;
    if (time < m_times.front()) {
        // Before the first key the property rests at the setup pose.
        if (base == MixBase::Current) return;
        // Neutral values, 1 for the multiplied scale and 0 for the added properties, make pose()
        // aim at the setup values.
        v1 = m_property == Property::Scale ? 1.f : 0.f;
        v2 = v1;
    } else {
        std::size_t frame = findFrame(time);
        v1 = m_values[frame * 2];
        v2 = m_values[frame * 2 + 1];
        // From the last key on, its values hold.
        if (frame + 1 < m_times.size()) {
            const float percent = segmentPercent(frame, time, m_curves);
            float n1 = m_values[frame * 2 + 2], n2 = m_values[frame * 2 + 3];
            if (m_property == Property::Rotate) {
                // From 170 to -170 the difference of -340 wraps to 20, so halfway gives 180 rather
                // than 0.
                v1 += trigonometry::wrapDegreesHalfOpen(n1 - v1) * percent;
            } else {
                v1 += (n1 - v1) * percent;
                v2 += (n2 - v2) * percent;
            }
        }
    }

    pose(bone, m_property, v1, v2, alpha, base == MixBase::Setup);
}

} // namespace spine
