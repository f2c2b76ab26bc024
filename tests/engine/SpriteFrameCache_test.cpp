/*
 * Checks that the frame cache finds frames by name, lets a later frame take over a name, and
 * forgets a removed one. The frames come from two small images written to a temporary directory.
 */
#include "SpriteFrameCache.h"

#include "FileUtils.h"
#include "Image.h"
#include "LogCapture.h"
#include "SpriteFrame.h"
#include "TemporaryDirectory.h"
#include "TextureCache.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(SpriteFrameCacheTest, FramesByNameReplaceAndRemove) {
    test::TemporaryDirectory dir;
    const uint8_t px[2 * 2 * 4] = {};
    Image img;
    ASSERT_TRUE(img.initWithRawData(px, sizeof px, 2, 2));
    ASSERT_TRUE(img.saveToFile(dir.path() + "a.png"));
    ASSERT_TRUE(img.saveToFile(dir.path() + "b.png"));
    auto& frames = SpriteFrameCache::getInstance();

    SpriteFrame* first = SpriteFrame::create(dir.path() + "a.png", Rect(0, 0, 1, 2));
    // A different file and rectangle under the same name make the replacement visible when the
    // pointers are compared.
    SpriteFrame* second = SpriteFrame::create(dir.path() + "b.png", Rect(1, 0, 1, 1));
    ASSERT_TRUE(first && second);
    frames.addSpriteFrame(first, "cell");
    EXPECT_EQ(frames.getSpriteFrameByName("cell"), first);
    EXPECT_EQ(first->getOriginalSize(), Size(1, 2));
    frames.addSpriteFrame(second, "cell");
    EXPECT_EQ(frames.getSpriteFrameByName("cell"), second);
    EXPECT_EQ(frames.getSpriteFrameByName("other"), nullptr);
    frames.removeSpriteFrameByName("cell");
    EXPECT_EQ(frames.getSpriteFrameByName("cell"), nullptr);
    test::LogCapture log;
    EXPECT_EQ(SpriteFrame::create(dir.path() + "missing.png", Rect(0, 0, 1, 1)), nullptr);
    // The caches are shared by the whole process, so frames, textures and autoreleased objects are
    // cleared here rather than left for the next test.
    frames.removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    AutoreleasePool::shared().drain();
}

} // namespace
