/*
 * Reduces a window size to a side ratio, then a band, then a picture suffix.
 */
#include "VELDO_AspectBand.h"

#include <algorithm>

float VELDO_AspectBand::ratioOf(const engine::Size& window) {
    const float larger = std::max(window.width, window.height);
    const float smaller = std::min(window.width, window.height);
    // Avoids dividing by zero; the 0 makes bandFor return A.
    return smaller > 0.f ? larger / smaller : 0.f;
}

VELDO_AspectBand::Band VELDO_AspectBand::bandFor(const engine::Size& window) {
    const double r = ratioOf(window);
    // Limits must be tested in ascending order: 1920 × 1080, about 1.78, fails two tests and
    // returns C.
    if (r < kLimitAB) return Band::A;
    if (r < kLimitBC) return Band::B;
    if (r < kLimitCD) return Band::C;
    return Band::D;
}

const char* VELDO_AspectBand::suffixFor(Band band) {
    switch (band) {
    case Band::A: return "_4_3";
    case Band::B: return "_16_10";
    case Band::C: return "_16_9";
    case Band::D: return "_18_9";
    }
    // Reached only by a Band value outside the four enumerators.
    return "_16_9";
}
