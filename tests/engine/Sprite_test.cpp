/*
 * Checks how a sprite gets its texture, rectangle and size, both when created from the various
 * sources and when changed afterwards. The fixture writes a 12 by 8 picture into the picture
 * directory, which tests reach by bare name or by absolute path. Failed creation must give null,
 * log a warning and leave the texture cache empty.
 */
#include "Sprite.h"

#include "FileUtils.h"
#include "LogCapture.h"
#include "SpriteFrame.h"
#include "SpriteFrameCache.h"
#include "PictureDirectoryTest.h"
#include "TestImages.h"
#include "Texture2D.h"
#include "TextureCache.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class SpriteTest : public test::PictureDirectoryTest {
protected:
    void SetUp() override {
        PictureDirectoryTest::SetUp();
        ASSERT_TRUE(test::writeSolidPng(dir() + "pic.png", 12, 8, {10, 20, 30, 255}));
    }
};

TEST_F(SpriteTest, CreatesFromEverySourceCentredAndSizedByItsRectangle) {
    Texture2D* texture = TextureCache::getInstance().addImage("pic.png");
    ASSERT_NE(texture, nullptr);
    // The frame's rectangle sits off the origin and differs in size from the picture, so a sprite
    // made by name cannot pass by showing the whole texture.
    SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(2, 1, 5, 3)), "cell");
    struct Case {
        const char* name;
        Sprite* sprite;
        Size size;
    };
    // The sprites are all created before the loop starts; a null one is reported under its row's
    // name by the assertion there.
    const Case cases[] = {
        {"packaged name", Sprite::create("pic.png"), {12, 8}},
        {"absolute path", Sprite::create(dir() + "pic.png"), {12, 8}},
        {"file and rect", Sprite::create("pic.png", Rect(0, 0, 4, 4)), {4, 4}},
        {"texture", Sprite::createWithTexture(texture), {12, 8}},
        {"frame", Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(1, 1, 2, 6))), {2, 6}},
        {"frame name", Sprite::createWithSpriteFrameName("cell"), {5, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getTexture(), texture);   // one cached texture for every spelling
        EXPECT_EQ(c.sprite->getContentSize(), c.size);
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    }
    EXPECT_EQ(Sprite::createWithSpriteFrameName("cell")->getTextureRect(), Rect(2, 1, 5, 3));
}

TEST_F(SpriteTest, CreationFailsWithAWarningWhenThereIsNoImage) {
    // This file exists but cannot be decoded, which tests a different failure from a path that is
    // not found.
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("not a picture", dir() + "junk.png"));
    test::LogCapture log;
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::create(dir() + "missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("junk.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    // One warning or more for each of the seven attempts above.
    EXPECT_GE(log.warnings(), 7);
    EXPECT_EQ(TextureCache::getInstance().getTextureCount(), 0u);
}

// The rectangle sets the content size, but not the other way round: resizing to 40 by 30 leaves
// the 6 by 5 rectangle alone. Setting a frame replaces both, so the stretched size gives way to 2
// by 2.
TEST_F(SpriteTest, TextureRectDrivesTheContentSizeAndFramesSwapBoth) {
    Sprite* s = Sprite::create("pic.png");
    ASSERT_NE(s, nullptr);
    s->setTextureRect(Rect(3, 2, 6, 5));
    EXPECT_EQ(s->getContentSize(), Size(6, 5));
    EXPECT_EQ(s->getBoundingBox().size, Size(6, 5));
    s->setContentSize(Size(40, 30));   // stretches the rectangle; the rectangle stays
    EXPECT_EQ(s->getTextureRect(), Rect(3, 2, 6, 5));
    SpriteFrame* shown = s->getSpriteFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getRect(), Rect(3, 2, 6, 5));
    s->setSpriteFrame(SpriteFrame::createWithTexture(s->getTexture(), Rect(0, 0, 2, 2)));
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    empty->setTexture(s->getTexture());   // a sprite without a rectangle takes the whole texture
    EXPECT_EQ(empty->getContentSize(), Size(12, 8));
}

} // namespace
