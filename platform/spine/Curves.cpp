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
    cx2 = std::isfinite(cx2) ? std::clamp(cx2, 0.f, 1.f) : 1.f;
    if (!std::isfinite(cy1)) cy1 = 0.f;
    if (!std::isfinite(cy2)) cy2 = 1.f;
    float* c = &m_controls[frame * 4];
    c[0] = cx1; c[1] = cy1; c[2] = cx2; c[3] = cy2;
    if (m_types[frame] != Type::Bezier) {
        m_types[frame] = Type::Bezier;
        m_segment[frame] = static_cast<uint32_t>(m_segments.size());
        m_segments.emplace_back();
    }
    Segment& segment = m_segments[m_segment[frame]];
    const Cubic x(cx1, cx2), y(cy1, cy2);
    segment.xa = x.a; segment.xb = x.b; segment.xc = x.c;
    segment.ya = y.a; segment.yb = y.b; segment.yc = y.c;
    for (int i = 0; i <= kTableSteps; ++i)
        segment.times[static_cast<std::size_t>(i)] = solveTime(cx1, cx2, static_cast<float>(i) / kTableSteps);
    segment.times[0] = 0.f;
    segment.times[kTableSteps] = 1.f;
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

float Curves::solve(const Segment& s, float percent) {
    // The table brackets the answer (x(t) is monotonic): start on the straight line between the two
    // entries around `percent`, then Newton's method, kept inside the bracket, which shrinks with
    // every step; a step that would leave it (the slope vanishes where a control point sits on an
    // end) is a bisection instead.
    const float scaled = percent * static_cast<float>(kTableSteps);
    const int entry = std::min(static_cast<int>(scaled), kTableSteps - 1);
    float lo = s.times[static_cast<std::size_t>(entry)], hi = s.times[static_cast<std::size_t>(entry) + 1];
    float t = lo + (hi - lo) * (scaled - static_cast<float>(entry));
    for (int i = 0; i < 32; ++i) {
        const float error = ((s.xa * t + s.xb) * t + s.xc) * t - percent;
        if (error == 0.f) break;
        if (error > 0.f) hi = t;
        else lo = t;
        const float slope = (3.f * s.xa * t + 2.f * s.xb) * t + s.xc;
        float next = slope > 1e-6f ? t - error / slope : lo - 1.f;
        bool newton = true;
        if (!(next > lo && next < hi)) {
            next = 0.5f * (lo + hi);
            newton = false;
        }
        // Newton's error after a step of size h is about |x''| h² / (2 x'): done once that is under
        // a ten-millionth, or once any step moves t by less than a millionth.
        const float step = next - t, curvature = std::fabs(6.f * s.xa * t + 2.f * s.xb);
        const bool converged = std::fabs(step) < 1e-6f || (newton && curvature * step * step < 2e-7f * slope);
        t = next;
        if (converged) break;
    }
    return ((s.ya * t + s.yb) * t + s.yc) * t;
}

float Curves::getPercent(std::size_t frame, float percent) const {
    switch (getType(frame)) {
    case Type::Linear: return percent;
    case Type::Stepped: return 0.f;
    case Type::Bezier: break;
    }
    if (!(percent > 0.f)) return 0.f; // NaN too
    if (percent >= 1.f) return 1.f;
    return solve(m_segments[m_segment[frame]], percent);
}

} // namespace spine
