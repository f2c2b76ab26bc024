#include "Curves.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

// The Bézier from (0, 0) to (1, 1) with control points (c1, ·) and (c2, ·), one coordinate at t.
inline float bezier(float t, float c1, float c2) {
    const float u = 1.f - t;
    return 3.f * u * u * t * c1 + 3.f * u * t * t * c2 + t * t * t;
}

inline float bezierSlope(float t, float c1, float c2) {
    const float u = 1.f - t;
    return 3.f * u * u * c1 + 6.f * u * t * (c2 - c1) + 3.f * t * t * (1.f - c2);
}

} // namespace

Curves::Curves(std::size_t frameCount) : m_types(frameCount, Type::Linear), m_controls(frameCount * 4, 0.f) {}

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
    cx2 = std::isfinite(cx2) ? std::clamp(cx2, 0.f, 1.f) : 1.f;
    if (!std::isfinite(cy1)) cy1 = 0.f;
    if (!std::isfinite(cy2)) cy2 = 1.f;
    m_types[frame] = Type::Bezier;
    float* c = &m_controls[frame * 4];
    c[0] = cx1; c[1] = cy1; c[2] = cx2; c[3] = cy2;
}

std::array<float, 4> Curves::getBezier(std::size_t frame) const {
    if (getType(frame) != Type::Bezier) return {};
    const float* c = &m_controls[frame * 4];
    return {c[0], c[1], c[2], c[3]};
}

float Curves::solveTime(float cx1, float cx2, float percent) {
    // Newton's method from the straight-line guess, kept inside a bracket that shrinks with every
    // step: where the slope vanishes (control points on the ends) a bisection step is taken instead.
    float lo = 0.f, hi = 1.f, t = percent;
    for (int i = 0; i < 24; ++i) {
        const float error = bezier(t, cx1, cx2) - percent;
        if (std::fabs(error) < 1e-7f) break;
        if (error > 0.f) hi = t;
        else lo = t;
        const float slope = bezierSlope(t, cx1, cx2);
        float next = slope > 1e-6f ? t - error / slope : lo - 1.f;
        if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
        t = next;
    }
    return t;
}

float Curves::getPercent(std::size_t frame, float percent) const {
    switch (getType(frame)) {
    case Type::Linear: return percent;
    case Type::Stepped: return 0.f;
    case Type::Bezier: break;
    }
    if (percent <= 0.f) return 0.f;
    if (percent >= 1.f) return 1.f;
    const float* c = &m_controls[frame * 4];
    return bezier(solveTime(c[0], c[2], percent), c[1], c[3]);
}

} // namespace spine
