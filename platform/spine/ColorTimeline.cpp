/*
 * Stores colour keys as flat float arrays and writes a blended colour to one slot. setFrame fills
 * a key's row, and apply picks the segment that holds the time, eases between its two keys through
 * m_curves, then weighs the result by alpha against the setup colour or the slot's present one.
 * With two colours the same passes run again for the dark tint, whose alpha stays 1.
 */
#include "ColorTimeline.h"

#include "Skeleton.h"
#include "Slot.h"

namespace spine {

// Unset keys are opaque white with a black dark tint; m_dark stays empty without two colours, so
// it may be read only behind m_twoColor.
ColorTimeline::ColorTimeline(int slotIndex, std::size_t frameCount, bool twoColor)
    : Timeline(frameCount), m_slotIndex(slotIndex), m_twoColor(twoColor), m_values(frameCount * 4, 1.f),
      m_dark(twoColor ? frameCount * 3 : 0, 0.f), m_curves(frameCount) {}

void ColorTimeline::setFrame(std::size_t frame, float time, engine::Color4F color, engine::Color4F dark) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    float* v = &m_values[frame * 4];
    v[0] = color.r; v[1] = color.g; v[2] = color.b; v[3] = color.a;
    if (m_twoColor) {
        float* d = &m_dark[frame * 3];
        d[0] = dark.r; d[1] = dark.g; d[2] = dark.b;
    }
}

engine::Color4F ColorTimeline::getDarkColor(std::size_t frame) const {
    if (!m_twoColor) return {0.f, 0.f, 0.f, 1.f};
    const float* d = &m_dark[frame * 3];
    return {d[0], d[1], d[2], 1.f};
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
        // Leaves both the light and the dark colour as they are, since this return also skips the
        // dark half below.
        if (base == MixBase::Current) return;
        target = setup;
    } else {
        std::size_t frame = findFrame(time);
        target = getColor(frame);
        if (frame + 1 < m_times.size()) {
            float t0 = m_times[frame], t1 = m_times[frame + 1];
            // Two keys at the same time would divide by zero, so such a segment counts as 0
            // percent.
            float p = m_curves.getPercent(frame, t1 > t0 ? (time - t0) / (t1 - t0) : 0.f);
            engine::Color4F next = getColor(frame + 1);
            target = {target.r + (next.r - target.r) * p, target.g + (next.g - target.g) * p,
                      target.b + (next.b - target.b) * p, target.a + (next.a - target.a) * p};
        }
    }
    // Red keyed 0 at time 1 and 1 at time 2 gives a target of 0.5 at 1.5 on a linear curve; from a
    // setup red of 1 with alpha 0.5 the slot gets 0.75.
    engine::Color4F from = base == MixBase::Setup ? setup : slot.getColor();
    slot.setColor({from.r + (target.r - from.r) * alpha, from.g + (target.g - from.g) * alpha,
                   from.b + (target.b - from.b) * alpha, from.a + (target.a - from.a) * alpha});
    if (!m_twoColor) return;
    const engine::Color4F& setupDark = slot.getData().darkColor;
    // Before the first key this stays the setup tint, and blending setup with setup below gives
    // setup at whatever alpha.
    engine::Color4F dark = setupDark;
    if (time >= m_times.front()) {
        const std::size_t frame = findFrame(time);
        dark = getDarkColor(frame);
        if (frame + 1 < m_times.size()) {
            const float p = segmentPercent(frame, time, m_curves);
            const engine::Color4F next = getDarkColor(frame + 1);
            dark = {dark.r + (next.r - dark.r) * p, dark.g + (next.g - dark.g) * p, dark.b + (next.b - dark.b) * p, 1.f};
        }
    }
    const engine::Color4F fromDark = base == MixBase::Setup ? setupDark : slot.getDarkColor();
    slot.setDarkColor({fromDark.r + (dark.r - fromDark.r) * alpha, fromDark.g + (dark.g - fromDark.g) * alpha,
                       fromDark.b + (dark.b - fromDark.b) * alpha, 1.f});
}

} // namespace spine
