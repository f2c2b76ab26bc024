/*
 * Feeds named sizes to an AtlasPacker and checks the pages that come back. Regions are queued with
 * add, then one pack call fills the page list or returns false with an error text that names the
 * culprit. Overlap is tested between regions of the same page only.
 */
#include "AtlasPacker.h"

#include <gtest/gtest.h>

namespace {

// Strict comparisons, so regions that merely share an edge do not overlap: x 0 with width 10
// beside x 10.
bool overlap(const packbuilder::AtlasPacker::Region& a, const packbuilder::AtlasPacker::Region& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

TEST(AtlasPacker, PlacesEveryRegionOnceInsideItsPageWithoutOverlap) {
    packbuilder::AtlasPacker packer;
    int expected = 0;
    for (int i = 0; i < 60; ++i, ++expected) packer.add("r" + std::to_string(i), 10 + (i * 37) % 300, 5 + (i * 53) % 200);
    // r3 was first 10 + 111 = 121 wide and 5 + 159 = 164 high, so it must come out as 400 × 164,
    // and the expected count stays 60.
    packer.add("r3", 400, 1); // asked twice: the larger size in each direction
    std::vector<packbuilder::AtlasPacker::Page> pages;
    std::string error;
    ASSERT_TRUE(packer.pack(pages, error)) << error;
    int placed = 0;
    for (const auto& page : pages) {
        for (std::size_t i = 0; i < page.regions.size(); ++i) {
            const auto& r = page.regions[i];
            ++placed;
            EXPECT_GE(r.x, packbuilder::AtlasPacker::kPadding);
            EXPECT_GE(r.y, packbuilder::AtlasPacker::kPadding);
            EXPECT_LE(r.x + r.width, page.width);
            EXPECT_LE(r.y + r.height, page.height);
            for (std::size_t j = i + 1; j < page.regions.size(); ++j) EXPECT_FALSE(overlap(r, page.regions[j])) << r.name;
            if (r.name == "r3") {
                EXPECT_EQ(r.width, 400);
                EXPECT_EQ(r.height, 5 + (3 * 53) % 200);
            }
        }
    }
    EXPECT_EQ(placed, expected);
}

TEST(AtlasPacker, OverflowMovesToANewPageAndOversizeIsRefused) {
    packbuilder::AtlasPacker packer;
    for (int i = 0; i < 6; ++i) packer.add("big" + std::to_string(i), 3000, 1500);
    std::vector<packbuilder::AtlasPacker::Page> pages;
    std::string error;
    ASSERT_TRUE(packer.pack(pages, error)) << error;
    // Two of these stacked take 3000 in height, so six fill three pages of two.
    EXPECT_EQ(pages.size(), 3u);

    packbuilder::AtlasPacker huge;
    huge.add("huge", 5000, 10);
    EXPECT_FALSE(huge.pack(pages, error));
    EXPECT_NE(error.find("huge"), std::string::npos);
}
