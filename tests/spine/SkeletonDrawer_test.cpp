#include "SkeletonDrawer.h"

#include "Atlas.h"
#include "EngineReset.h"
#include "LogCapture.h"
#include "Skeleton.h"
#include "SkeletonJson.h"
#include "Slot.h"
#include "TemporaryDirectory.h"
#include "TestImages.h"
#include "TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using engine::Color4B;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kClear{0, 0, 0, 0};

// A 16 × 16 page: "box" is its top-left 8 × 4 (red in its own top-left 4 × 2, green elsewhere),
// "tri" the 8 × 8 beside it (blue).
constexpr const char* kAtlas = R"(
page.png
size: 16,16
format: RGBA8888
filter: Nearest,Nearest
repeat: none
box
  rotate: false
  xy: 0, 0
  size: 8, 4
  orig: 8, 4
  offset: 0, 0
  index: -1
tri
  rotate: false
  xy: 8, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// "box": a 20 × 10 region centred at (30, 20) on the root; "tri": a mesh triangle (60,10) (80,10) (60,30).
constexpr const char* kSkeleton = R"({
  "skeleton": { "spine": "3.8.99" },
  "bones": [ { "name": "root" } ],
  "slots": [ { "name": "box", "bone": "root", "attachment": "box" },
             { "name": "tri", "bone": "root", "attachment": "tri" },
             { "name": "hidden", "bone": "root" } ],
  "skins": [ { "name": "default", "attachments": {
    "box": { "box": { "x": 30, "y": 20, "width": 20, "height": 10 } },
    "tri": { "tri": { "type": "mesh", "uvs": [0, 1, 1, 1, 0, 0], "triangles": [0, 1, 2],
                      "vertices": [60, 10, 80, 10, 60, 30], "hull": 3, "width": 8, "height": 8 } }
  } } ]
})";

class SkeletonDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::resetEngineState();
        ASSERT_FALSE(m_dir.path().empty());
        ASSERT_TRUE(test::writePng(m_dir.path() + "page.png", 16, 16, [](int x, int y) {
            if (x < 8) return y < 4 ? (x < 4 && y < 2 ? kRed : kGreen) : kClear;
            return kBlue;
        }));
        m_atlas = spine::Atlas::createFromText(kAtlas, m_dir.path(), "test.atlas");
        ASSERT_TRUE(m_atlas);
        spine::SkeletonJson json(m_atlas);
        m_data = json.readSkeletonData(kSkeleton, "drawer test");
        ASSERT_TRUE(m_data);
        m_skeleton = std::make_unique<spine::Skeleton>(m_data);
        m_pixels.assign(100 * 50 * 4, 0);
        m_renderer.setTarget(m_pixels.data(), 100, 50);
    }
    void TearDown() override { engine::resetEngineState(); }
    [[nodiscard]] Color4B at(int x, int y) const {
        const uint8_t* p = &m_pixels[(static_cast<std::size_t>(49 - y) * 100 + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    test::TemporaryDirectory m_dir;
    std::shared_ptr<spine::Atlas> m_atlas;
    std::shared_ptr<spine::SkeletonData> m_data;
    std::unique_ptr<spine::Skeleton> m_skeleton;
    std::vector<uint8_t> m_pixels;
    engine::Renderer m_renderer;
};

TEST_F(SkeletonDrawerTest, RegionsAndMeshesDrawFromTheirAtlasPageUpright) {
    spine::SkeletonDrawer drawer;
    m_renderer.clear(kClear);
    drawer.draw(*m_skeleton, m_renderer, engine::AffineTransform::IDENTITY, Color4B::WHITE);
    struct Probe {
        int x, y;
        Color4B want;
    };
    const Probe probes[] = {
        {21, 24, kRed},     // the region's top-left quarter is the page's top-left
        {29, 20, kRed},
        {30, 20, kGreen},   // its right half
        {21, 19, kGreen},   // its bottom half
        {39, 15, kGreen},
        {19, 20, kClear}, {40, 20, kClear}, {30, 25, kClear}, {30, 14, kClear},
        {61, 11, kBlue},    // inside the triangle
        {75, 25, kClear},   // beyond its long edge
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(at(p.x, p.y), p.want);
    }
    // The node's transform and colour apply, and a slot's alpha fades its attachment.
    m_skeleton->findSlot("tri")->setAlpha(0.f);
    m_renderer.clear(kClear);
    drawer.draw(*m_skeleton, m_renderer, {1, 0, 0, 1, 10, 5}, {255, 128, 255, 255});
    EXPECT_EQ(at(31, 29), kRed);
    EXPECT_EQ(at(45, 21), (Color4B{0, 128, 0, 255}));
    EXPECT_EQ(at(71, 16), kClear);
}

TEST_F(SkeletonDrawerTest, HoldsItsPagesUntilReleasedAndSurvivesAMissingPage) {
    {
        spine::SkeletonDrawer drawer;
        drawer.draw(*m_skeleton, m_renderer, engine::AffineTransform::IDENTITY, Color4B::WHITE);
        engine::TextureCache::getInstance().removeUnusedTextures();
        EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(m_dir.path() + "page.png"), nullptr);
    }
    engine::TextureCache::getInstance().removeUnusedTextures();
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureCount(), 0u);

    std::filesystem::remove(m_dir.path() + "page.png");
    test::LogCapture log;
    spine::SkeletonDrawer drawer;
    m_renderer.clear(kClear);
    drawer.draw(*m_skeleton, m_renderer, engine::AffineTransform::IDENTITY, Color4B::WHITE);
    drawer.draw(*m_skeleton, m_renderer, engine::AffineTransform::IDENTITY, Color4B::WHITE);
    EXPECT_EQ(at(25, 20), kClear);
    int pageWarnings = 0;
    for (const auto& [level, line] : log.lines()) pageWarnings += line.find("SKELETON: atlas page") != std::string::npos;
    EXPECT_EQ(pageWarnings, 1);   // once, not every frame
}

} // namespace

