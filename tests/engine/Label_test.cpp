/*
 * Tests text labels against two independent measures: advances and line heights read straight from
 * FreeType, and the pixels a label leaves in a render texture. Layout tests compare line widths
 * and content sizes with FreeTypeMetrics. Drawing tests pass the label through the fixture's
 * render and then inkOf, which reduces the picture to a bounding box and a pixel count. The
 * measured numbers agree only when the metrics are opened with the same font file and size as the
 * label, so a change to one has to be made to the other.
 */
#include "Label.h"

#include "FileUtils.h"
#include "FontCache.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "RenderTexture.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr const char* kPackFont = "Trebuchet MS.ttf";   // a DejaVu copy in the pack
constexpr float kSize = 24.f;

// The font measured with FreeType directly, as the label should: hinted advances, no kerning.
class FreeTypeMetrics {
public:
    // Cannot report failure itself: it returns early with the face still null, which ok() reveals.
    // A library opened before the failure is still released by the destructor.
    FreeTypeMetrics(const std::string& path, float size) {
        if (FT_Init_FreeType(&m_library) != 0) return;
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0) return;
        // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is one pixel: 24 becomes
        // 1536 and 24.5 becomes 1568. Zero for the width means the same as the height.
        FT_Set_Char_Size(m_face, 0, std::lround(size * 64.f), 72, 72);
    }
    ~FreeTypeMetrics() {
        // The face goes first, because closing the library also destroys the faces opened from it
        // and would leave this handle dangling.
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    // A copy would hold the same two handles and release them a second time.
    FreeTypeMetrics(const FreeTypeMetrics&) = delete;
    FreeTypeMetrics& operator=(const FreeTypeMetrics&) = delete;

    [[nodiscard]] bool ok() const { return m_face != nullptr; }
    // Needs ok() to be true. Adds the advances in 64ths of a pixel and divides once at the end, so
    // 832 counts as 13 pixels. Each byte is taken as a character code, which is right only for
    // ASCII, and a glyph that fails to load adds nothing.
    [[nodiscard]] float width(const std::string& ascii) const {
        long sum = 0;
        for (unsigned char c : ascii) {
            if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) == 0) sum += m_face->glyph->advance.x;
        }
        return static_cast<float>(sum) / 64.f;
    }
    [[nodiscard]] float lineHeight() const { return static_cast<float>(m_face->size->metrics.height) / 64.f; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// The ink of a drawn node: the box of pixels with any alpha, in render-texture pixels (y up).
struct Ink {
    // The limits start inside out, so the first inked pixel sets all four. Without ink they keep
    // these values, so check empty() before using them.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    int count = 0;
    [[nodiscard]] bool empty() const { return count == 0; }
};

// If given, sample receives the last fully opaque pixel in scan order and stays untouched when
// there is none.
Ink inkOf(const RenderTexture& rt, Color4B* sample = nullptr) {
    Ink ink;
    for (int y = 0; y < rt.getHeight(); ++y) {
        for (int x = 0; x < rt.getWidth(); ++x) {
            const Color4B c = rt.readPixel(x, y);
            if (c.a == 0) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
            // Smoothed glyph edges have partial alpha, so only full alpha shows the colour inside
            // a stroke.
            if (sample && c.a == 255) *sample = c;
        }
    }
    return ink;
}

class LabelTest : public test::HostFixture {
protected:
    void SetUp() override {
        // This override replaces the base version, so the host has to be set up by this call
        // before the font is looked up.
        test::HostFixture::SetUp();
        m_fontPath = FileUtils::getInstance().fullPathForFilename(kPackFont);
        ASSERT_FALSE(m_fontPath.empty());
    }
    // Draws the label with its content box at (margin, margin) of a picture `margin` wider each side.
    RefPtr<RenderTexture> render(Label* label, int margin) {
        // Puts the lower left corner of the box at the position; with the label's default middle
        // anchor, part of the text would fall outside the picture. The change stays on the label
        // after the call.
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(static_cast<float>(margin), static_cast<float>(margin));
        const Size& size = label->getContentSize();
        // Rounds up so that a fractional last column is kept: a width of 61.5 with margin 10 gives
        // 62 + 20 = 82 pixels.
        RefPtr<RenderTexture> rt = RenderTexture::create(static_cast<int>(std::ceil(size.width)) + 2 * margin,
                                                         static_cast<int>(std::ceil(size.height)) + 2 * margin);
        // Cleared to full transparency, because inkOf recognises ink by alpha alone.
        rt->beginWithClear(0, 0, 0, 0);
        rt->visit(label);
        rt->end();
        return rt;
    }

    std::string m_fontPath;
};

TEST_F(LabelTest, TrueTypeLabelFailsWhenTheFontIsMissingOrUnreadable) {
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("not a font at all", writablePath() + "garbage.ttf"));
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("", writablePath() + "empty.ttf"));
    // Four ways to fail: no such file, a file that is not a font, an empty file and an empty name.
    for (const std::string& file : {std::string("NoSuchFont.ttf"), writablePath() + "garbage.ttf",
                                    writablePath() + "empty.ttf", std::string()}) {
        test::LogCapture log;
        EXPECT_EQ(Label::createWithTTF("Hello", file, kSize), nullptr) << file;
        EXPECT_GE(log.warnings(), 1) << file;
    }
    // A file that becomes readable later is found then.
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(FileUtils::getInstance().getDataFromFile(m_fontPath),
                                                         writablePath() + "garbage.ttf"));
    // This path failed in the loop above, so remembering failures by path would make the result
    // null here.
    EXPECT_NE(Label::createWithTTF("Hello", writablePath() + "garbage.ttf", kSize), nullptr);
}

