/*
 * Checks that atlas text is turned into pages and regions with the right pixel and texture
 * coordinates, and that bad input is refused. One sample text holds two pages and writes region
 * geometry both as separate keys and as a single bounds key. The failure cases share one contract:
 * a null result and exactly one logged warning, captured by a LogCapture that lives only as long
 * as its case.
 */
#include "Atlas.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kAtlas = R"(
parts.png
size: 256,128
format: RGBA8888
filter: Linear,Linear
repeat: none
square
  rotate: false
  xy: 2, 4
  size: 100, 50
  orig: 104, 54
  offset: 2, 3
  index: -1
robot_png_spine/body1
  rotate: true
  xy: 110, 0
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1

second page.png
size: 64,64
format: RGBA8888
filter: Nearest,Nearest
repeat: none
blue_go away
  bounds: 0, 0, 32, 16
)";

} // namespace

TEST(Atlas, ReadsPagesAndRegionsInBothKeyStyles) {
    auto atlas = spine::Atlas::createFromText(kAtlas, "/pack/", "test.atlas");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    EXPECT_EQ(atlas->getPages()[0].filePath, "/pack/parts.png");
    EXPECT_EQ(atlas->getPages()[1].name, "second page.png");
    EXPECT_FALSE(atlas->getPages()[1].linearFilter);

    const spine::AtlasRegion* square = atlas->findRegion("square");
    ASSERT_TRUE(square);
    EXPECT_EQ(square->page, 0);
    EXPECT_EQ(square->originalWidth, 104);
    EXPECT_FLOAT_EQ(square->offsetY, 3.f);
    EXPECT_FLOAT_EQ(square->u, 2.f / 256.f);
    // The lower edge is y plus height over the page height: (4 + 50) / 128. The packed size counts
    // here, not the orig height of 54.
    EXPECT_FLOAT_EQ(square->v2, 54.f / 128.f);

    const spine::AtlasRegion* turned = atlas->findRegion("robot_png_spine/body1");
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->degrees, 90);
    EXPECT_FLOAT_EQ(turned->u2, 150.f / 256.f); // a turned region spans its height across the page

    const spine::AtlasRegion* spaced = atlas->findRegion("blue_go away");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->page, 1);
    EXPECT_EQ(spaced->width, 32);
    // This region gives no orig, so its original size falls back to the packed 32 by 16.
    EXPECT_EQ(spaced->originalHeight, 16);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

TEST(Atlas, MalformedOrMissingGivesNoneWithAReason) {
    const char* cases[] = {
        "",
        "page.png\nsize: 0,0\nregion\n  xy: 0, 0\n  size: 1, 1\n",
        "page.png\nsize: 64,x\n",
        "page.png\nsize: 64,64\nregion\n  xy: 1\n",
        "page.png\nsize: 64,64\nregion\n  rotate: 45\n",
        "  xy: 1, 2\n",
        // x + width would wrap round a 32-bit int; a region past its page's edge or before its corner.
        "page.png\nsize: 64,64\nregion\n  xy: 2147483647, 0\n  size: 2147483647, 1\n",
        "page.png\nsize: 64,64\nregion\n  xy: 60, 0\n  size: 8, 8\n",
        "page.png\nsize: 64,64\nregion\n  xy: -4, 0\n  size: 8, 8\n",
    };
    for (const char* text : cases) {
        // A new capture for each text, so the count of one warning can't include those of earlier
        // cases.
        test::LogCapture log;
        EXPECT_EQ(spine::Atlas::createFromText(text, "", "bad.atlas"), nullptr) << text;
        EXPECT_EQ(log.warnings(), 1) << text;
        // Stops the test here if nothing was logged, since front() needs at least one line.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().front().second.find("bad.atlas"), std::string::npos) << "the error names the file";
    }
    test::LogCapture log;
    EXPECT_EQ(spine::Atlas::createFromFile("/nonexistent/none.atlas"), nullptr);
    EXPECT_EQ(log.warnings(), 1);
}
