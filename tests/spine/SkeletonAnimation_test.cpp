/*
 * Checks the skeleton node from outside, through the host's frame loop and through pixels read
 * back after drawing. The frame tests put the node in a running scene and count on `step` to
 * advance its animation, then read bones or a callback counter. The drawing tests need no scene:
 * they place the node and visit it, either with `Picture`, which draws once in its constructor, or
 * inside a render texture's begin/end pair.
 */
#include "HostFixture.h"
#include "Image.h"
#include "LogCapture.h"
#include "RenderTexture.h"
#include "Renderer.h"
#include "Scene.h"
#include "SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SkeletonAnimationTest : public test::HostFixture {};

/// Draws `node` alone into a width × height picture; returns the straight RGBA of pixel (x, y from the bottom).
struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;
    // The buffer starts at zero, so an undrawn pixel reads as alpha 0. `pixels` must keep its size
    // while the renderer holds the raw pointer, which here lasts only for the constructor.
    Picture(engine::Node& node, int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 0) {
        engine::Renderer renderer;
        renderer.setTarget(pixels.data(), w, h);
        node.visit(renderer, engine::AffineTransform::IDENTITY);
    }
    [[nodiscard]] uint8_t alphaAt(int x, int y) const {
        // Rows are stored top first while `y` counts from the bottom, hence the flip. In a 320 ×
        // 120 picture, (60, 60) is row 59, so its alpha is byte (59 * 320 + 60) * 4 + 3 = 75763.
        return pixels[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3];
    }
};

} // namespace

TEST_F(SkeletonAnimationTest, LoadsBinaryAndJsonOrGivesNone) {
    EXPECT_TRUE(spine::SkeletonAnimation::createWithBinaryFile("test_animated.skel", "test_animated.atlas"));
    EXPECT_TRUE(spine::SkeletonAnimation::createWithJsonFile("test_animated.json", "test_animated.atlas"));
    test::LogCapture log;
    EXPECT_EQ(spine::SkeletonAnimation::createWithBinaryFile("missing.skel", "test_animated.atlas"), nullptr);
    EXPECT_EQ(spine::SkeletonAnimation::createWithBinaryFile("test_animated.skel", "missing.atlas"), nullptr);
    EXPECT_EQ(spine::SkeletonAnimation::createWithBinaryFile("test_animated.json", "test_animated.atlas"), nullptr);
    EXPECT_EQ(spine::SkeletonAnimation::createWithData(nullptr), nullptr);
    // One warning for each failed file load. The null data is refused without one.
    EXPECT_EQ(log.warnings(), 3);
}

TEST_F(SkeletonAnimationTest, AdvancesInItsFrameUpdateOnlyWhileInTheScene) {
    auto* node = spine::SkeletonAnimation::createWithBinaryFile("test_animated.skel", "test_animated.atlas");
    ASSERT_TRUE(node);
    // Keeps the node valid after its removal from the scene, while more frames run and its bones
    // are read. Paired with the `release` at the end.
    node->retain();
    spine::TrackEntry* entry = node->setAnimation(0, "move", false);
    ASSERT_TRUE(entry);
    step(10);
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.f) << "not in a scene yet";
    engine::Scene* scene = runEmptyScene();
    scene->addChild(node);
    step(30);
    EXPECT_NEAR(node->findBone("body")->getX(), 50.f, 0.01f);
    EXPECT_NEAR(node->findBone("arm")->getWorldX(), 100.f, 0.01f);
    node->removeFromParentAndCleanup(true);
    step(30);
    EXPECT_NEAR(node->findBone("body")->getX(), 50.f, 0.01f) << "removed with clean-up: stopped";
    node->release();
}

