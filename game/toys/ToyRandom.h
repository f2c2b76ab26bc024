#pragma once

#include "Random.h"

#include <cmath>
#include <cstdint>

/// The toys' random draws beyond a variant's rand() mod n.

/// u = rand() / 2^31, in [0, 1): probabilities, coin flips (2u − 1 > 0) and durations base + span × u.
/// NOTE: the largest draws round to 1 in single precision; they are kept just below it.
[[nodiscard]] inline float toyUnitRandom() {
    const auto u = static_cast<float>(static_cast<double>(engine::Random::rand()) / 2147483648.0);
    return u < 1.f ? u : std::nextafter(1.f, 0.f);
}

/// The sign coin of a spin, from a uniform 32-bit value a: negative when (a mod 10000) ≥ 5000.
[[nodiscard]] inline bool toySpinIsNegative(std::uint32_t a) { return a % 10000u >= 5000u; }

/// A whoosh variant from a uniform 32-bit value b: (b AND 1) + 1.
[[nodiscard]] inline int toyWhooshVariant(std::uint32_t b) { return static_cast<int>(b & 1u) + 1; }
