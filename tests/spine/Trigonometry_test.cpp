#include "Trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(Trigonometry, CosSinDegreesMatchLibmOverTheWholeDomain) {
    // Against double-precision libm at the float angle itself; every quarter, both signs, the
    // multiples of 45° where the reduction switches, and huge angles (whole turns dropped first).
    struct Range {
        double from, to, step;
    };
    const Range ranges[] = {
        {-720.0, 720.0, 0.0037},   // every quarter a few times, densely
        {-45.001, -44.999, 1e-5},  // around the switch between quarters
        {44.999, 45.001, 1e-5},
        {134.999, 135.001, 1e-5},
        {-4000.0, 4000.0, 0.71},   // many turns
        {9.9e6, 1.1e7, 1234.5},    // either side of where whole turns are dropped first
        {-1e9, 1e9, 7.3e6},
    };
    double worst = 0.0;
    for (const Range& range : ranges) {
        for (double value = range.from; value <= range.to; value += range.step) {
            const float degrees = static_cast<float>(value);
            float cosine = 0.f, sine = 0.f;
            spine::cosSinDegrees(degrees, cosine, sine);
            const double radians = std::fmod(static_cast<double>(degrees), 360.0) * std::numbers::pi / 180.0;
            const double error = std::max(std::fabs(cosine - std::cos(radians)), std::fabs(sine - std::sin(radians)));
            worst = std::max(worst, error);
            ASSERT_LT(error, 2e-7) << "at " << degrees << "°";
#ifdef SPINE_HAS_FLOAT4
            // Four at once: lane for lane the same bits as one at a time.
            const spine::Float4 lanes = {degrees, -degrees, degrees + 90.f, degrees * 0.5f};
            spine::Float4 cosines, sines;
            spine::cosSinDegrees(lanes, cosines, sines);
            for (int lane = 0; lane < 4; ++lane) {
                spine::cosSinDegrees(lanes[lane], cosine, sine);
                ASSERT_EQ(cosines[lane], cosine) << "at " << lanes[lane] << "°";
                ASSERT_EQ(sines[lane], sine) << "at " << lanes[lane] << "°";
            }
#endif
        }
    }
    EXPECT_GT(worst, 0.0);
    // Not a number nor infinite: no turn at all, never garbage.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        float cosine = 0.f, sine = 1.f;
        spine::cosSinDegrees(bad, cosine, sine);
        EXPECT_EQ(cosine, 1.f);
        EXPECT_EQ(sine, 0.f);
    }
}
