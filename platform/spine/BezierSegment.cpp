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

// One coordinate in double precision with its first two derivatives in t.
double cubicAt(double t, double c1, double c2) {
    const double u = 1.0 - t;
    return 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t;
}
double cubicSlope(double t, double c1, double c2) {
    const double u = 1.0 - t;
    return 3.0 * u * u * c1 + 6.0 * u * t * (c2 - c1) + 3.0 * t * t * (1.0 - c2);
}
double cubicBend(double t, double c1, double c2) { return 6.0 * (1.0 - t) * (c2 - 2.0 * c1) + 6.0 * t * (1.0 + c1 - 2.0 * c2); }

/// t at x = `x` in double precision: the float solve polished by two Newton steps.
double exactTime(float cx1, float cx2, double x) {
    double t = BezierSegment::solveTime(cx1, cx2, static_cast<float>(x));
    for (int i = 0; i < 2; ++i) {
        const double slope = cubicSlope(t, cx1, cx2);
        if (!(slope > 1e-9)) break;
        t -= (cubicAt(t, cx1, cx2) - x) / slope;
    }
    return t;
}

/// y at x = `percent` in double precision.
double exactAt(float cx1, float cy1, float cx2, float cy2, float percent) {
    return cubicAt(exactTime(cx1, cx2, percent), cy1, cy2);
}

/// Points at which each stretch's quick solve is checked against the careful one when a curve is made.
constexpr int kChecks = 6;

} // namespace

BezierSegment::BezierSegment(float cx1, float cy1, float cx2, float cy2) {
    const Cubic x(cx1, cx2), y(cy1, cy2);
    m_x = {x.a, x.b, x.c, 3.f * x.a};
    m_y = {y.a, y.b, y.c, 2.f * x.b};
    constexpr float width = 1.f / static_cast<float>(kIntervals);
    for (int i = 0; i <= kIntervals; ++i) {
        const float t = i == 0 ? 0.f : i == kIntervals ? 1.f : solveTime(cx1, cx2, static_cast<float>(i) * width);
        const float slope = x.slope(t);
        Stretch& entry = m_stretches[static_cast<std::size_t>(i)];
        entry.t = t;
        if (slope > 1e-6f && std::isfinite(slope)) {
            entry.slope = width / slope;
        } else {
            // t(x) is vertical here: no cubic start fits either stretch beside this entry.
            entry.slope = 0.f;
            if (i > 0) m_slow |= 1u << (i - 1);
            if (i < kIntervals) m_slow |= 1u << i;
        }
    }
    // The Hermite cubic of each stretch from t and dt/dx at both its ends.
    for (int i = 0; i < kIntervals; ++i) {
        Stretch& s = m_stretches[static_cast<std::size_t>(i)];
        const Stretch& next = m_stretches[static_cast<std::size_t>(i) + 1];
        const float rise = next.t - s.t;
        s.c2 = 3.f * rise - 2.f * s.slope - next.slope;
        s.c3 = s.slope + next.slope - 2.f * rise;
    }
    // Check the quick solve inside every stretch against the curve solved in double precision; a
    // stretch where it is off by more than a millionth takes a second Newton step, and where that
    // is not enough either, the careful solve.
    constexpr double tolerance = 1e-6;
    auto close = [&](int i) {
        for (int k = 1; k <= kChecks; ++k) {
            const float p = (static_cast<float>(i) + static_cast<float>(k) / (kChecks + 1)) * width;
            if (!(std::fabs(solveTimeFirst(p) - exactAt(cx1, cy1, cx2, cy2, p)) <= tolerance)) return false;
        }
        return true;
    };
    for (int i = 0; i < kIntervals; ++i) {
        if (((m_slow >> i) & 1u) || close(i)) continue;
        m_twice |= 1u << i;
        if (close(i)) continue;
        m_twice &= ~(1u << i);
        m_slow |= 1u << i;
    }
    fitQuintics(cx1, cy1, cx2, cy2);
}

