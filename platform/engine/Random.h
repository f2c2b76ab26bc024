#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// The one source of randomness: `rand()`-style draws of 31 bits and uniform 32-bit draws.
/// Defaults to the C library's rand() and a seeded 32-bit generator; tests replace either with a
/// script. Thread-safe.
class Random {
public:
    static constexpr int RAND_MAXIMUM = 2147483647;            ///< rand() draws lie in [0, 2^31 − 1]

    [[nodiscard]] static int rand();
    [[nodiscard]] static std::uint32_t uniform32();
    /// Seeds both defaults (srand and the 32-bit generator).
    static void seed(unsigned seed);

    static void setRandFunction(std::function<int()> draw);   ///< empty restores the default
    static void setUniform32Function(std::function<std::uint32_t()> draw);
    static void reset();                                       ///< defaults, seeded with 1
};

} // namespace engine
