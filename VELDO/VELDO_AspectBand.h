#pragma once

#include "Types.h"

/// The window's aspect band, shared by every layout that depends on the shape of the screen: the
/// ratio r of the longer side to the shorter one is formed in single precision and compared in
/// double precision with the limits 1.45, 1.69 and 1.92 (A below 1.45, B below 1.69, C below 1.92,
/// D from there on). Portrait and landscape windows of one ratio share a band; a window of exactly
/// 1.92 (2496 × 1300) falls in C, because its single-precision ratio lies just below the limit.
/// Usage: `if (VELDO_AspectBand::bandFor(size) == VELDO_AspectBand::Band::A) ...`
class VELDO_AspectBand {
public:
    enum class Band : int { A = 0, B = 1, C = 2, D = 3 };

    static constexpr double kLimitAB = 1.45;
    static constexpr double kLimitBC = 1.69;
    static constexpr double kLimitCD = 1.92;

    /// The longer side over the shorter, in single precision; 0 for an empty window.
    [[nodiscard]] static float ratioOf(const engine::Size& window);
    [[nodiscard]] static Band bandFor(const engine::Size& window);
    /// The picture-file suffix of a band: "_4_3", "_16_10", "_16_9" or "_18_9".
    [[nodiscard]] static const char* suffixFor(Band band);
    [[nodiscard]] static const char* suffixFor(const engine::Size& window) { return suffixFor(bandFor(window)); }
};
