#include "Curves.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

// One coordinate of the Bézier from 0 to 1 with control values c1, c2, as the cubic
// ((a t + b) t + c) t: c = 3 c1, b = 3 (c2 − 2 c1), a = 1 + 3 (c1 − c2).
struct Cubic {
    float a, b, c;
    Cubic(float c1, float c2) : a(1.f + 3.f * (c1 - c2)), b(3.f * (c2 - 2.f * c1)), c(3.f * c1) {}
    [[nodiscard]] float at(float t) const { return ((a * t + b) * t + c) * t; }
    [[nodiscard]] float slope(float t) const { return (3.f * a * t + 2.f * b) * t + c; }
};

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
    const Cubic x(cx1, cx2);
    float lo = 0.f, hi = 1.f, t = percent;
    for (int i = 0; i < 24; ++i) {
        const float error = x.at(t) - percent;
        if (std::fabs(error) < 1e-7f) break;
        if (error > 0.f) hi = t;
        else lo = t;
        const float slope = x.slope(t);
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
    return Cubic(c[1], c[3]).at(solveTime(c[0], c[2], percent));
}

} // namespace spine
