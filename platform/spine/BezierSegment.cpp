#include "BezierSegment.h"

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

/// y at x = `percent` in double precision: the float solve polished by two Newton steps.
double exactAt(float cx1, float cy1, float cx2, float cy2, float percent) {
    auto cubic = [](double t, double c1, double c2) {
        const double u = 1.0 - t;
        return 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t;
    };
    double t = BezierSegment::solveTime(cx1, cx2, percent);
    for (int i = 0; i < 2; ++i) {
        const double u = 1.0 - t;
        const double slope = 3.0 * u * u * cx1 + 6.0 * u * t * (cx2 - cx1) + 3.0 * t * t * (1.0 - cx2);
        if (!(slope > 1e-9)) break;
        t -= (cubic(t, cx1, cx2) - percent) / slope;
    }
    return cubic(t, cy1, cy2);
}

/// Points at which each stretch's quick solve is checked against the careful one when a curve is made.
constexpr int kChecks = 6;

} // namespace

BezierSegment::BezierSegment(float cx1, float cy1, float cx2, float cy2) {
    const Cubic x(cx1, cx2), y(cy1, cy2);
    m_xa = x.a; m_xb = x.b; m_xc = x.c;
    m_ya = y.a; m_yb = y.b; m_yc = y.c;
    m_xa3 = 3.f * x.a;
    m_xb2 = 2.f * x.b;
    constexpr float width = 1.f / static_cast<float>(kIntervals);
    for (int i = 0; i <= kIntervals; ++i) {
        const float t = i == 0 ? 0.f : i == kIntervals ? 1.f : solveTime(cx1, cx2, static_cast<float>(i) * width);
        const float slope = x.slope(t);
        const auto n = static_cast<std::size_t>(i) * 2;
        m_nodes[n] = t;
        if (slope > 1e-6f && std::isfinite(slope)) {
            m_nodes[n + 1] = width / slope;
        } else {
            // t(x) is vertical here: no cubic start fits either stretch beside this entry.
            m_nodes[n + 1] = 0.f;
            if (i > 0) m_slow |= 1u << (i - 1);
            if (i < kIntervals) m_slow |= 1u << i;
        }
    }
    // Check the quick solve inside every stretch against the curve solved in double precision; a
    // stretch where it is off by more than a millionth takes the careful solve.
    constexpr double tolerance = 1e-6;
    for (int i = 0; i < kIntervals; ++i) {
        if (m_slow & (1u << i)) continue;
        for (int k = 1; k <= kChecks; ++k) {
            const float p = (static_cast<float>(i) + static_cast<float>(k) / (kChecks + 1)) * width;
            if (!(std::fabs(at(p) - exactAt(cx1, cy1, cx2, cy2, p)) <= tolerance)) {
                m_slow |= 1u << i;
                break;
            }
        }
    }
}

float BezierSegment::solveTime(float cx1, float cx2, float percent) {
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

float BezierSegment::solve(float percent, int interval) const {
    // The entries bracket the answer (x(t) is monotonic): start on the straight line between them,
    // then Newton's method, kept inside the bracket, which shrinks with every step; a step that would
    // leave it (the slope vanishes where a control point sits on an end) is a bisection instead.
    const auto n = static_cast<std::size_t>(interval) * 2;
    const float scaled = percent * static_cast<float>(kIntervals);
    float lo = m_nodes[n], hi = m_nodes[n + 2];
    float t = lo + (hi - lo) * (scaled - static_cast<float>(interval));
    for (int i = 0; i < 32; ++i) {
        const float error = ((m_xa * t + m_xb) * t + m_xc) * t - percent;
        if (error == 0.f) break;
        if (error > 0.f) hi = t;
        else lo = t;
        const float slope = (m_xa3 * t + m_xb2) * t + m_xc;
        float next = slope > 1e-6f ? t - error / slope : lo - 1.f;
        bool newton = true;
        if (!(next > lo && next < hi)) {
            next = 0.5f * (lo + hi);
            newton = false;
        }
        // Newton's error after a step of size h is about |x''| h² / (2 x'): done once that is under
        // a ten-millionth, or once any step moves t by less than a millionth.
        const float step = next - t, curvature = std::fabs(6.f * m_xa * t + 2.f * m_xb);
        const bool converged = std::fabs(step) < 1e-6f || (newton && curvature * step * step < 2e-7f * slope);
        t = next;
        if (converged) break;
    }
    return ((m_ya * t + m_yb) * t + m_yc) * t;
}

} // namespace spine