void BezierSegment::fitQuintics(float cx1, float cy1, float cx2, float cy2) {
    // y, dy/dx and d²y/dx² at each sixteenth, the derivatives scaled to a sixteenth's width.
    constexpr double width = 1.0 / kDirectIntervals;
    struct End {
        double y, slope, bend;
        bool valid;
    };
    std::array<End, kDirectIntervals + 1> ends{};
    for (int k = 0; k <= kDirectIntervals; ++k) {
        const double x = k * width;
        const double t = k == 0 ? 0.0 : k == kDirectIntervals ? 1.0 : exactTime(cx1, cx2, x);
        const double dx = cubicSlope(t, cx1, cx2), ddx = cubicBend(t, cx1, cx2);
        const double dy = cubicSlope(t, cy1, cy2), ddy = cubicBend(t, cy1, cy2);
        End& end = ends[static_cast<std::size_t>(k)];
        end.y = cubicAt(t, cy1, cy2);
        end.valid = dx > 1e-6; // y(x) is vertical where x(t) flattens: no polynomial fits there
        if (end.valid) {
            end.slope = dy / dx * width;
            end.bend = (ddy * dx - dy * ddx) / (dx * dx * dx) * width * width;
        }
    }
    constexpr double tolerance = 1e-6;
    for (int j = 0; j < kDirectIntervals; ++j) {
        const End &a = ends[static_cast<std::size_t>(j)], &b = ends[static_cast<std::size_t>(j) + 1];
        if (!a.valid || !b.valid) continue;
        // The quintic with these values and derivatives at u = 0 and u = 1.
        const double d = b.y - a.y - a.slope - 0.5 * a.bend, e = b.slope - a.slope - a.bend, f = b.bend - a.bend;
        const double c[6] = {a.y, a.slope, 0.5 * a.bend, 10.0 * d - 4.0 * e + 0.5 * f, -15.0 * d + 7.0 * e - f,
                             6.0 * d - 3.0 * e + 0.5 * f};
        Quintic& quintic = m_quintics[static_cast<std::size_t>(j)];
        bool finite = true;
        for (std::size_t n = 0; n < quintic.size(); ++n) {
            quintic[n] = static_cast<float>(c[n]);
            finite = finite && std::isfinite(quintic[n]);
        }
        bool close = finite;
        for (int k = 1; close && k <= kChecks; ++k) {
            const float p = (static_cast<float>(j) + static_cast<float>(k) / (kChecks + 1)) * static_cast<float>(width);
            const float fine = p * static_cast<float>(kDirectIntervals);
            close = std::fabs(evaluate(quintic, fine - static_cast<float>(j)) - exactAt(cx1, cy1, cx2, cy2, p)) <= tolerance;
        }
        if (close) m_direct |= 1u << j;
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

float BezierSegment::solveTimeFirst(float percent) const {
    const float scaled = percent * static_cast<float>(kIntervals);
    const int i = std::min(static_cast<int>(scaled), kIntervals - 1);
    if ((m_slow >> i) & 1u) return solve(percent, i);
    return quick(percent, i, scaled - static_cast<float>(i), ((m_twice >> i) & 1u) ? 2 : 1);
}

float BezierSegment::quick(float percent, int interval, float offset, int steps) const {
    // The Hermite start t = t0 + u (s + u (c2 + u c3)), Newton steps on x(t) = percent, then y(t);
    // both coordinates as cubics ((a t + b) t + c) t, x's slope from 3a and 2b.
    const Stretch& s = m_stretches[static_cast<std::size_t>(interval)];
    const float u = offset;
    float t = s.t + u * (s.slope + u * (s.c2 + u * s.c3));
    for (int step = 0; step < steps; ++step) {
        const float error = ((m_x[0] * t + m_x[1]) * t + m_x[2]) * t - percent;
        const float slope = (m_x[3] * t + m_y[3]) * t + m_x[2];
        t -= error / slope;
    }
    return ((m_y[0] * t + m_y[1]) * t + m_y[2]) * t;
}

float BezierSegment::solve(float percent, int interval) const {
    // The entries bracket the answer (x(t) is monotonic): start on the straight line between them,
    // then Newton's method, kept inside the bracket, which shrinks with every step; a step that would
    // leave it (the slope vanishes where a control point sits on an end) is a bisection instead.
    const auto n = static_cast<std::size_t>(interval);
    const float scaled = percent * static_cast<float>(kIntervals);
    const float xa = m_x[0], xb = m_x[1], xc = m_x[2], xa3 = m_x[3], xb2 = m_y[3];
    float lo = m_stretches[n].t, hi = m_stretches[n + 1].t;
    float t = lo + (hi - lo) * (scaled - static_cast<float>(interval));
    for (int i = 0; i < 32; ++i) {
        const float error = ((xa * t + xb) * t + xc) * t - percent;
        if (error == 0.f) break;
        if (error > 0.f) hi = t;
        else lo = t;
        const float slope = (xa3 * t + xb2) * t + xc;
        float next = slope > 1e-6f ? t - error / slope : lo - 1.f;
        bool newton = true;
        if (!(next > lo && next < hi)) {
            next = 0.5f * (lo + hi);
            newton = false;
        }
        // Newton's error after a step of size h is about |x''| h² / (2 x'): done once that is under
        // a ten-millionth, or once any step moves t by less than a millionth.
        const float step = next - t, curvature = std::fabs(6.f * xa * t + 2.f * xb);
        const bool converged = std::fabs(step) < 1e-6f || (newton && curvature * step * step < 2e-7f * slope);
        t = next;
        if (converged) break;
    }
    return ((m_y[0] * t + m_y[1]) * t + m_y[2]) * t;
}

} // namespace spine
