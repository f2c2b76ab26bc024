#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace spine {

/// One Bézier easing from (0,0) to (1,1), ready to evaluate on the curve itself: the curve's time
/// parameter t is solved for a fraction x of the segment's time, then its value y read there.
/// It keeps t and its slope dt/dx at the fractions 0, 1/8, ..., 1, so a solve starts from the cubic
/// through the two entries around x (within a millionth or so of the answer) and one Newton step
/// finishes it: no loop, no branch, so consecutive keys overlap in the processor. Where that start
/// is not close enough (x(t) flattens there: a control point on an end, or a stall in the middle),
/// found by checking each stretch when the curve is made, the solve iterates inside a bracket.
class BezierSegment {
public:
    static constexpr int kIntervals = 8;

    BezierSegment() = default;
    /// cx1, cx2 in 0..1 (x(t) then rises from 0 to 1, so each x has one answer); cy1, cy2 any finite values.
    BezierSegment(float cx1, float cy1, float cx2, float cy2);

    /// y at a fraction `percent` of the segment's time, strictly between 0 and 1.
    [[nodiscard]] float at(float percent) const {
        const float scaled = percent * static_cast<float>(kIntervals);
        const int i = std::min(static_cast<int>(scaled), kIntervals - 1);
        if (m_slow & (1u << i)) return solve(percent, i);
        // Cubic Hermite start from t and dt/dx (scaled to the stretch) at both ends of the stretch.
        const float u = scaled - static_cast<float>(i);
        const float* n = &m_nodes[static_cast<std::size_t>(i) * 2];
        const float t0 = n[0], s0 = n[1], t1 = n[2], s1 = n[3];
        const float rise = t1 - t0;
        const float c2 = 3.f * rise - 2.f * s0 - s1, c3 = s0 + s1 - 2.f * rise;
        float t = t0 + u * (s0 + u * (c2 + u * c3));
        const float error = ((m_xa * t + m_xb) * t + m_xc) * t - percent;
        const float slope = (m_xa3 * t + m_xb2) * t + m_xc;
        t -= error / slope;
        return ((m_ya * t + m_yb) * t + m_yc) * t;
    }

    /// The parameter t at which x(t) = `percent` for x control values cx1, cx2 in 0..1, to float
    /// precision (Newton's method kept inside a shrinking bracket).
    [[nodiscard]] static float solveTime(float cx1, float cx2, float percent);

private:
    /// The careful solve in stretch `interval`, bracketed by its two entries.
    [[nodiscard]] float solve(float percent, int interval) const;

    // Both coordinates as cubics ((a t + b) t + c) t, and x's slope's coefficients 3a and 2b.
    float m_xa = 0.f, m_xb = 0.f, m_xc = 0.f, m_ya = 0.f, m_yb = 0.f, m_yc = 0.f, m_xa3 = 0.f, m_xb2 = 0.f;
    uint32_t m_slow = 0;                   ///< bit i: stretch i takes the careful solve
    /// Per entry t, then dt/dx times the stretch's width (1/8), so a stretch's four numbers are adjacent.
    std::array<float, (kIntervals + 1) * 2> m_nodes{};
};

} // namespace spine
