#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace spine {

/// Cosine and sine of an angle in degrees, for bone matrices. The angle is reduced to within an
/// eighth of a turn of the nearest quarter, where two short minimax polynomials are exact to a few
/// float steps; the quarter then swaps and negates them by bit operations, with no branch. Several
/// times cheaper than std::cos and std::sin, and world transforms of animated bones are mostly that.
inline void cosSinDegrees(float degrees, float& cosine, float& sine) {
    // Whole turns are dropped only for huge angles (rare and slow); the int below cannot overflow.
    if (!(std::fabs(degrees) < 1e7f)) degrees = std::isfinite(degrees) ? std::fmod(degrees, 360.f) : 0.f;
    const float quarters = degrees * (1.f / 90.f);
    // Rounded by truncation (a single instruction), unlike std::floor on baseline x86-64.
    const int quarter = static_cast<int>(quarters + (quarters >= 0.f ? 0.5f : -0.5f));
    // The rest is exact in float (a difference of two nearby multiples of the angle's step).
    const float x = (degrees - 90.f * static_cast<float>(quarter)) * (std::numbers::pi_v<float> / 180.f); // -pi/4 .. pi/4
    const float z = x * x;
    const float s = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
    const float c = 1.f - 0.5f * z + z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
    // Quarter q (mod 4) turns (c, s) into (c, s), (−s, c), (−c, −s), (s, −c).
    const auto q = static_cast<uint32_t>(quarter);
    const uint32_t swap = 0u - (q & 1u);
    const uint32_t cb = std::bit_cast<uint32_t>(c), sb = std::bit_cast<uint32_t>(s);
    const uint32_t sineSign = (q & 2u) << 30, cosineSign = ((q + 1u) & 2u) << 30;
    sine = std::bit_cast<float>(((cb & swap) | (sb & ~swap)) ^ sineSign);
    cosine = std::bit_cast<float>(((sb & swap) | (cb & ~swap)) ^ cosineSign);
}

} // namespace spine
