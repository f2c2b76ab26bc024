#include "VELDO_AspectBand.h"

#include <gtest/gtest.h>

using Band = VELDO_AspectBand::Band;

// The limits themselves belong to the upper band, except 1.92, whose single-precision ratio lies
// below the double-precision limit; portrait windows fall in the band of their landscape twin.
TEST(VELDO_AspectBandTest, BandsByRatioOfTheLongerSide) {
    struct Case {
        float width, height;
        Band band;
        const char* suffix;
    };
    const Case cases[] = {
        {2048, 1536, Band::A, "_4_3"},   {1449, 1000, Band::A, "_4_3"},   {1450, 1000, Band::B, "_16_10"},
        {1000, 1450, Band::B, "_16_10"}, {1689, 1000, Band::B, "_16_10"}, {1690, 1000, Band::C, "_16_9"},
        {1000, 1690, Band::C, "_16_9"},  {1920, 1080, Band::C, "_16_9"},  {2496, 1300, Band::C, "_16_9"},
        {1300, 2496, Band::C, "_16_9"},  {1921, 1000, Band::D, "_18_9"},  {2340, 1080, Band::D, "_18_9"},
        {0, 0, Band::A, "_4_3"},
    };
    for (const Case& c : cases) {
        const engine::Size window{c.width, c.height};
        EXPECT_EQ(VELDO_AspectBand::bandFor(window), c.band) << c.width << "x" << c.height;
        EXPECT_STREQ(VELDO_AspectBand::suffixFor(window), c.suffix) << c.width << "x" << c.height;
    }
    EXPECT_LT(static_cast<double>(VELDO_AspectBand::ratioOf({2496, 1300})), 1.92);
}
