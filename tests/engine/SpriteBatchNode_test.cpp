/*
 * Draws a batch of three sprites cut from one sheet into a render texture and reads back pixels to
 * see that each sprite shows its own part of the sheet. The engine's shared state is reset before
 * and after, so cached textures do not pass between tests.
 */
#include "SpriteBatchNode.h"

#include "EngineReset.h"
#include "FileUtils.h"
#include "LogCapture.h"
#include "RenderTexture.h"
#include "Sprite.h"
#include "TemporaryDirectory.h"
#include "TestImages.h"
#include "TextureCache.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(SpriteBatchNodeTest, ChildrenCutFromItsTextureDrawAndAMissingImageFails) {
    resetEngineState();
    test::TemporaryDirectory dir;
    // Three 4-pixel cells side by side: red, green, blue.
    ASSERT_TRUE(test::writePng(dir.path() + "cells.png", 12, 4, [](int x, int) {
        return x < 4 ? Color4B{255, 0, 0, 255} : x < 8 ? Color4B{0, 255, 0, 255} : Color4B{0, 0, 255, 255};
    }));
    SpriteBatchNode* batch = SpriteBatchNode::create(dir.path() + "cells.png");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTexture(), TextureCache::getInstance().getTextureForKey(dir.path() + "cells.png"));
    for (int i = 0; i < 3; ++i) {
        // The cells are taken in reverse order, so a batch that ignored the rectangles would be
        // noticed: i = 0 cuts x = 8, blue, and is centred at x = 2, covering pixels 0 to 3.
        Sprite* cell = Sprite::createWithTexture(batch->getTexture(), Rect(4.f * (2 - i), 0, 4, 4));
        ASSERT_NE(cell, nullptr);
        cell->setPosition(2 + 4.f * i, 2);
        batch->addChild(cell);
    }
    RenderTexture* rt = RenderTexture::create(12, 4);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(batch);
    rt->end();
    EXPECT_EQ(rt->readPixel(1, 1), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(rt->readPixel(5, 1), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(rt->readPixel(10, 1), (Color4B{255, 0, 0, 255}));
    test::LogCapture log;
    EXPECT_EQ(SpriteBatchNode::create(dir.path() + "missing.png"), nullptr);
    EXPECT_GE(log.warnings(), 1);
    resetEngineState();
}

} // namespace