TEST_F(LabelTest, SystemFontLabelUsesTheConfiguredFileAndNeverFails) {
    const FreeTypeMetrics bold(FileUtils::getInstance().fullPathForFilename("Trebuchet MS Bold.ttf"), kSize);
    // Opened without going through FileUtils, so the constant has to be a path that FreeType can
    // open as it stands.
    const FreeTypeMetrics regular(Label::kDefaultSystemFontFile, kSize);
    ASSERT_TRUE(bold.ok() && regular.ok());
    ASSERT_NE(bold.width("Hello"), regular.width("Hello"));   // so the two fonts are told apart
    struct Row {
        std::string configured;
        std::string used;
        const FreeTypeMetrics* metrics;
    };
    // The order matters: the missing file comes after the bold one, so the last row also shows
    // that the fallback is the default font and not the one configured before.
    const Row rows[] = {
        {"", Label::kDefaultSystemFontFile, &regular},
        {"Trebuchet MS Bold.ttf", "Trebuchet MS Bold.ttf", &bold},
        {writablePath() + "missing.ttf", Label::kDefaultSystemFontFile, &regular},   // falls back
    };
    for (const Row& row : rows) {
        test::LogCapture log;
        // A static setting, so it has to be made before the label is created.
        Label::setSystemFontFile(row.configured);
        // The requested name does not pick the font here; it is only reported back by
        // getSystemFontName.
        Label* label = Label::createWithSystemFont("Hello", "dummy", kSize);
        ASSERT_NE(label, nullptr) << row.configured;
        EXPECT_TRUE(label->isSystemFont());
        EXPECT_TRUE(label->hasFont());
        EXPECT_EQ(label->getSystemFontName(), "dummy");
        EXPECT_EQ(label->getFontFile(), row.used);
        // The measured width shows which font was really loaded, where getFontFile alone only
        // shows which one is reported.
        EXPECT_FLOAT_EQ(label->getContentSize().width, row.metrics->width("Hello")) << row.configured;
        EXPECT_FLOAT_EQ(label->getContentSize().height, row.metrics->lineHeight());
    }
}

