/*
 * Blends keyed vertices into a slot's deform buffer while the slot shows the keyed attachment or
 * one that shares its deform. An empty buffer stands for the setup pose, so apply either clears it
 * or sizes it to m_length and writes each float.
 */
#include "DeformTimeline.h"

#include "Skeleton.h"
#include "Slot.h"
#include "VertexAttachment.h"

#include <algorithm>

namespace spine {

// The attachment is kept by pointer and must outlive the timeline. m_vertices is sized from
// m_length, so m_length has to stay declared before it.
DeformTimeline::DeformTimeline(int slotIndex, const VertexAttachment& attachment, std::size_t frameCount)
    : Timeline(frameCount), m_slotIndex(slotIndex), m_attachment(&attachment), m_length(attachment.getDeformLength()),
      m_vertices(frameCount * m_length, 0.f), m_curves(frameCount) {
    // Keys that are never set then show the setup pose rather than collapsing the vertices to
    // zero.
    for (std::size_t frame = 0; frame < frameCount; ++frame)
        for (std::size_t i = 0; i < m_length; ++i) m_vertices[frame * m_length + i] = setupValue(i);
}

float DeformTimeline::setupValue(std::size_t i) const {
    return m_attachment->isWeighted() ? 0.f : m_attachment->vertices[i];
}

void DeformTimeline::setFrame(std::size_t frame, float time, std::vector<float> vertices) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    float* out = &m_vertices[frame * m_length];
    const std::size_t n = std::min(vertices.size(), m_length);
    std::copy(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(n), out);
    for (std::size_t i = n; i < m_length; ++i) out[i] = setupValue(i);
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool) const {
    if (m_times.empty() || m_length == 0) return;
    Slot& slot = skeleton.getSlots()[static_cast<std::size_t>(m_slotIndex)];
    const auto* shown = dynamic_cast<const VertexAttachment*>(slot.getAttachment());
    // The slot may show something else by now, whose vertices these floats would not fit.
    if (!shown || shown->getDeformAttachment() != m_attachment) return;
    std::vector<float>& deform = slot.getDeform();

    if (time < m_times.front()) {
        // Before the first key the vertices rest at the setup pose.
        if (base == MixBase::Current) return;
        // Clearing is the setup pose at full weight; a buffer of another length holds nothing that
        // could be faded.
        if (alpha >= 1.f || deform.size() != m_length) {
            deform.clear();
            return;
        }
        // Fades what is there toward setup: a float of 4 with setup 0 and alpha 0.25 becomes 3.
        for (std::size_t i = 0; i < m_length; ++i) deform[i] += (setupValue(i) - deform[i]) * alpha;
        return;
    }

    // An empty deform is the setup pose, so blending over it starts from there.
    const bool fromSetup = base == MixBase::Setup || deform.size() != m_length;
    // Must follow fromSetup, which tests the old size; resizing first would make fresh zeros pass
    // for a current pose.
    if (deform.size() != m_length) deform.resize(m_length);
    const std::size_t frame = findFrame(time);
    const float* key = getVertices(frame);
    const float percent = segmentPercent(frame, time, m_curves);
    // On the last key `next` is the key itself, so the difference is zero and the key holds.
    const float* next = frame + 1 < m_times.size() ? getVertices(frame + 1) : key;
    for (std::size_t i = 0; i < m_length; ++i) {
        const float value = key[i] + (next[i] - key[i]) * percent;
        const float from = fromSetup ? setupValue(i) : deform[i];
        deform[i] = alpha >= 1.f ? value : from + (value - from) * alpha;
    }
}

} // namespace spine
