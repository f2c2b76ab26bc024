/*
 * Checks how a label picks its font, its vertical shift and its treatment of letter case from the
 * device language, and what its factory sets up or refuses. The language is global state in
 * Device, so a test that depends on it sets it first and creates the label or asks the font
 * helpers afterwards. Two tests walk tables of rows, with a trace naming the language of a failing
 * row. The others cover the packaged font files, a missing file, the factory's defaults and
 * options, and the line spacing tied to one font.
 */
#include "VELDO_LabelTTF.h"

#include "Device.h"
#include "FileUtils.h"
#include "HostFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Device;
using engine::LanguageType;

class VELDO_LabelTTFTest : public test::HostFixture {};

TEST_F(VELDO_LabelTTFTest, FourLanguagesUseTheSystemFontAndKeepTheirCase) {
    struct Row {
        LanguageType language;
        bool arabicSystemFont;
        bool systemFont;
        const char* text;
        const char* upper;   // after toUpper
        const char* lower;   // after toLower of that
    };
    const Row rows[] = {
        {LanguageType::Japanese, false, true, "abc", "abc", "abc"},
        {LanguageType::Chinese, false, true, "abc", "abc", "abc"},
        {LanguageType::Russian, false, true, "abc", "abc", "abc"},
        {LanguageType::Korean, false, true, "abc", "abc", "abc"},
        {LanguageType::English, false, false, "abc", "ABC", "abc"},
        // Byte-wise ASCII: accented letters keep their case, the others change.
        {LanguageType::French, false, false, "\xC3\xA9lan vital", "\xC3\xA9LAN VITAL", "\xC3\xA9lan vital"},
        {LanguageType::German, false, false, "\xC3\x84pfel", "\xC3\x84PFEL", "\xC3\x84pfel"},
        {LanguageType::Arabic, true, true, "abc", "ABC", "abc"},     // only the four skip re-casing
        {LanguageType::Arabic, false, false, "abc", "ABC", "abc"},
        {LanguageType::English, true, false, "abc", "ABC", "abc"},   // the Arabic switch alone changes nothing
    };
    constexpr float kSize = 40.f;
    for (const Row& row : rows) {
        SCOPED_TRACE(Device::languageCode(row.language) + (row.arabicSystemFont ? " (arabic system font)" : ""));
        Device::setCurrentLanguage(row.language);
        VELDO_LabelTTF* label = VELDO_LabelTTF::create(row.text, fontBold, kSize, false, engine::Size::ZERO,
                                                       engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP,
                                                       row.arabicSystemFont);
        // An assert rather than an expect, because the lines below go through the pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isSystemFont(), row.systemFont);
        if (row.systemFont) {
            EXPECT_EQ(label->getSystemFontName(), "dummy");
            EXPECT_FLOAT_EQ(label->getVerticalOffset(), 0.f);
        } else {
            EXPECT_EQ(label->getFontFile(), "Trebuchet MS Bold.ttf");
            // For a font file the shift is a share of the size: 0.05 of 40 gives 2. With the
            // system font it is 0, whatever the font asked for.
            EXPECT_FLOAT_EQ(label->getVerticalOffset(), 0.05f * kSize);
        }
        EXPECT_FLOAT_EQ(label->getFontSize(), kSize);
        label->toUpper();
        EXPECT_EQ(label->getString(), row.upper);
        // This works on what toUpper left, not on the original text, so the last column is the
        // result of a round trip. The two bytes of the accented letter pass through both calls
        // unchanged, while "pfel" becomes "PFEL" and then "pfel" again.
        label->toLower();
        EXPECT_EQ(label->getString(), row.lower);
    }
}

TEST_F(VELDO_LabelTTFTest, FontHelpersChooseTheAlternativeInTheFourLanguages) {
    struct Row {
        LanguageType language;
        const _csFont* font;
        const char* file;
        float offset;
    };
    // Which file an alternative names depends on the font: fontGateAlt changes to Trebuchet in
    // Japanese, while fontGate still gives LuckiestGuy in Korean. Arabic is not one of the four,
    // so the heading font keeps its main file there.
    const Row rows[] = {
        {LanguageType::Russian, &fontHeading, "Trebuchet MS Bold.ttf", 0.05f},
        {LanguageType::Italian, &fontHeading, "Nexa-Heavy.ttf", 0.05f},
        {LanguageType::Japanese, &fontGateAlt, "Trebuchet MS Bold.ttf", 0.05f},
        {LanguageType::English, &fontGateAlt, "LuckiestGuy.ttf", -0.1f},
        {LanguageType::Korean, &fontGate, "LuckiestGuy.ttf", -0.1f},
        {LanguageType::Arabic, &fontHeading, "Nexa-Heavy.ttf", 0.05f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Device::languageCode(row.language));
        Device::setCurrentLanguage(row.language);
        EXPECT_STREQ(customFont(*row.font), row.file);
        EXPECT_FLOAT_EQ(customVOffset(*row.font), row.offset);
    }
    int oriental = 0;
    // The loop relies on Bulgarian being the last enumerator, so a language added after it would
    // go unchecked. It counts matches without saying which ones; the rows of the tests above name
    // them.
    for (int l = 0; l <= static_cast<int>(LanguageType::Bulgarian); ++l) {
        oriental += isOriental(static_cast<LanguageType>(l)) ? 1 : 0;
        EXPECT_EQ(isArabic(static_cast<LanguageType>(l)), static_cast<LanguageType>(l) == LanguageType::Arabic);
    }
    EXPECT_EQ(oriental, 4);
}

