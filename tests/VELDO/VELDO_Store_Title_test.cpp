/*
 * Checks how store titles are shortened, by byte count and by the width of a label, without
 * splitting a UTF-8 character. cut() is tested on plain strings, while fitToWidth() needs a real
 * label and so the host fixture with its font. wellFormed() serves both as an independent check on
 * the result.
 */
#include "VELDO_Store_Title.h"

#include "VELDO_LabelTTF.h"

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// True when `text` is well-formed UTF-8 (no sequence cut short, no stray continuation byte).
bool wellFormed(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xE2 shifted right by 4 is 0xE, so 3 bytes. A
        // stray continuation byte matches no pattern and gives 0, which must end the loop because
        // i would not advance.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

TEST(VELDO_Store_Title, CutsLongTitlesAtCharacterBoundaries) {
    struct Case {
        const char* title;
        const char* shown;
    };
    // The limit counts bytes, not letters: the French title has 14 characters but 17 bytes, so it
    // is cut. When byte 13 falls inside a character, the cut moves back to its start, which is
    // byte 12 for both the suns and the pigs.
    const Case cases[] = {
        {"Sixteen bytes ok", "Sixteen bytes ok"},                 // 16 bytes: whole
        {"Seventeen bytes!!", "Seventeen byt..."},                // 17: the first 13 and "..."
        {"", ""},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA0 la ferme", "\xC3\xA9t\xC3\xA9 \xC3\xA0 la f..."},   // 13 falls after a letter
        {"Fattoria \xE2\x98\x80\xE2\x98\x80\xE2\x98\x80", "Fattoria \xE2\x98\x80..."},      // 13 inside the second sun
        {"\xF0\x9F\x90\xB7\xF0\x9F\x90\xB7\xF0\x9F\x90\xB7\xF0\x9F\x90\xB7\xF0\x9F\x90\xB7",
         "\xF0\x9F\x90\xB7\xF0\x9F\x90\xB7\xF0\x9F\x90\xB7..."},                            // 13 inside the fourth pig
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string shown = VELDO_Store_Title::cut(c.title, 16, 13);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(wellFormed(shown));
    }
}

class VELDO_Store_TitleLabel : public test::HostFixture {};

TEST_F(VELDO_Store_TitleLabel, FittingShortensCleanlyAndEndsEvenWhenNothingFits) {
    VELDO_LabelTTF* label = VELDO_LabelTTF::create("\xC3\x89l\xC3\xA9phants et \xC3\xA2nes du monde", fontRegular, 35, true);
    ASSERT_NE(label, nullptr);
    const float whole = label->getContentSize().width;
    // 60 % of the full width forces a cut whatever the font's measurements are.
    VELDO_Store_Title::fitToWidth(label, whole * 0.6f);
    EXPECT_LE(label->getContentSize().width, whole * 0.6f);
    EXPECT_TRUE(label->getString().ends_with("..."));
    EXPECT_TRUE(wellFormed(label->getString())) << label->getString();

    // Nothing fits a width of 1: it stops at three characters and "...".
    label->setString("\xE2\x98\x80\xE2\x98\x80\xE2\x98\x80\xE2\x98\x80\xE2\x98\x80\xE2\x98\x80 sunny");
    VELDO_Store_Title::fitToWidth(label, 1.f);
    EXPECT_EQ(label->getString(), "\xE2\x98\x80\xE2\x98\x80\xE2\x98\x80...");
    // A scaled label is measured as it shows.
    label->setString("abcdefghij");
    // Even 350 units of text would show as 0.35 at this scale, which fits a width of 1, so the
    // title stays whole.
    label->setScale(0.001f);
    VELDO_Store_Title::fitToWidth(label, 1.f);
    EXPECT_EQ(label->getString(), "abcdefghij");
    // Two characters are already below the minimum of three, so the text stays as it is although
    // it is too wide.
    label->setString("ab");
    label->setScale(1.f);
    VELDO_Store_Title::fitToWidth(label, 1.f);
    EXPECT_EQ(label->getString(), "ab");
}

} // namespace
