#include "RenderTexture.h"

#include "FileUtils.h"
#include "Image.h"
#include "LayerColor.h"
#include "LogCapture.h"
#include "Sprite.h"
#include "PictureDirectoryTest.h"
#include "TestImages.h"
#include "Texture2D.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

constexpr Color4B kClear{0, 0, 0, 0};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

void expectNear(Color4B got, Color4B want, int tolerance = 1) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

class RenderTextureTest : public test::PictureDirectoryTest {
protected:
    void SetUp() override {
        PictureDirectoryTest::SetUp();
        // 20 × 10: left half white, right half blue, the top-left 5 × 5 corner transparent.
        ASSERT_TRUE(test::writePng(dir() + "card.png", 20, 10, [](int x, int y) {
            if (x < 5 && y < 5) return kClear;
            return x < 10 ? kWhite : kBlue;
        }));
        ASSERT_TRUE(test::writeSolidPng(dir() + "dot.png", 4, 4, {255, 0, 0, 255}));
    }
};

TEST_F(RenderTextureTest, RotatedScaledTintedSpriteLandsWhereItsTransformPutsIt) {
    Sprite* card = Sprite::create("card.png");
    ASSERT_NE(card, nullptr);
    card->setPosition(50, 50);
    card->setScale(2);
    card->setRotation(90);   // clockwise: node (x, y) → world (50 + 2(y − 5), 50 − 2(x − 10))
    card->setColor({255, 128, 64});
    RenderTexture* rt = RenderTexture::create(100, 100);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(card);
    rt->end();
    struct Probe {
        int x, y;
        Color4B want;
    };
    const Probe probes[] = {
        {45, 65, {255, 128, 64, 255}},   // white half, tinted
        {55, 65, kClear},                // the transparent corner
        {55, 35, {0, 0, 64, 255}},       // blue half, tinted
        {40, 50, {255, 128, 64, 255}},   // first column inside (the sprite's bottom edge)
        {39, 50, kClear},                // just outside
        {59, 40, {0, 0, 64, 255}},       // last column inside (the top edge)
        {60, 40, kClear},
        {45, 69, {255, 128, 64, 255}},   // the left edge, now on top
        {45, 70, kClear},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(rt->readPixel(p.x, p.y), p.want);
    }
    // Half opacity over the clear picture reads back straight colour with half alpha.
    card->setOpacity(128);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(card);
    rt->end();
    expectNear(rt->readPixel(45, 65), {255, 128, 64, 128});
    // Invisible nodes draw nothing.
    card->setVisible(false);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(card);
    rt->end();
    EXPECT_EQ(rt->readPixel(45, 65), kClear);
}

TEST_F(RenderTextureTest, SubtreesDrawBehindAndInFrontByZWithParentTransforms) {
    LayerColor* layer = LayerColor::create({0, 255, 0, 255}, 30, 30);
    ASSERT_NE(layer, nullptr);
    layer->setPosition(10, 10);
    Sprite* front = Sprite::create("dot.png");
    Sprite* behind = Sprite::create("dot.png");
    ASSERT_TRUE(front && behind);
    front->setPosition(5, 5);       // in layer space: world (13..17, 13..17)
    behind->setPosition(25, 25);    // hidden by the layer
    layer->addChild(front, 1);
    layer->addChild(behind, -1);
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 1, 1);
    rt->visit(layer);
    rt->end();
    EXPECT_EQ(rt->readPixel(14, 14), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(rt->readPixel(34, 34), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(rt->readPixel(5, 5), kBlue);
    EXPECT_EQ(rt->readPixel(40, 40), kBlue);
    // The layer's opacity is its own (no cascading): the sprite in front stays opaque.
    layer->setOpacity(0);
    rt->beginWithClear(0, 0, 1, 1);
    rt->visit(layer);
    rt->end();
    EXPECT_EQ(rt->readPixel(34, 34), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(rt->readPixel(14, 14), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(rt->readPixel(20, 20), kBlue);
}

// The touch objects' transparent-pixel test: the subtree drawn into one pixel at a node-space point.
TEST_F(RenderTextureTest, OnePixelReadBackSeesTheSubtreeAtANodePoint) {
    Sprite* card = Sprite::create("card.png");
    Sprite* dot = Sprite::create("dot.png");
    ASSERT_TRUE(card && dot);
    dot->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    dot->setPosition(14, 1);
    card->addChild(dot);
    card->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    RenderTexture* rt = RenderTexture::create(1, 1);
    ASSERT_NE(rt, nullptr);
    auto colorAt = [&](Vec2 p) {
        card->setPosition(-p.x, -p.y);
        rt->beginWithClear(0, 0, 0, 0);
        rt->visit(card);
        rt->end();
        return rt->readPixel(0, 0);
    };
    EXPECT_EQ(colorAt({2, 8}), kClear);
    EXPECT_EQ(colorAt({2, 2}), kWhite);
    EXPECT_EQ(colorAt({12, 8}), kBlue);
    EXPECT_EQ(colorAt({15, 2}), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(colorAt({25, 2}), kClear);
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDataLen(), 4u);
    image->release();
}

// The picture records while drawing: a read flushes first, and a recorded sprite's texture stays
// alive until then even when everything else has let it go.
TEST_F(RenderTextureTest, ReadsWhileDrawingSeeEverythingDrawnEvenWhenItsTextureWentMeanwhile) {
    RefPtr<RenderTexture> rt = RenderTexture::create(8, 8);
    ASSERT_TRUE(rt);
    rt->beginWithClear(0, 0, 0, 0);
    {
        Image image;
        const std::vector<uint8_t> red(4 * 4 * 4, 255);
        ASSERT_TRUE(image.initWithRawData(red.data(), red.size(), 4, 4));
        RefPtr<Texture2D> texture = Texture2D::createWithImage(&image);
        RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        rt->visit(sprite);
        AutoreleasePool::shared().drain();   // the RefPtrs were the last owners
    }
    EXPECT_EQ(rt->readPixel(1, 1), kWhite);
    EXPECT_EQ(rt->readPixel(5, 5), kClear);
    RefPtr<LayerColor> layer = LayerColor::create({0, 0, 255, 255}, 2, 2);
    layer->setPosition(6, 6);
    rt->visit(layer);
    Image* picture = rt->newImage();   // still drawing: flushed for the read
    EXPECT_EQ(picture->getPixel(6, 0), kBlue);
    EXPECT_EQ(picture->getPixel(1, 6), kWhite);
    picture->release();
    rt->end();
}

TEST_F(RenderTextureTest, PicturesSaveUprightAndBadSizesFail) {
    Sprite* card = Sprite::create("card.png");
    ASSERT_NE(card, nullptr);
    card->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    RenderTexture* rt = RenderTexture::create(20, 10);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(card);
    rt->end();
    const std::string path = dir() + "shot.png";
    ASSERT_TRUE(rt->saveToFile(path));
    Image saved;
    Image source;
    ASSERT_TRUE(saved.initWithImageFile(path));
    ASSERT_TRUE(source.initWithImageFile("card.png"));
    EXPECT_EQ(std::vector<uint8_t>(saved.getData(), saved.getData() + saved.getDataLen()),
              std::vector<uint8_t>(source.getData(), source.getData() + source.getDataLen()));
    test::LogCapture log;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(1 << 20, 1 << 20), nullptr);
    EXPECT_FALSE(rt->saveToFile(dir() + "shot.gif"));
}

} // namespace
