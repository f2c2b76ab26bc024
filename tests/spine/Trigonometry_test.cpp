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

TEST(Trigonometry, Atan2AndAcosMatchLibmOverTheWholeDomain) {
    // Every direction densely, at tiny, plain and huge lengths, against double-precision libm at the
    // float coordinates themselves; then both sides of every octant's edge.
    double worst = 0.0;
    auto check = [&worst](float y, float x) {
        const double exact = std::atan2(static_cast<double>(y), static_cast<double>(x));
        const double error = std::fabs(spine::atan2Radians(y, x) - exact);
        worst = std::max(worst, error);
        return error;
    };
    constexpr int kSteps = 400000;
    for (float length : {1e-30f, 1e-3f, 1.f, 7.5f, 1e4f, 1e30f}) {
        for (int i = 0; i <= kSteps; ++i) {
            const double angle = -std::numbers::pi + 2.0 * std::numbers::pi * i / kSteps;
            const auto x = static_cast<float>(length * std::cos(angle)), y = static_cast<float>(length * std::sin(angle));
            ASSERT_LT(check(y, x), 2e-7) << "at (" << x << ", " << y << ")";
        }
    }
    for (float edge : {0.41421356f, 1.f}) {
        float ratio = edge;
        for (int i = 0; i < 1000; ++i) ratio = std::nextafter(ratio, 0.f);
        for (int i = 0; i < 2000; ++i, ratio = std::nextafter(ratio, 2.f))
            for (float sy : {1.f, -1.f})
                for (float sx : {1.f, -1.f}) {
                    ASSERT_LT(check(sy * ratio, sx), 2e-7) << "at ratio " << ratio;
                    ASSERT_LT(check(sy, sx * ratio), 2e-7) << "at ratio " << ratio;
                }
    }
    EXPECT_GT(worst, 0.0);
    // On the axes, at zero of either sign, huge, infinite and not a number: exactly std::atan2.
    constexpr float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {0.f, -0.f, 2.f, -2.f, 3e38f, -3e38f, kInf, -kInf, kNaN};
    for (float y : specials)
        for (float x : specials) {
            const float expected = std::atan2(y, x), actual = spine::atan2Radians(y, x);
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(actual)) << "at (" << x << ", " << y << ")";
                continue;
            }
            EXPECT_NEAR(actual, expected, 2e-7) << "at (" << x << ", " << y << ")";
            EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << "at (" << x << ", " << y << ")";
        }

    double worstAcos = 0.0;
    for (int i = -kSteps; i <= kSteps; ++i) {
        const auto c = static_cast<float>(static_cast<double>(i) / kSteps);
        const double error = std::fabs(spine::acosRadians(c) - std::acos(static_cast<double>(c)));
        worstAcos = std::max(worstAcos, error);
        ASSERT_LT(error, 2e-7) << "at " << c;
    }
    EXPECT_GT(worstAcos, 0.0);
    // Just inside ±1, where the angle changes fastest.
    float c = 1.f;
    for (int i = 0; i < 1000; ++i, c = std::nextafter(c, 0.f)) {
        EXPECT_NEAR(spine::acosRadians(c), std::acos(static_cast<double>(c)), 2e-7) << "at " << c;
        EXPECT_NEAR(spine::acosRadians(-c), std::acos(-static_cast<double>(c)), 2e-7) << "at " << -c;
    }
    EXPECT_EQ(spine::acosRadians(1.f), 0.f);
    EXPECT_TRUE(std::isnan(spine::acosRadians(1.0001f)));
    EXPECT_TRUE(std::isnan(spine::acosRadians(kNaN)));
}

TEST(Trigonometry, WrapDegreesKeepsTheAngleWithinHalfATurn) {
    // The same angle (to the float step of the largest) within -180 .. 180, either side of zero,
    // at the ends and many turns away; a huge angle stays finite, not a number stays not a number.
    for (double value = -5000.0; value <= 5000.0; value += 0.37) {
        const auto degrees = static_cast<float>(value);
        const float wrapped = spine::trigonometry::wrapDegrees(degrees);
        ASSERT_GE(wrapped, -180.f) << degrees;
        ASSERT_LE(wrapped, 180.f) << degrees;
        const double turns = (static_cast<double>(degrees) - wrapped) / 360.0;
        ASSERT_NEAR(turns, std::round(turns), 1e-6) << degrees;
    }
    for (float degrees : {-180.f, 180.f, 540.f, -540.f, 0.f, 359.99f})
        EXPECT_NEAR(std::fabs(spine::trigonometry::wrapDegrees(degrees)), std::fabs(std::remainder(degrees, 360.f)), 1e-4f)
            << degrees;
    EXPECT_TRUE(std::isfinite(spine::trigonometry::wrapDegrees(1e10f)));
    EXPECT_TRUE(std::isnan(spine::trigonometry::wrapDegrees(std::numeric_limits<float>::quiet_NaN())));
}
