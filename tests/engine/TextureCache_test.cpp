/*
 * Checks the shared texture cache against three small PNG files: loading by name or by full path,
 * refusing files that do not exist, and dropping textures that nothing else holds. The fixture
 * points the global file search at a temporary directory and empties the cache before a test, so
 * counts start at zero. Ownership is followed through reference counts, which is why the order of
 * drains, resets and removals matters.
 */
#include "TextureCache.h"

#include "FileUtils.h"
#include "Image.h"
#include "LogCapture.h"
#include "SpriteFrame.h"
#include "SpriteFrameCache.h"
#include "TemporaryDirectory.h"
#include "Texture2D.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        const uint8_t px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
        Image img;
        ASSERT_TRUE(img.initWithRawData(px, sizeof px, 2, 2));
        for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(img.saveToFile(m_dir.path() + name));
        FileUtils::getInstance().setSearchPaths({m_dir.path()});
        cache().removeAllTextures();
    }
    void TearDown() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        cache().removeAllTextures();
        FileUtils::getInstance().setSearchPaths(m_savedSearchPaths);
        AutoreleasePool::shared().drain();
    }
    static TextureCache& cache() { return TextureCache::getInstance(); }

    test::TemporaryDirectory m_dir;
    // Runs while the fixture is constructed, before SetUp replaces the paths, so TearDown can put
    // the real ones back.
    std::vector<std::string> m_savedSearchPaths = FileUtils::getInstance().getSearchPaths();
};

TEST_F(TextureCacheTest, LoadsOnceUnderEitherSpellingAndFailsForMissingFiles) {
    Texture2D* byName = cache().addImage("a.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(cache().addImage(m_dir.path() + "a.png"), byName);
    EXPECT_EQ(cache().getTextureForKey("a.png"), byName);
    EXPECT_EQ(byName->getPixelsWide(), 2);
    EXPECT_EQ(byName->getPixel(1, 0), (Color4B{0, 255, 0, 128}));   // straight colour back from premultiplied
    // The source pixel is blue with alpha 0. Premultiplying turns the blue to 0 as well, so the
    // colour cannot be recovered and zeros come back.
    EXPECT_EQ(byName->getPixel(0, 1), (Color4B{0, 0, 0, 0}));
    EXPECT_EQ(cache().getTextureCount(), 1u);

    test::LogCapture log;
    EXPECT_EQ(cache().addImage("missing.png"), nullptr);
    EXPECT_EQ(cache().addImage(""), nullptr);
    EXPECT_EQ(cache().getTextureForKey("missing.png"), nullptr);
    EXPECT_GE(log.warnings(), 2);
    EXPECT_EQ(cache().getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RemovesUnusedTexturesOnlyWhenNothingElseHoldsThem) {
    Texture2D* a = cache().addImage("a.png");
    Texture2D* b = cache().addImage("b.png");
    Texture2D* c = cache().addImage("c.png");
    ASSERT_TRUE(a && b && c);
    RefPtr<Texture2D> heldDirectly = a;
    // A frame in the frame cache holds its texture, so c stays while the frame is cached.
    SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(c, Rect(0, 0, 1, 1)), "cell");
    AutoreleasePool::shared().drain();

    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureForKey("a.png"), a);
    EXPECT_EQ(cache().getTextureForKey("b.png"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("c.png"), c);
    // The two references are the cache's own and heldDirectly.
    EXPECT_EQ(a->getReferenceCount(), 2u);

    heldDirectly.reset();
    // The frame has to go before the textures are swept: while it lives it holds c, and the sweep
    // would leave c in place.
    SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameCount(), 0u);
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureCount(), 0u);
    // Loading again after removal gives a fresh texture.
    EXPECT_NE(cache().addImage("b.png"), nullptr);
}

} // namespace
