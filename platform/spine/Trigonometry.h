#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>

namespace spine {

#if defined(__GNUC__) || defined(__clang__)
#define SPINE_HAS_FLOAT4 1
/// Four floats (and their bits) in one register, where the compiler offers vector types: SSE2 on
/// x86-64, NEON on ARM; plain element-wise arithmetic.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Bits4 = uint32_t __attribute__((vector_size(16)));
#endif

namespace trigonometry {

/// A float, or a vector of them, to int32_t by truncation, and back. (Always inline, and taking and
/// giving references, so that callers compiled for wider vectors than the baseline can use them.)
template <class F, class I>
[[gnu::always_inline]] inline void truncate(const F& value, I& result) {
    if constexpr (std::is_same_v<F, float>) result = static_cast<I>(value);
    else result = __builtin_convertvector(value, I);
}
template <class I, class F>
[[gnu::always_inline]] inline void toFloat(const I& value, F& result) {
    if constexpr (std::is_same_v<F, float>) result = static_cast<F>(value);
    else result = __builtin_convertvector(value, F);
}

/// The body of cosSinDegrees for one angle (F float, I int32_t, B uint32_t) or a vector of them
/// (Float4, Int4, Bits4, or wider), already within ±1e7 degrees. Lane for lane the same operations,
/// so the same results. Nothing in it is a call (the builtin bit cast, not std::bit_cast), so
/// callers compiled for wider vectors keep all of it.
template <class F, class I, class B>
[[gnu::always_inline]] inline void cosSinWithinRange(const F& degrees, F& cosine, F& sine) {
    const F quarters = degrees * (1.f / 90.f);
    // Rounded to the nearest quarter by truncation of ±0.5 more (a single instruction, unlike
    // std::floor on baseline x86-64).
    const F half = __builtin_bit_cast(F, (__builtin_bit_cast(B, quarters) & 0x80000000u) | 0x3f000000u);
    I quarter;
    truncate(quarters + half, quarter);
    F whole;
    toFloat(quarter, whole);
    // The rest is exact in float (a difference of two nearby multiples of the angle's step).
    const F x = (degrees - 90.f * whole) * (std::numbers::pi_v<float> / 180.f); // -pi/4 .. pi/4
    const F z = x * x;
    const F s = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
    const F c = 1.f - 0.5f * z + z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
    // Quarter q (mod 4) turns (c, s) into (c, s), (−s, c), (−c, −s), (s, −c).
    const B q = __builtin_bit_cast(B, quarter);
    const B swap = 0u - (q & 1u);
    const B cb = __builtin_bit_cast(B, c), sb = __builtin_bit_cast(B, s);
    const B sineSign = (q & 2u) << 30, cosineSign = ((q + 1u) & 2u) << 30;
    sine = __builtin_bit_cast(F, ((cb & swap) | (sb & ~swap)) ^ sineSign);
    cosine = __builtin_bit_cast(F, ((sb & swap) | (cb & ~swap)) ^ cosineSign);
}

/// Whole turns dropped from a huge angle (rare and slow), none from a non-finite one.
inline float withinRange(float degrees) {
    if (std::fabs(degrees) < 1e7f) return degrees;
    return std::isfinite(degrees) ? std::fmod(degrees, 360.f) : 0.f;
}

/// An angle in degrees wrapped to -180 .. 180 (either end): the angle less its nearest whole number
/// of turns, found by the float format's own rounding (adding and taking off 1.5·2²³ leaves no
/// fraction) rather than a division and std::floor, as constraints wrap the turn they add on the way
/// to a bone's matrix.
inline float wrapDegrees(float degrees) {
    const float turns = degrees * (1.f / 360.f);
    if (!(std::fabs(turns) < 4e6f)) return degrees - 360.f * std::floor((degrees + 180.f) * (1.f / 360.f)); // huge or NaN
    constexpr float kRounding = 12582912.f;
    return degrees - 360.f * ((turns + kRounding) - kRounding);
}

/// An angle in degrees wrapped to -180 .. 180, a half turn counting as -180: what keyed rotations
/// and the transform constraint's offsets take between two angles. Most differences are already
/// within range (keys a short turn apart) and pass unchanged.
inline float wrapDegreesHalfOpen(float degrees) {
    if (degrees >= -180.f && degrees < 180.f) return degrees;
    return degrees - 360.f * std::floor((degrees + 180.f) / 360.f);
}

/// An angle in radians within a turn either way brought to -pi .. pi (either end).
inline float wrapRadians(float radians) {
    constexpr float kPi = std::numbers::pi_v<float>;
    if (radians > kPi) return radians - 2.f * kPi;
    if (radians < -kPi) return radians + 2.f * kPi;
    return radians;
}

} // namespace trigonometry

/// Cosine and sine of an angle in degrees, for bone matrices. The angle is reduced to within an
/// eighth of a turn of the nearest quarter, where two short minimax polynomials are exact to a few
/// float steps; the quarter then swaps and negates them by bit operations, with no branch. Several
/// times cheaper than std::cos and std::sin, and world transforms of animated bones are mostly that.
/// A non-finite angle counts as no turn.
inline void cosSinDegrees(float degrees, float& cosine, float& sine) {
    trigonometry::cosSinWithinRange<float, int32_t, uint32_t>(trigonometry::withinRange(degrees), cosine, sine);
}

#ifdef SPINE_HAS_FLOAT4
/// The same for four angles at once, lane for lane equal to cosSinDegrees.
inline void cosSinDegrees(Float4 degrees, Float4& cosine, Float4& sine) {
    for (int i = 0; i < 4; ++i) degrees[i] = trigonometry::withinRange(degrees[i]);
    trigonometry::cosSinWithinRange<Float4, Int4, Bits4>(degrees, cosine, sine);
}
#endif

namespace trigonometry {

/// atan(t) for |t| <= tan(22.5°): t + t³·p(t²), p fitted to the least greatest error (5e-9 before
/// rounding), its halves summed apart (Estrin's scheme) for a shorter chain of dependent steps.
inline float atanOctant(float t) {
    const float u = t * t, uu = u * u;
    const float p = (-3.333275666e-1f + u * 1.997187919e-1f) + uu * (-1.382445274e-1f + u * 7.902595401e-2f);
    return t + t * u * p;
}

/// Per case of atan2Radians (reduced: 1, swapped: 2, x negative: 4), the angle the reduced
/// arctangent is added to or taken from, as a float and its remainder, and whether it is taken from
/// it (the sign bit set).
struct OctantBase {
    float high, low;
    uint32_t negate;
};
/// `eighths` eighths of a turn as a float and the float nearest what that leaves out.
constexpr OctantBase octantBase(int eighths, float direction) {
    const double exact = eighths * std::numbers::pi / 4.0;
    const auto high = static_cast<float>(exact);
    return {high, static_cast<float>(exact - static_cast<double>(high)), direction < 0.f ? 0x80000000u : 0u};
}
inline constexpr OctantBase kOctantBases[8] = {
    octantBase(0, 1.f), octantBase(1, 1.f), octantBase(2, -1.f), octantBase(1, -1.f),
    octantBase(4, -1.f), octantBase(3, -1.f), octantBase(2, 1.f), octantBase(3, 1.f),
};

} // namespace trigonometry

/// Cosine and sine of an angle in radians, through degrees (a relative error of a float step more).
inline void cosSinRadians(float radians, float& cosine, float& sine) {
    cosSinDegrees(radians * (180.f / std::numbers::pi_v<float>), cosine, sine);
}

/// The angle of (x, y) in radians, -pi .. pi, as std::atan2 gives it, within 2e-7 of the exact
/// angle (a float step at pi is 2.4e-7). The smaller coordinate over the larger is brought within
/// an eighth of a turn by one division and a short polynomial gives its arctangent; the octant adds
/// a constant. Several times cheaper than std::atan2, which constraints call a few times each per
/// frame. Zero, huge, infinite and not-a-number coordinates go to std::atan2.
inline float atan2Radians(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const bool swapped = ay > ax;
    const float small = swapped ? ax : ay, large = swapped ? ay : ax;
    // (Near the largest floats the sum below would overflow.)
    if (!(large > 0.f && large < 1e37f)) return std::atan2(y, x);
    // Past tan(22.5°) the angle is 45° plus that of (large + small, small − large): one division
    // either way.
    const bool reduced = small > 0.41421356f * large;
    const float numerator = reduced ? small - large : small, denominator = reduced ? small + large : large;
    const trigonometry::OctantBase& base =
        trigonometry::kOctantBases[(reduced ? 1 : 0) | (swapped ? 2 : 0) | (std::signbit(x) ? 4 : 0)];
    // The arc tangent is odd: the direction is the sign of its argument.
    const float t = std::bit_cast<float>(std::bit_cast<uint32_t>(numerator / denominator) ^ base.negate);
    const float angle = base.high + (trigonometry::atanOctant(t) + base.low);
    return std::copysign(angle, y);
}

/// The arc cosine in radians, 0 .. pi, within 2e-7 of the exact one: the angle of
/// (c, sqrt((1 − c)(1 + c))). Outside −1 .. 1 (and for not a number), not a number.
inline float acosRadians(float c) {
    if (!(std::fabs(c) <= 1.f)) return std::numeric_limits<float>::quiet_NaN();
    return atan2Radians(std::sqrt((1.f - c) * (1.f + c)), c);
}

} // namespace spine
