#include "ActionEase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct EaseCase {
    std::string name;
    std::function<float(float)> curve;
    float t;
    float expected;
};

// Expected values worked out by hand from the standard formulas.
TEST(ActionEase, CurvesMatchTheStandardFormulas) {
    const std::vector<EaseCase> cases = {
        {"rateIn 2", [](float t) { return easing::rateIn(t, 2.f); }, 0.5f, 0.25f},
        {"rateOut 2", [](float t) { return easing::rateOut(t, 2.f); }, 0.25f, 0.5f},
        {"rateInOut 2 first half", [](float t) { return easing::rateInOut(t, 2.f); }, 0.25f, 0.125f},
        {"rateInOut 2 second half", [](float t) { return easing::rateInOut(t, 2.f); }, 0.75f, 0.875f},
        {"sineIn", easing::sineIn, 0.5f, 0.2928932f},
        {"sineOut", easing::sineOut, 0.5f, 0.7071068f},
        {"sineInOut", easing::sineInOut, 0.25f, 0.1464466f},
        {"exponentialIn", easing::exponentialIn, 0.5f, 0.03125f},
        {"exponentialOut", easing::exponentialOut, 0.5f, 0.96875f},
        {"exponentialInOut", easing::exponentialInOut, 0.25f, 0.015625f},
        {"elasticIn 0.3", [](float t) { return easing::elasticIn(t, 0.3f); }, 0.5f, -0.015625f},
        {"elasticOut 0.3", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.5f, 1.015625f},
        {"elasticInOut 0.3", [](float t) { return easing::elasticInOut(t, 0.3f); }, 0.25f, -0.0078125f},
        {"backIn", easing::backIn, 0.5f, -0.0876975f},
        {"backOut", easing::backOut, 0.5f, 1.0876975f},
        {"backInOut", easing::backInOut, 0.25f, -0.0996818f},
        {"bounceOut first arc", easing::bounceOut, 0.25f, 0.47265625f},
        {"bounceOut second arc", easing::bounceOut, 0.5f, 0.765625f},
        {"bounceIn", easing::bounceIn, 0.5f, 0.234375f},
        {"bounceInOut", easing::bounceInOut, 0.25f, 0.1171875f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(c.t), c.expected, 2e-5f);
        EXPECT_EQ(c.curve(0.f), 0.f);
        EXPECT_EQ(c.curve(1.f), 1.f);
    }
}

// The sine eases use their own trigonometry: over a dense sweep of progress it must give the C
// library's results but for a last bit in a few cases (a float rounded the other way).
TEST(ActionEase, SineCurvesAgreeWithTheLibraryTrigonometry) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const struct {
        const char* name;
        float (*curve)(float);
        std::function<float(float)> library;
    } curves[] = {
        {"sineIn", easing::sineIn, [&](float t) { return 1.f - std::cos(t * kPi / 2.f); }},
        {"sineOut", easing::sineOut, [&](float t) { return std::sin(t * kPi / 2.f); }},
        {"sineInOut", easing::sineInOut, [&](float t) { return -0.5f * (std::cos(kPi * t) - 1.f); }},
    };
    constexpr int kSteps = 200000;
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        int differing = 0;
        float worst = 0.f;
        for (int i = 1; i < kSteps; ++i) {
            const float t = static_cast<float>(i) / kSteps;
            const float ours = c.curve(t), theirs = c.library(t);
            if (ours != theirs) ++differing;
            worst = std::max(worst, std::fabs(ours - theirs));
        }
        EXPECT_LE(worst, 1.2e-7f); // one unit in the last place of 1
        // The library is within a unit in the last place, not always correctly rounded as ours is.
        EXPECT_LT(differing, kSteps / 50);
    }
}

TEST(ActionEase, ElasticOutWithTheSpecifiedPeriodsEndsExactly) {
    for (float period : {0.3f, 0.4f, 10.f}) {
        SCOPED_TRACE(period);
        EXPECT_EQ(easing::elasticOut(1.f, period), 1.f);
        EXPECT_EQ(easing::elasticIn(0.f, period), 0.f);
        EXPECT_EQ(easing::elasticIn(1.f, period), 1.f);
    }
}

} // namespace