TEST_F(VELDO_LabelTTFTest, EveryPresetFontIsInThePack) {
    for (const _csFont* font : {&fontBold, &fontRegular, &fontHeading, &fontGate, &fontGateAlt}) {
        for (const char* file : {font->fontFile, font->altFontFile}) {
            // The file is given as both main and alternative font, so the choice by language
            // cannot leave either name untested.
            EXPECT_NE(VELDO_LabelTTF::create("Ok", {file, 0.f, file, 0.f}, 30.f, false), nullptr) << file;
        }
    }
}

TEST_F(VELDO_LabelTTFTest, MissingFontGivesNullExceptWhereTheSystemFontIsUsed) {
    constexpr _csFont kMissing{"NoSuchFont.ttf", 0.05f, "NoSuchFont.ttf", 0.05f};
    test::LogCapture log;
    Device::setCurrentLanguage(LanguageType::English);
    EXPECT_EQ(VELDO_LabelTTF::create("Hello", kMissing, 30.f, true), nullptr);
    EXPECT_GE(log.warnings(), 1);
    // In Chinese the label is drawn with the system font, so the same missing file no longer
    // prevents its creation.
    Device::setCurrentLanguage(LanguageType::Chinese);
    VELDO_LabelTTF* label = VELDO_LabelTTF::create("Hello", kMissing, 30.f, true);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isSystemFont());
}

TEST_F(VELDO_LabelTTFTest, FactoryAppliesDimensionsAlignmentsAndShadow) {
    VELDO_LabelTTF* plain = VELDO_LabelTTF::create("Hello", fontRegular, 30.f, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(plain->getVerticalAlignment(), engine::TextVAlignment::TOP);
    EXPECT_EQ(plain->getDimensions(), engine::Size::ZERO);
    EXPECT_FALSE(plain->isShadowEnabled());
    EXPECT_FLOAT_EQ(plain->getLineSpacing(), 0.f);

    // The width of 120 forces the text to wrap, and the content width is then the width of the
    // box, not that of the longest line.
    VELDO_LabelTTF* boxed = VELDO_LabelTTF::create("Hello there, this wraps", fontRegular, 30.f, true, {120.f, 0.f},
                                                   engine::TextHAlignment::LEFT);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_FLOAT_EQ(boxed->getContentSize().width, 120.f);
    EXPECT_GT(boxed->getStringNumLines(), 1);
    EXPECT_TRUE(boxed->isShadowEnabled());
    EXPECT_EQ(boxed->getShadowColor(), (engine::Color4B{0, 0, 0, 100}));
    EXPECT_EQ(boxed->getShadowOffset(), (engine::Size{-2.f, -2.f}));
    EXPECT_EQ(boxed->getShadowBlurRadius(), 0);
}

TEST_F(VELDO_LabelTTFTest, ChalkboardFontDrawsLinesCloser) {
    // The font is not in the pack: put a copy under its name where the search paths look.
    auto& files = engine::FileUtils::getInstance();
    // The copy has the contents of Trebuchet MS, so only the file name can be what brings on the
    // tighter spacing.
    ASSERT_TRUE(files.writeDataToFile(files.getDataFromFile("Trebuchet MS.ttf"), writablePath() + "ChalkboardSE.ttf"));
    files.addSearchPath(writablePath());
    constexpr _csFont kChalkboard{"ChalkboardSE.ttf", 0.05f, "ChalkboardSE.ttf", 0.05f};
    VELDO_LabelTTF* label = VELDO_LabelTTF::create("Hello", kChalkboard, 40.f, false);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getLineSpacing(), -12.f);
    VELDO_LabelTTF* other = VELDO_LabelTTF::create("Hello", fontRegular, 40.f, false);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->getLineSpacing(), 0.f);
}

} // namespace
