#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace spine {

/// One Bézier easing from (0,0) to (1,1), ready to evaluate on the curve itself: its value y at a
/// fraction x of the segment's time, where the curve's time parameter t has x(t) = x.
/// Three ways, each checked against the curve solved in double precision when the curve is made
/// and used only where it is within a millionth of it:
/// - per sixteenth of x, y as a quintic of x with the curve's value, slope and curvature at both
///   ends of the sixteenth: one polynomial, no division (most of most curves);
/// - per eighth of x, t from the cubic Hermite through t and dt/dx at the eighth's ends, finished by
///   one Newton step, then y(t) (where y(x) bends too sharply for a quintic, near steep ends);
/// - where x(t) flattens (a control point on an end, or a stall in the middle), Newton's method
///   inside a bracket.
class BezierSegment {
public:
    static constexpr int kIntervals = 8;
    static constexpr int kDirectIntervals = 16;

    BezierSegment() = default;
    /// cx1, cx2 in 0..1 (x(t) then rises from 0 to 1, so each x has one answer); cy1, cy2 any finite values.
    BezierSegment(float cx1, float cy1, float cx2, float cy2);

    /// y at a fraction `percent` of the segment's time, strictly between 0 and 1.
    [[nodiscard, gnu::always_inline]] float at(float percent) const {
        const float fine = percent * static_cast<float>(kDirectIntervals);
        const int j = std::min(static_cast<int>(fine), kDirectIntervals - 1);
        if ((m_direct >> j) & 1u) return evaluate(m_quintics[static_cast<std::size_t>(j)], fine - static_cast<float>(j));
        return solveTimeFirst(percent);
    }

    /// The parameter t at which x(t) = `percent` for x control values cx1, cx2 in 0..1, to float
    /// precision (Newton's method kept inside a shrinking bracket).
    [[nodiscard]] static float solveTime(float cx1, float cx2, float percent);

private:
    /// at() where no quintic is close enough: t solved for, then y(t).
    [[nodiscard]] float solveTimeFirst(float percent) const;
    /// The quick solve in a stretch (eighth) that is not slow, `offset` (0..1) of the way along it,
    /// with one Newton step or two.
    [[nodiscard]] float quick(float percent, int interval, float offset, int steps) const;
    /// The careful solve in stretch `interval`, bracketed by its two entries.
    [[nodiscard]] float solve(float percent, int interval) const;

    /// y in a sixteenth as c0 + c1 u + ... + c5 u⁵, u from 0 to 1 along it.
    using Quintic = std::array<float, 6>;
    [[nodiscard]] static float evaluate(const Quintic& c, float u) {
        return ((((c[5] * u + c[4]) * u + c[3]) * u + c[2]) * u + c[1]) * u + c[0];
    }
    /// Fits the quintics from the curve solved in double precision and keeps those close enough.
    void fitQuintics(float cx1, float cy1, float cx2, float cy2);

    /// One stretch's Hermite start: t at its start, dt/dx there times the stretch's width (1/8),
    /// and the cubic's two higher coefficients; 16 bytes, read whole.
    struct Stretch {
        float t, slope, c2, c3;
    };

    std::array<Quintic, kDirectIntervals> m_quintics{};
    uint32_t m_direct = 0; ///< bit j: sixteenth j is read from its quintic
    // The coordinates' cubic coefficients: x's a, b, c and 3a; y's a, b, c and x's 2b.
    std::array<float, 4> m_x{};
    std::array<float, 4> m_y{};
    /// The stretches, then an entry for x = 1 (t = 1), which closes the last stretch's bracket.
    std::array<Stretch, kIntervals + 1> m_stretches{};
    uint32_t m_slow = 0;  ///< bit i: stretch i takes the careful solve
    uint32_t m_twice = 0; ///< bit i: stretch i's quick solve takes two Newton steps
};

} // namespace spine