TEST_F(LabelTest, WrapsAndSizesByTheFontsMetrics) {
    const FreeTypeMetrics font(m_fontPath, kSize);
    ASSERT_TRUE(font.ok());
    const float lh = font.lineHeight();
    struct Row {
        const char* text;
        Size dimensions;
        std::vector<std::string> lines;
        Size content;   // 0 on a side: the text's own extent, worked out below
    };
    const float helloWorld = font.width("Hello world");
    // Limits are built from measured widths, with half a pixel of slack, so they do not depend on
    // one font's numbers. The three-line row needs "one two" to be wider than "three". A line
    // broken at a space is measured without that space, a word too long for the box is split
    // between letters, a blank line counts as a line, and an empty string has none and so no
    // height.
    const Row rows[] = {
        {"Hello world", {}, {"Hello world"}, {}},
        {"Hello world", {helloWorld, 0}, {"Hello world"}, {helloWorld, 0}},            // fits exactly
        {"Hello world", {helloWorld - 1, 0}, {"Hello", "world"}, {helloWorld - 1, 0}},
        {"one two three", {font.width("one two") + 0.5f, 0}, {"one two", "three"}, {font.width("one two") + 0.5f, 0}},
        {"one two three", {font.width("three") + 0.5f, 0}, {"one", "two", "three"}, {font.width("three") + 0.5f, 0}},
        {"abcdefgh", {font.width("abcd") + 0.5f, 0}, {"abcd", "efgh"}, {font.width("abcd") + 0.5f, 0}},   // long word
        {"ab\ncdef", {}, {"ab", "cdef"}, {}},
        {"ab\n\ncd", {}, {"ab", "", "cd"}, {}},
        {"Hello", {300, 200}, {"Hello"}, {300, 200}},
        {"Hello", {0, 200}, {"Hello"}, {0, 200}},
        {"", {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Label* label = Label::createWithTTF(row.text, kPackFont, kSize, row.dimensions);
        ASSERT_NE(label, nullptr);
        // Fatal, because the loop below reads one width per expected line and would run past the
        // end if there were fewer.
        ASSERT_EQ(label->getStringNumLines(), static_cast<int>(row.lines.size()));
        float widest = 0.f;
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            EXPECT_FLOAT_EQ(label->getLineWidths()[i], font.width(row.lines[i])) << row.lines[i];
            widest = std::max(widest, font.width(row.lines[i]));
        }
        const float count = static_cast<float>(row.lines.size());
        // A set side of the box wins even when the text is narrower; a zero side follows the text.
        // "ab\n\ncd" therefore expects the wider of its lines and 3 * lh.
        const Size want{row.content.width > 0 ? row.content.width : widest,
                        row.content.height > 0 ? row.content.height : count * lh};
        EXPECT_FLOAT_EQ(label->getContentSize().width, want.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, want.height);
        EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    }
}

TEST_F(LabelTest, RelayoutFollowsTextDimensionsAndLineSpacing) {
    const FreeTypeMetrics font(m_fontPath, kSize);
    const float lh = font.lineHeight();
    Label* label = Label::createWithTTF("one two three", kPackFont, kSize);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, font.width("one two three"));

    // Just wide enough for the longest word, so each word gets its own line.
    label->setDimensions(font.width("three") + 0.5f, 0);
    EXPECT_EQ(label->getStringNumLines(), 3);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 3 * lh);
    // Spacing goes between lines, so three lines have two gaps: -12 takes 24 off the height and 5
    // adds 10.
    for (float spacing : {-12.f, 5.f}) {
        label->setLineSpacing(spacing);
        EXPECT_FLOAT_EQ(label->getContentSize().height, 3 * lh + 2 * spacing) << spacing;
    }
    // The spacing of 5 is still set here, which is what makes the single-line height below worth
    // checking.
    label->setString("one");
    EXPECT_EQ(label->getString(), "one");
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(label->getContentSize().height, lh);   // no spacing under a single line
    // Zero on both sides removes the box, and the width follows the text again.
    label->setDimensions(0, 0);
    EXPECT_FLOAT_EQ(label->getContentSize().width, font.width("one"));
}