TEST_F(SkeletonAnimationTest, BoundingBoxIsTheBoxOfRegionsAndMeshesInNodeSpace) {
    auto* gap = spine::SkeletonAnimation::createWithBinaryFile("test_gap.skel", "test_gap.atlas");
    ASSERT_TRUE(gap);
    gap->setPosition({500.f, 300.f});
    gap->setScale(2.f);
    // Neither the position nor the scale of 2 shows in the box, since both belong to the node's
    // own transform.
    EXPECT_EQ(gap->getBoundingBox(), (engine::Rect{-150.f, -50.f, 300.f, 100.f}));
    auto* shapes = spine::SkeletonAnimation::createWithBinaryFile("test_shapes.skel", "test_shapes.atlas", 0.5f);
    ASSERT_TRUE(shapes);
    engine::Rect box = shapes->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -75.f, 0.01f); // the grid mesh, at half scale
    EXPECT_NEAR(box.getMaxX(), 135.f, 0.01f); // the weighted mesh's right edge
}

TEST_F(SkeletonAnimationTest, DrawsItsRegionsOpaqueAndNothingInTheGap) {
    auto* gap = spine::SkeletonAnimation::createWithBinaryFile("test_gap.skel", "test_gap.atlas");
    ASSERT_TRUE(gap);
    gap->setPosition({160.f, 60.f});
    // With the node at (160, 60), the box of the previous test at scale 1 covers 10..310 by
    // 10..110, so the whole skeleton fits the picture.
    Picture picture(*gap, 320, 120);
    EXPECT_EQ(picture.alphaAt(60, 60), 255);   // inside the left part
    EXPECT_EQ(picture.alphaAt(260, 60), 255);  // inside the right part
    EXPECT_EQ(picture.alphaAt(160, 60), 0);    // the gap
    gap->findSlot("left")->setAlpha(0.f);
    // A second picture is needed because the first was drawn before the slot faded.
    Picture faded(*gap, 320, 120);
    EXPECT_EQ(faded.alphaAt(60, 60), 0);
}

TEST_F(SkeletonAnimationTest, RenderTextureReadsARotatedScaledTintedRegionAtChosenPoints) {
    auto* square = spine::SkeletonAnimation::createWithBinaryFile("test_square.skel", "test_square.atlas");
    ASSERT_TRUE(square);
    engine::Image page;
    ASSERT_TRUE(page.initWithImageFile("test_square_atlas.png"));
    const engine::Color4B art = page.getPixel(52, 52);   // the middle of the region in its page
    ASSERT_EQ(art.a, 255);
    // The 100 × 100 region centred on the origin, halved and turned 45°: a diamond of half-diagonal 35.4.
    square->setPosition({60.f, 60.f});
    square->setScale(0.5f);
    square->setRotation(45.f);
    square->setColor({255, 0, 255});
    engine::RefPtr<engine::RenderTexture> picture = engine::RenderTexture::create(120, 120);
    ASSERT_TRUE(picture);
    picture->beginWithClear(0.f, 0.f, 0.f, 0.f);
    picture->visit(square);
    picture->end();
    // The tint multiplies the texel: 255 keeps red and blue, 0 removes green.
    const engine::Color4B tinted{art.r, 0, art.b, 255};
    const engine::Color4B clear{0, 0, 0, 0};
    struct Probe {
        int x, y;
        bool inside;
    };
    // A point is inside when |x - 60| + |y - 60| is below 35.4: (60, 93) gives 33, (82, 82) gives
    // 44. Without the turn, the square of half-side 25 would hold (82, 82) and miss (89, 60), so
    // these points also prove the rotation.
    const Probe probes[] = {{60, 60, true}, {89, 60, true}, {60, 30, true}, {97, 60, false},
                            {82, 82, false}, {37, 37, false}, {60, 93, true}, {60, 97, false}};
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(picture->readPixel(p.x, p.y), p.inside ? tinted : clear);
    }
}

TEST_F(SkeletonAnimationTest, ACallbackMayRemoveItsOwnNode) {
    engine::Scene* scene = runEmptyScene();
    auto* node = spine::SkeletonAnimation::createWithBinaryFile("test_animated.skel", "test_animated.atlas");
    ASSERT_TRUE(node);
    scene->addChild(node);
    int completions = 0;
    node->setTrackCompleteListener(node->setAnimation(0, "jump", false), [&](spine::TrackEntry&) {
        ++completions;
        node->removeFromParentAndCleanup(true); // the last reference: freed once the update returns
    });
    // Runs on well past the removal, so a second completion or a use of the freed node would have
    // frames to show up in.
    step(60);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(scene->getChildren().empty());
}
