/*
 * Keeps an easing type per frame and turns a linear fraction of a segment into an eased one.
 * Prepared Bézier curves sit in a separate list that grows only for frames that use them, reached
 * through m_segment.
 */
#include "Curves.h"

#include <algorithm>
#include <cmath>

namespace spine {

Curves::Curves(std::size_t frameCount)
    : m_types(frameCount, Type::Linear), m_controls(frameCount * 4, 0.f), m_segment(frameCount, 0) {}

void Curves::setLinear(std::size_t frame) {
    if (frame < m_types.size()) m_types[frame] = Type::Linear;
}

void Curves::setStepped(std::size_t frame) {
    if (frame < m_types.size()) m_types[frame] = Type::Stepped;
}

void Curves::setBezier(std::size_t frame, float cx1, float cy1, float cx2, float cy2) {
    if (frame >= m_types.size()) return;
    // Keeping x inside 0..1 keeps x(t) monotonic, so each percent has one answer.
    cx1 = std::isfinite(cx1) ? std::clamp(cx1, 0.f, 1.f) : 0.f;
    // A control point that is not finite falls back to the curve's end on its side, 0 for the
    // first and 1 for the second.
    cx2 = std::isfinite(cx2) ? std::clamp(cx2, 0.f, 1.f) : 1.f;
    // The y values are not clamped, so an ease may overshoot its keys.
    if (!std::isfinite(cy1)) cy1 = 0.f;
    if (!std::isfinite(cy2)) cy2 = 1.f;
    float* c = &m_controls[frame * 4];
    c[0] = cx1; c[1] = cy1; c[2] = cx2; c[3] = cy2;
    // A frame that is already a Bézier overwrites its own entry, so setting it again does not grow
    // the list.
    if (m_types[frame] != Type::Bezier) {
        m_types[frame] = Type::Bezier;
        m_segment[frame] = static_cast<uint32_t>(m_segments.size());
        m_segments.emplace_back();
    }
    m_segments[m_segment[frame]] = BezierSegment(cx1, cy1, cx2, cy2);
}

std::array<float, 4> Curves::getBezier(std::size_t frame) const {
    if (getType(frame) != Type::Bezier) return {};
    const float* c = &m_controls[frame * 4];
    return {c[0], c[1], c[2], c[3]};
}

float Curves::getPercent(std::size_t frame, float percent) const {
    switch (getType(frame)) {
    // Passed through unclamped, unlike the Bézier case, which pins the ends to exactly 0 and 1.
    case Type::Linear: return percent;
    case Type::Stepped: return 0.f;
    case Type::Bezier: break;
    }
    if (!(percent > 0.f)) return 0.f; // NaN too
    if (percent >= 1.f) return 1.f;
    return m_segments[m_segment[frame]].at(percent);
}

} // namespace spine