TEST_F(LabelTest, SharesOneFacePerFileAndSize) {
    FontCache& cache = FontCache::getInstance();
    // The cache is shared, so only growth is measured. A face for either size that was already
    // loaded would make the growth smaller than the two expected below.
    const std::size_t before = cache.getFaceCount();
    Label* a = Label::createWithTTF("a", kPackFont, kSize);
    Label* b = Label::createWithTTF("b", m_fontPath, kSize);   // the same file by its full path
    Label* c = Label::createWithTTF("c", kPackFont, kSize + 0.5f);
    ASSERT_TRUE(a && b && c);
    // The first two labels share one face, whichever way the file was named; half a pixel more in
    // size needs a second.
    EXPECT_EQ(cache.getFaceCount(), before + 2);
    EXPECT_GT(c->getContentSize().height, 0.f);
}

TEST_F(LabelTest, MalformedTextShowsReplacementCharacters) {
    const FreeTypeMetrics font(m_fontPath, kSize);
    // A lone continuation byte, a truncated sequence and an overlong form, then plain letters.
    Label* label = Label::createWithTTF("\x80\xE2\x82 \xC0\xAF" "abc", kPackFont, kSize);
    // The literal above is split before "abc" because those letters are hex digits and would
    // otherwise be read as part of the last escape.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 1);
    // Wider than its valid characters alone, so the bad bytes were neither dropped nor allowed to
    // end the text.
    EXPECT_GT(label->getContentSize().width, font.width(" abc"));
    label->setString("caf\xC3\xA9");   // well-formed: one glyph for the two bytes
    // Four glyphs against five; showing the two bytes of the last letter separately would also
    // make five.
    EXPECT_LT(label->getContentSize().width, font.width("cafee"));
}

TEST_F(LabelTest, DrawsWhiteGlyphsTintedByItsColourInsideItsBox) {
    Label* label = Label::createWithTTF("Hello", kPackFont, kSize);
    ASSERT_NE(label, nullptr);
    label->setColor({255, 0, 0});
    constexpr int kMargin = 10;
    RefPtr<RenderTexture> rt = render(label, kMargin);
    Color4B solid{0, 0, 0, 0};
    const Ink ink = inkOf(*rt, &solid);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.count, 50);
    EXPECT_EQ(solid, (Color4B{255, 0, 0, 255}));   // the inside of a stroke: the colour, opaque
    const Size& size = label->getContentSize();
    EXPECT_GE(ink.minX, kMargin);
    EXPECT_LE(ink.maxX, kMargin + static_cast<int>(std::ceil(size.width)));
    EXPECT_GE(ink.minY, kMargin);
    EXPECT_LE(ink.maxY, kMargin + static_cast<int>(std::ceil(size.height)));
    // "H" starts at the left of the box and rises above the middle of the line.
    EXPECT_LE(ink.minX, kMargin + 4);
    // With y pointing up, a larger value is higher, so this fails if the text is drawn upside
    // down.
    EXPECT_GT(ink.maxY, kMargin + static_cast<int>(size.height / 2));

    label->setOpacity(0);
    EXPECT_TRUE(inkOf(*render(label, kMargin)).empty());
}

