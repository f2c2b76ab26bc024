#include "ColorTimeline.h"

#include "Skeleton.h"
#include "Slot.h"

namespace spine {

ColorTimeline::ColorTimeline(int slotIndex, std::size_t frameCount)
    : Timeline(frameCount), m_slotIndex(slotIndex), m_values(frameCount * 4, 1.f), m_curves(frameCount) {}

void ColorTimeline::setFrame(std::size_t frame, float time, engine::Color4F color) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    float* v = &m_values[frame * 4];
    v[0] = color.r; v[1] = color.g; v[2] = color.b; v[3] = color.a;
}

engine::Color4F ColorTimeline::getColor(std::size_t frame) const {
    const float* v = &m_values[frame * 4];
    return {v[0], v[1], v[2], v[3]};
}

void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool) const {
    if (m_times.empty()) return;
    Slot& slot = skeleton.getSlots()[static_cast<std::size_t>(m_slotIndex)];
    const engine::Color4F& setup = slot.getData().color;
    engine::Color4F target;
    if (time < m_times.front()) {
        if (base == MixBase::Current) return;
        target = setup;
    } else {
        std::size_t frame = findFrame(time);
        target = getColor(frame);
        if (frame + 1 < m_times.size()) {
            float t0 = m_times[frame], t1 = m_times[frame + 1];
            float p = m_curves.getPercent(frame, t1 > t0 ? (time - t0) / (t1 - t0) : 0.f);
            engine::Color4F next = getColor(frame + 1);
            target = {target.r + (next.r - target.r) * p, target.g + (next.g - target.g) * p,
                      target.b + (next.b - target.b) * p, target.a + (next.a - target.a) * p};
        }
    }
    engine::Color4F from = base == MixBase::Setup ? setup : slot.getColor();
    slot.setColor({from.r + (target.r - from.r) * alpha, from.g + (target.g - from.g) * alpha,
                   from.b + (target.b - from.b) * alpha, from.a + (target.a - from.a) * alpha});
}

} // namespace spine
