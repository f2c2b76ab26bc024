#include "Scale9Sprite.h"

#include "FileUtils.h"
#include "LogCapture.h"
#include "RenderTexture.h"
#include "PictureDirectoryTest.h"
#include "TestImages.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// A 9 × 9 image of nine 3 × 3 blocks, block (col, row) from the top-left coloured (col·100, row·100, 50).
Color4B blockColour(int col, int row) {
    return {static_cast<uint8_t>(col * 100), static_cast<uint8_t>(row * 100), 50, 255};
}

class Scale9SpriteTest : public test::PictureDirectoryTest {
protected:
    void SetUp() override {
        PictureDirectoryTest::SetUp();
        ASSERT_TRUE(test::writePng(dir() + "panel.png", 9, 9, [](int x, int y) { return blockColour(x / 3, y / 3); }));
    }
};

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    Scale9Sprite* panel = Scale9Sprite::create("panel.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), Size(9, 9));
    EXPECT_EQ(panel->getCapInsets(), Rect(3, 3, 3, 3));   // the centre third by default
    EXPECT_EQ(panel->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    panel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    panel->setContentSize(Size(30, 20));
    EXPECT_EQ(panel->getBoundingBox().size, Size(30, 20));
    RenderTexture* rt = RenderTexture::create(32, 22);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(panel);
    rt->end();
    struct Probe {
        int x, y;       // world, y up: the image's top row is at the top
        int col, row;   // expected block, row from the top
    };
    const Probe probes[] = {
        {0, 19, 0, 0}, {2, 17, 0, 0}, {3, 17, 1, 0}, {26, 17, 1, 0}, {27, 17, 2, 0}, {29, 19, 2, 0},
        {0, 16, 0, 1}, {15, 10, 1, 1}, {29, 3, 2, 1},
        {0, 2, 0, 2}, {15, 0, 1, 2}, {29, 0, 2, 2},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(rt->readPixel(p.x, p.y), blockColour(p.col, p.row));
    }
    EXPECT_EQ(rt->readPixel(30, 10).a, 0);
    EXPECT_EQ(rt->readPixel(10, 20).a, 0);
    // Smaller than its corners: the corners shrink and meet, nothing is drawn outside.
    panel->setContentSize(Size(4, 4));
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(panel);
    rt->end();
    EXPECT_EQ(rt->readPixel(0, 3), blockColour(0, 0));
    EXPECT_EQ(rt->readPixel(3, 0), blockColour(2, 2));
    EXPECT_EQ(rt->readPixel(4, 0).a, 0);
}

TEST_F(Scale9SpriteTest, CreationFailsForAMissingImage) {
    test::LogCapture log;
    EXPECT_EQ(Scale9Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("missing"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_GE(log.warnings(), 3);
}

} // namespace