TEST_F(LabelTest, AlignsLinesWithinItsDimensions) {
    const FreeTypeMetrics font(m_fontPath, kSize);
    const float lh = font.lineHeight();
    constexpr float kWidth = 300.f;
    // Three lines high for one line of text, which sets the expected centres at 2.5, 1.5 and 0.5
    // line heights. They lie a full line apart, so the tolerance of a quarter line cannot mistake
    // one alignment for another.
    const float height = 3 * lh;
    struct Row {
        TextHAlignment h;
        TextVAlignment v;
        float inkCentreX;   // where the ink's middle should be, in box pixels
        float inkCentreY;   // y up
    };
    const float w = font.width("I");
    const Row rows[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, w / 2, height - lh / 2},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, kWidth / 2, height / 2},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, kWidth - w / 2, lh / 2},
    };
    for (const Row& row : rows) {
        Label* label = Label::createWithTTF("I", kPackFont, kSize, {kWidth, height}, row.h, row.v);
        ASSERT_NE(label, nullptr);
        // The texture lives until the end of this statement, which is long enough because Ink is
        // returned by value.
        const Ink ink = inkOf(*render(label, 0));
        ASSERT_FALSE(ink.empty());
        // The largest index is inclusive, hence the 1: pixels 3 to 5 cover the span from 3 to 6,
        // with its centre at 4.5.
        const float cx = (ink.minX + ink.maxX + 1) / 2.f;
        const float cy = (ink.minY + ink.maxY + 1) / 2.f;
        // The glyph sits on its baseline, not in the middle of its line, and has side bearings.
        EXPECT_NEAR(cx, row.inkCentreX, 3.f) << static_cast<int>(row.h);
        EXPECT_NEAR(cy, row.inkCentreY, lh / 4) << static_cast<int>(row.v);
    }
}

TEST_F(LabelTest, ShadowIsDrawnAtItsOffsetUnderTheText) {
    Label* label = Label::createWithTTF("I", kPackFont, 40.f);
    ASSERT_NE(label, nullptr);
    // Has to exceed the shadow's offset plus the spread of its blur, or the picture's edge would
    // cut the shadow off and the box would come out too small.
    constexpr int kMargin = 12;
    const Ink plain = inkOf(*render(label, kMargin));
    ASSERT_FALSE(plain.empty());

    // With y up, the offset points left and down, so only the minimum sides of the box move; the
    // text itself still sets the maximum sides.
    label->enableShadow({0, 0, 0, 100}, {-2, -2}, 0);
    RefPtr<RenderTexture> sharp = render(label, kMargin);
    const Ink shadowed = inkOf(*sharp);
    EXPECT_EQ(shadowed.minX, plain.minX - 2);
    EXPECT_EQ(shadowed.minY, plain.minY - 2);
    EXPECT_EQ(shadowed.maxX, plain.maxX);
    EXPECT_EQ(shadowed.maxY, plain.maxY);
    // Left of the stem only the shadow falls: black, at alpha 100 where the stem is solid.
    const int middle = (plain.minY + plain.maxY) / 2;
    // Both columns lie left of the text's ink, at mid height and away from the ends of the letter.
    const Color4B a = sharp->readPixel(plain.minX - 2, middle);
    const Color4B b = sharp->readPixel(plain.minX - 1, middle);
    // Six channels that cannot be negative add up to zero only if each is zero.
    EXPECT_EQ(a.r + a.g + a.b + b.r + b.g + b.b, 0);
    // The letter's edge may be smoothed, which leaves one of the columns with partial coverage, so
    // the stronger of the two is taken.
    EXPECT_NEAR(std::max(a.a, b.a), 100, 1);

    label->enableShadow({0, 0, 0, 255}, {-2, -2}, 3);
    const Ink blurred = inkOf(*render(label, kMargin));
    // The offset is the same as before, so any further reach comes from the blur.
    EXPECT_LT(blurred.minX, shadowed.minX);   // the blur spreads past the sharp copy
    EXPECT_LT(blurred.minY, shadowed.minY);

    label->disableShadow();
    const Ink again = inkOf(*render(label, kMargin));
    EXPECT_EQ(again.minX, plain.minX);
    // The count is compared too, since remains of the shadow inside the letter's box would not
    // move its edges.
    EXPECT_EQ(again.count, plain.count);
}

} // namespace