TEST_F(SkeletonDrawerTest, ClippingCutsSlotsToAConcavePolygonAndDarkColoursTintTheShadows) {
    // The box region (20..40 × 15..25) behind an L-shaped clip: the left half whole, the right half
    // only below y = 20. A second box after the clip's end slot is not clipped; a third has a dark tint.
    constexpr const char* kClipped = R"({
      "skeleton": { "spine": "3.8.99" },
      "bones": [ { "name": "root" } ],
      "slots": [ { "name": "clip", "bone": "root", "attachment": "clip" },
                 { "name": "box", "bone": "root", "attachment": "box" },
                 { "name": "free", "bone": "root", "attachment": "box" },
                 { "name": "tinted", "bone": "root", "attachment": "box", "dark": "0000ff" } ],
      "skins": [ { "name": "default", "attachments": {
        "clip": { "clip": { "type": "clipping", "end": "box", "vertexCount": 6,
                            "vertices": [ 20, 15, 40, 15, 40, 20, 30, 20, 30, 25, 20, 25 ] } },
        "box": { "box": { "x": 30, "y": 20, "width": 20, "height": 10 } },
        "free": { "box": { "x": 70, "y": 20, "width": 20, "height": 10 } },
        "tinted": { "box": { "x": 30, "y": 40, "width": 20, "height": 10 } }
      } } ]
    })";
    spine::SkeletonJson json(m_atlas);
    auto data = json.readSkeletonData(kClipped, "clipped");
    ASSERT_TRUE(data) << json.getError();
    spine::Skeleton skeleton(data);
    spine::SkeletonDrawer drawer;
    m_renderer.clear(kClear);
    drawer.draw(skeleton, m_renderer, engine::AffineTransform::IDENTITY, Color4B::WHITE);
    const Color4B kCyan{0, 255, 255, 255}, kMagenta{255, 0, 255, 255};
    struct Probe {
        int x, y;
        Color4B want;
    };
    const Probe probes[] = {
        {21, 24, kRed}, {25, 16, kGreen},  // inside the L's upright
        {35, 17, kGreen},                  // inside its foot
        {35, 22, kClear}, {39, 24, kClear},// the notch is cut away
        {61, 24, kRed}, {75, 22, kGreen},  // after the end slot: whole
        {21, 44, kMagenta},                // red texel: shadows (blue, green) take the dark blue
        {35, 37, kCyan},                   // green texel: red and blue shadows take it
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(at(p.x, p.y), p.want);
    }
}
