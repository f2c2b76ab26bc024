/*
 * Runs PackBuilder over a small asset tree in a temporary directory and inspects the pack it
 * writes. The sources are written first, then one run call fills the output directory and returns
 * 0 or, with four bad skeletons, 4. The first test follows a skeleton into its JSON copy, binary,
 * atlas text and page image, reading region positions from the text to probe the pixels. The
 * second mixes bad sources with a good one to show that they fail separately.
 */
#include "PackBuilder.h"
#include "TemporaryDirectory.h"

#include "Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One skeleton with three kinds of attachment: a plain region with a fractional width, a bounding
// box that draws nothing, and a mesh without a stated size whose path differs from its name. The
// slash, space and arrow in the names test that they survive unchanged.
constexpr const char* kRobot = R"({
  "skeleton": { "spine": "3.8.99" },
  "bones": [ { "name": "root" }, { "name": "arm1", "parent": "root", "x": 100 } ],
  "slots": [
    { "name": "robot_png_spine/body1", "bone": "root", "attachment": "robot_png_spine/body1" },
    { "name": "touch_arm1", "bone": "arm1", "attachment": "touch_arm1" },
    { "name": "blue_go away", "bone": "arm1", "attachment": "mesh" }
  ],
  "skins": [ { "name": "default", "attachments": {
    "robot_png_spine/body1": { "robot_png_spine/body1": { "width": 120.5, "height": 80 } },
    "touch_arm1": { "touch_arm1": { "type": "boundingbox", "vertexCount": 3, "vertices": [0,0, 10,0, 0,10] } },
    "blue_go away": { "mesh": { "type": "mesh", "path": "arm->mesh", "hull": 3, "uvs": [0,0, 1,0, 0,1],
                                "vertices": [0,0, 40,0, 0,30], "triangles": [0,1,2] } }
  } } ],
  "animations": { "blue_go away": { "bones": { "arm1": { "rotate": [ { "time": 0 }, { "time": 1, "angle": 90 } ] } } } }
})";

void writeText(const fs::path& path, const std::string& text) {
    // The stream below is a temporary, closed at the end of its statement, so the text is on disk
    // before the builder runs.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing output fails the comparison
// with its expected text.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The page's pixel at (x, y) from the top, as 0xRRGGBBAA.
uint32_t pixelAt(const engine::Image& image, int x, int y) {
    engine::Color4B c = image.getPixel(x, y);
    // Each channel is widened before its shift: promoted to int, 255 << 24 would not fit. Opaque
    // red gives 0xFF0000FF, and the low byte is the alpha.
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
}

class PackBuilderTest : public ::testing::Test {
protected:
    // Must stay declared before the two paths, whose initializers call it; members are initialized
    // in declaration order.
    test::TemporaryDirectory temp;
    fs::path assets = fs::path(temp.path()) / "assets";
    fs::path out = fs::path(temp.path()) / "pack";
};

} // namespace

TEST_F(PackBuilderTest, BuildsSkeletonFilesAndCopiesEverythingElse) {
    writeText(assets / "skeletons" / "robot.json", kRobot);
    writeText(assets / "sounds.txt", "robot_touch.mp3 0.5\n");
    writeText(assets / "images" / "star.png.txt", "x");
    ASSERT_EQ(packbuilder::PackBuilder(assets, out).run(), 0);

    EXPECT_EQ(readText(out / "robot.json"), kRobot);
    EXPECT_TRUE(fs::is_regular_file(out / "robot.skel"));
    EXPECT_EQ(readText(out / "sounds.txt"), "robot_touch.mp3 0.5\n");
    EXPECT_TRUE(fs::is_regular_file(out / "images" / "star.png.txt"));
    EXPECT_FALSE(fs::exists(out / "skeletons")) << "sources are not packed as they are";

    // Regions sized as their attachments (rounded up), names kept exactly; boxes take no region.
    std::string atlas = readText(out / "robot.atlas");
    // The newlines on both sides make the name match as a whole line, not as part of a longer one.
    EXPECT_NE(atlas.find("\nrobot_atlas.png\n"), std::string::npos);
    EXPECT_NE(atlas.find("\nrobot_png_spine/body1\n"), std::string::npos);
    // The width 120.5 is rounded up to 121.
    EXPECT_NE(atlas.find("size: 121, 80"), std::string::npos);
    EXPECT_NE(atlas.find("\narm->mesh\n"), std::string::npos);
    // The mesh gives no size, so it comes from its vertices, which span 0 to 40 and 0 to 30. Its
    // region is named by the path, not by the attachment.
    EXPECT_NE(atlas.find("size: 40, 30"), std::string::npos);
    EXPECT_EQ(atlas.find("touch_arm1"), std::string::npos);

    // Each region is an opaque rectangle of its own colour; the gutter is transparent.
    engine::Image page;
    ASSERT_TRUE(page.initWithImageFile((out / "robot_atlas.png").string()));
    std::set<uint32_t> colours;
    std::istringstream lines(atlas);
    std::string line;
    int x = -1, y = -1, w = 0, h = 0;
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "  xy: %d, %d", &x, &y) == 2) continue;
        // A size counts only after an xy line has set x. Resetting x to -1 after each region means
        // a size line without a position of its own is passed over.
        if (std::sscanf(line.c_str(), "  size: %d, %d", &w, &h) == 2 && x >= 0) {
            uint32_t corner = pixelAt(page, x, y);
            EXPECT_EQ(corner & 0xFF, 0xFFu);
            // The last pixel inside the region, hence the - 1: a 121 × 80 region ends at offset
            // (120, 79).
            EXPECT_EQ(pixelAt(page, x + w - 1, y + h - 1), corner);
            EXPECT_EQ(pixelAt(page, x + w / 2, y + h / 2), corner);
            EXPECT_EQ(pixelAt(page, x - 1, y) & 0xFF, 0u);
            colours.insert(corner);
            x = -1;
        }
    }
    // One colour for each of the two regions, which also proves that the loop found and probed
    // both.
    EXPECT_EQ(colours.size(), 2u);
}

TEST_F(PackBuilderTest, ABadSourceFailsAloneAndLeavesNoPartialFiles) {
    struct Case {
        const char* name;
        const char* json;
    };
    // In order: JSON cut off in the middle, an empty bone list, a colon in an attachment name, and
    // an "ik" section.
    const Case cases[] = {
        {"broken", "{ \"bones\": [ "},
        {"nobones", "{ \"bones\": [] }"},
        {"colon", R"({ "bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "root" } ],
                      "skins": [ { "name": "default", "attachments": { "s": { "a:b": {} } } } ] })"},
        {"ik", R"({ "bones": [ { "name": "root" } ], "ik": [ { "name": "x" } ] })"},
    };
    for (const Case& c : cases) writeText(assets / "skeletons" / (std::string(c.name) + ".json"), c.json);
    writeText(assets / "skeletons" / "robot.json", kRobot);
    // One for each bad source; the good robot beside them adds nothing to the result and is still
    // built.
    EXPECT_EQ(packbuilder::PackBuilder(assets, out).run(), 4);
    for (const Case& c : cases) {
        EXPECT_FALSE(fs::exists(out / (std::string(c.name) + ".skel"))) << c.name;
        // Neither the final file nor one under the ".part" name may remain after a failure.
        EXPECT_FALSE(fs::exists(out / (std::string(c.name) + ".skel.part"))) << c.name;
    }
    EXPECT_TRUE(fs::is_regular_file(out / "robot.skel"));
}
