#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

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

inline int32_t truncate(float value) { return static_cast<int32_t>(value); }
inline float toFloat(int32_t value) { return static_cast<float>(value); }
#ifdef SPINE_HAS_FLOAT4
inline Int4 truncate(Float4 value) { return __builtin_convertvector(value, Int4); }
inline Float4 toFloat(Int4 value) { return __builtin_convertvector(value, Float4); }
#endif

/// The body of cosSinDegrees for one angle (F float, I int32_t, B uint32_t) or four (Float4, Int4,
/// Bits4), already within ±1e7 degrees. Lane for lane the same operations, so the same results.
template <class F, class I, class B>
inline void cosSinWithinRange(F degrees, F& cosine, F& sine) {
    const F quarters = degrees * (1.f / 90.f);
    // Rounded to the nearest quarter by truncation of ±0.5 more (a single instruction, unlike
    // std::floor on baseline x86-64).
    const F half = std::bit_cast<F>((std::bit_cast<B>(quarters) & 0x80000000u) | 0x3f000000u);
    const I quarter = truncate(quarters + half);
    // The rest is exact in float (a difference of two nearby multiples of the angle's step).
    const F x = (degrees - 90.f * toFloat(quarter)) * (std::numbers::pi_v<float> / 180.f); // -pi/4 .. pi/4
    const F z = x * x;
    const F s = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
    const F c = 1.f - 0.5f * z + z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
    // Quarter q (mod 4) turns (c, s) into (c, s), (−s, c), (−c, −s), (s, −c).
    const B q = std::bit_cast<B>(quarter);
    const B swap = 0u - (q & 1u);
    const B cb = std::bit_cast<B>(c), sb = std::bit_cast<B>(s);
    const B sineSign = (q & 2u) << 30, cosineSign = ((q + 1u) & 2u) << 30;
    sine = std::bit_cast<F>(((cb & swap) | (sb & ~swap)) ^ sineSign);
    cosine = std::bit_cast<F>(((sb & swap) | (cb & ~swap)) ^ cosineSign);
}

/// Whole turns dropped from a huge angle (rare and slow), none from a non-finite one.
inline float withinRange(float degrees) {
    if (std::fabs(degrees) < 1e7f) return degrees;
    return std::isfinite(degrees) ? std::fmod(degrees, 360.f) : 0.f;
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

} // namespace spine
