/*
 * Checks how texts reach the game: parsing a strings file, turning the device language into a code
 * and a file name, looking keys up in a cached table, and reading a second table from a
 * spreadsheet. The language, text cache, settings and bridge are global, so the fixture resets
 * them around each of its tests and serves files from a temporary directory. A test writes its
 * files first and looks texts up afterwards; once a table is loaded, only clearing the cache makes
 * a new file or language count. The last test checks the packaged strings themselves.
 */
#include "VELDO_LocalizedString.h"
#include "VELDO_OdsReader.h"

#include "DesktopBridge.h"
#include "Device.h"
#include "FileUtils.h"
#include "UserDefault.h"

#include "LogCapture.h"
#include "OdsFixture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::LanguageType;

// Packaged files in a temporary resource directory (also the writable one), a recording bridge and
// an empty text cache; everything is put back afterwards.
class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the next line replaces them, so that TearDown can restore the same list.
        m_savedPaths = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({m_dir.path()});
        engine::FileUtils::getInstance().setWritablePath(m_dir.path());
        engine::UserDefault::getInstance().reset();
        m_bridge = new DesktopBridge();
        m_bridge->setReportSink({});
        VELDO_Bridge::installBridge(m_bridge);
        // Gives up the reference from new. The installed bridge is then held by the installation
        // alone, so m_bridge can be used until TearDown installs null.
        m_bridge->release();
        engine::Device::setCurrentLanguage(LanguageType::French);
        // The cache outlives a test, so texts loaded earlier would otherwise answer the first
        // lookup here.
        clearLocalizedString();
    }
    void TearDown() override {
        clearLocalizedString();
        VELDO_Bridge::installBridge(nullptr);
        engine::Device::reset();
        engine::UserDefault::getInstance().reset();
        engine::FileUtils::getInstance().setSearchPaths(m_savedPaths);
    }
    void writeResource(const std::string& name, const std::string& content) {
        // The name is appended directly, so the directory path has to end with a separator. Binary
        // mode keeps line feeds as written, and the temporary stream closes at the end of the
        // statement, so the file is complete when a test reads it.
        std::ofstream(m_dir.path() + name, std::ios::binary) << content;
    }
    // Keeps only the events of the "Error" category, so other tracking does not disturb the
    // expected counts.
    [[nodiscard]] std::vector<DesktopBridge::TrackedEvent> errorEvents() const {
        std::vector<DesktopBridge::TrackedEvent> errors;
        for (const auto& e : m_bridge->getTrackedEvents()) {
            if (e.category == "Error") errors.push_back(e);
        }
        return errors;
    }

    test::TemporaryDirectory m_dir;
    DesktopBridge* m_bridge = nullptr;
    std::vector<std::string> m_savedPaths;
};

TEST(VELDO_LocalizedStringLines, FollowTheStringsFileRules) {
    struct Row {
        const char* line;
        bool kept;
        const char* key;
        const char* value;
    };
    // Semicolons and then quotes are stripped from the end of a value, and only while nothing else
    // stands there. In "many" all three semicolons and both pairs of quotes go; a blank or a
    // carriage return in the way leaves what precedes it. A comment marker anywhere drops the
    // whole line, even inside a text, so a text cannot hold a web address. In "two" the raw string
    // has a backslash and an n, which the parser turns into a real line feed.
    const std::vector<Row> rows = {
        {R"("exit" = "Really sure to quit?";)", true, "exit", "Really sure to quit?"},
        {"\t \"spaced\"\t=\t\"text\" ;  ", true, "spaced", "text\" "},        // blank before ';' keeps the quote
        {"plain=value", true, "plai", "value"},                                // the character before '=' is dropped
        {R"("two" = "line one\nline two";)", true, "two", "line one\nline two"},
        {R"("many" = ""quoted"";;;)", true, "many", "quoted"},
        {R"("eq" = "a = b";)", true, "eq", "a = b"},                           // only the first '=' splits
        {"\"crlf\" = \"text\";\r", true, "crlf", "text\";\r"},                 // a carriage return stays
        {R"("url" = "see https://example.com";)", false, "", ""},
        {R"("c" = "x"; /* note)", false, "", ""},
        {R"(end of comment */)", false, "", ""},
        {R"(// "commented" = "out";)", false, "", ""},
        {R"("no equals sign";)", false, "", ""},
        {R"(= "no key";)", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& row : rows) {
        std::string key = "unset", value = "unset";
        EXPECT_EQ(parseLocalizedStringLine(row.line, key, value), row.kept) << row.line;
        // For a dropped line the test expects nothing of key and value, so callers should look at
        // the result first.
        if (!row.kept) continue;
        EXPECT_EQ(key, row.key) << row.line;
        EXPECT_EQ(value, row.value) << row.line;
    }
}

TEST(VELDO_LocalizedStringLines, FirstLineOfAKeyWins) {
    // The last entry has no line feed after it and must still be read. The second "a" must not
    // overwrite the first.
    const auto entries = parseLocalizedStrings("\"a\" = \"first\";\n\"b\" = \"bee\";\n\"a\" = \"second\";\n\"c\" = \"no newline\";");
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"a", "first"}, {"b", "bee"}, {"c", "no newline"}}));
}

TEST(VELDO_LocalizedStringLanguage, MapsTheDeviceLanguageToASupportedCode) {
    // Languages without texts of their own, such as Dutch or Arabic, give "en" and not an empty
    // code.
    const std::vector<std::pair<LanguageType, const char*>> rows = {
        {LanguageType::Chinese, "zh"}, {LanguageType::French, "fr"}, {LanguageType::Italian, "it"},
        {LanguageType::German, "de"},  {LanguageType::Spanish, "es"}, {LanguageType::Russian, "ru"},
        {LanguageType::Korean, "ko"},  {LanguageType::Japanese, "ja"}, {LanguageType::Portuguese, "pt"},
        {LanguageType::English, "en"}, {LanguageType::Dutch, "en"},   {LanguageType::Hungarian, "en"},
        {LanguageType::Arabic, "en"},  {LanguageType::Polish, "en"},
    };
    for (const auto& [language, code] : rows) {
        engine::Device::setCurrentLanguage(language);
        EXPECT_STREQ(currentLanguage(), code) << engine::Device::languageCode(language);
    }
    // The locale is reduced to a language first, so the region in "pt_BR" plays no part in the
    // code.
    engine::Device::setCurrentLanguage(engine::Device::languageFromLocale("pt_BR"));
    EXPECT_STREQ(currentLanguage(), "pt");
    // This test runs without the fixture, so it has to put the device language back itself.
    engine::Device::reset();
}

TEST_F(Localization, SuffixFallsBackToEnglishWhenTheVariantIsNotPackaged) {
    writeResource("present_fr.png", "png");
    // A file of zero bytes counts as not packaged, so the name falls back to English as if the
    // file were absent.
    writeResource("empty_fr.png", "");
    EXPECT_EQ(addLocalizedSuffix("present", "png"), "present_fr.png");
    EXPECT_EQ(addLocalizedSuffix("missing", "png"), "missing_en.png"); // whether or not that exists
    EXPECT_EQ(addLocalizedSuffix("empty", "png"), "empty_en.png");
    writeResource("Localized_fr", "\"exit\" = \"Quitter ?\";\n");
    // With an empty extension no dot is added, which is how the strings files themselves are
    // named.
    EXPECT_EQ(addLocalizedSuffix("Localized", ""), "Localized_fr");
}

TEST_F(Localization, LooksTextsUpInTheCurrentLanguageOnce) {
    writeResource("Localized_fr", "\"exit\" = \"Quitter ?\";\n\"exit\" = \"ignored\";\n");
    writeResource("Localized_en", "\"exit\" = \"Really sure to quit?\";\n\"only_en\" = \"English\";\n");
    EXPECT_STREQ(VELDO_LocalizedString("exit", "Really sure to quit?"), "Quitter ?");
    // Kept in a variable because the next line compares addresses, not characters; two equal
    // literals need not share one address.
    const char* missing = "not_a_key";
    EXPECT_EQ(VELDO_LocalizedString(missing, nullptr), missing) << "a missing key comes back as the same pointer";
    // The std::string on the right makes this a comparison of contents. The key exists only in the
    // English file, so with French loaded it comes back as itself.
    EXPECT_EQ(VELDO_LocalizedString("only_en"), std::string("only_en")) << "no mixing with another language";

    // The cache is kept until it is cleared, even when the language changes.
    engine::Device::setCurrentLanguage(LanguageType::Italian);
    EXPECT_STREQ(VELDO_LocalizedString("exit"), "Quitter ?");
    clearLocalizedString();
    EXPECT_STREQ(VELDO_LocalizedString("exit"), "Really sure to quit?") << "no Localized_it: English";
    EXPECT_TRUE(errorEvents().empty());
}

TEST_F(Localization, MissingStringsFileGivesKeysAndReportsOnce) {
    test::LogCapture log;
    // Each lookup fails to find a file, yet the three together must leave a single report.
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(VELDO_LocalizedString("exit"), "exit");
    // The report names the English file, the last one tried, while the language in it is still the
    // device's French. The full path is empty because nothing was found.
    EXPECT_EQ(errorEvents(), (std::vector<DesktopBridge::TrackedEvent>{
                                 {"Error", "VELDO_LocalizedString",
                                  "Buffer NULL fileName: Localized_en fullPath:  currentLanguage: fr", 0}}));
    // The next lookup tries again and finds the file once it is there.
    writeResource("Localized_en", "\"exit\" = \"Really sure to quit?\";\n");
    EXPECT_STREQ(VELDO_LocalizedString("exit"), "Really sure to quit?");
    EXPECT_EQ(errorEvents().size(), 1u);
}

TEST_F(Localization, AudioLanguageIsASettingDefaultingToTheDevice) {
    EXPECT_EQ(currentAudioLanguage(), "fr");
    engine::UserDefault::getInstance().setStringForKey("AUDIO_LANGUAGE", "de"); // without the blank: another key
    EXPECT_EQ(currentAudioLanguage(), "fr");
    // Taken before the change, so the check is that one setting causes exactly one flush, whatever
    // was flushed earlier.
    const int flushes = engine::UserDefault::getInstance().getFlushCount();
    setCurrentAudioLanguage("it");
    // The blank at the end is part of the stored key. Dropping it would make settings already
    // saved under this name unreadable.
    EXPECT_EQ(engine::UserDefault::getInstance().getStringForKey("AUDIO_LANGUAGE "), "it");
    EXPECT_EQ(engine::UserDefault::getInstance().getFlushCount(), flushes + 1);
    EXPECT_EQ(currentAudioLanguage(), "it");
    writeResource("voice_it.mp3", "mp3");
    // The suffix follows the audio setting, Italian here, although the device is still set to
    // French.
    EXPECT_EQ(addLocalizedAudioSuffix("voice", "mp3"), "voice_it.mp3");
    EXPECT_EQ(addLocalizedAudioSuffix("other", "mp3"), "other_en.mp3");
}

// The length is passed along with the bytes, so an empty string gives a reader over zero bytes.
VELDO_OdsReader readerOver(const std::string& xml) {
    return VELDO_OdsReader(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<long>(xml.size()));
}

TEST_F(Localization, OnlineTableMapsHeaderLanguagesAndContinuationRows) {
    // The table name and the language headers match whatever their case. A row with an empty key
    // continues the one above and fills only gaps: under "app_one" the English cell is ignored
    // because "One" is there, while French takes "Un (suite)". A row may also be shorter than the
    // header, which leaves the remaining languages without a text.
    auto reader = readerOver(test::makeOdsContent({
        {"Other", {{"key", "en"}, {"app_one", "wrong table"}}},
        {"app descriptions",
         {{"key", "EN", "PT-BR", "zh-Hant", "fr"},
          {"app_one", "One", "Um", "壹", ""},
          {"", "ignored: en has it", "", "", "Un (suite)"},
          {"app_two", "", "Dois"},
          {"", "Two"}}},
    }));
    createLocalizedStringOnline(&reader);

    struct Row {
        LanguageType language;
        const char* key;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {LanguageType::English, "app_one", "One"},
        {LanguageType::English, "app_two", "Two"},       // continuation row fills the gap
        {LanguageType::Portuguese, "app_one", "Um"},     // "pt-br" is Portuguese
        {LanguageType::Portuguese, "app_two", "Dois"},
        {LanguageType::French, "app_one", "Un (suite)"},
        {LanguageType::French, "app_two", "app_two"},    // no text: the key itself
        {LanguageType::Chinese, "app_one", "app_one"},   // the "zh-hant" column is skipped
        {LanguageType::English, "key", "key"},           // the header row is no entry
    };
    for (const auto& row : rows) {
        // The table holds all its languages at once, so changing the language is enough here. The
        // cache of the local strings would have to be cleared.
        engine::Device::setCurrentLanguage(row.language);
        EXPECT_EQ(VELDO_LocalizedStringOnline(row.key, row.key), row.expected) << currentLanguage() << " " << row.key;
    }

    // A spreadsheet without the table, or with no tables, keeps the previous texts.
    auto without = readerOver(test::makeOdsContent({{"Other", {{"key", "en"}, {"app_one", "changed"}}}}));
    // This sheet has a text for "app_one", but in a table of another name, so "changed" must not
    // appear.
    createLocalizedStringOnline(&without);
    auto empty = readerOver("");
    createLocalizedStringOnline(&empty);
    createLocalizedStringOnline(nullptr);
    engine::Device::setCurrentLanguage(LanguageType::English);
    EXPECT_EQ(VELDO_LocalizedStringOnline("app_one"), "One");

    // A newer one replaces the table as a whole.
    auto newer = readerOver(test::makeOdsContent({{"App Descriptions", {{"key", "it"}, {"app_three", "Tre"}}}}));
    createLocalizedStringOnline(&newer);
    // The device is still English, and the new table has neither that language nor this key, so
    // the key itself comes back.
    EXPECT_EQ(VELDO_LocalizedStringOnline("app_one"), "app_one");
    engine::Device::setCurrentLanguage(LanguageType::Italian);
    EXPECT_EQ(VELDO_LocalizedStringOnline("app_three"), "Tre");
}

// The packaged strings: every language, every key the game shows, in files the reader takes whole.
TEST(VELDO_LocalizedStringPack, EveryLanguageHasEveryKey) {
    const std::vector<std::string> codes = {"en", "zh", "fr", "it", "de", "es", "ru", "ko", "ja", "pt"};
    std::vector<std::string> required = {
        "codicelingua", "exit", "noconnessione", "vota_btn", "popup_voto_msg1", "popup_voto_msg2",
        "kidscontrol_title", "settingsvyra_help", "settingsvyra_help_desc", "settingsvyra_impostazioni",
        "settingsvyra_impostazioni_desc", "settingsvyra_vota", "settingsvyra_vota_desc", "settingsvyra_assistenza",
        "settingsvyra_assistenza_desc1", "settingsvyra_assistenza_desc2", "titolo_setting", "config_suoni",
        "config_musica", "reset_map", "btn_reset", "are_you_sure", "titolo_iTunes", "vota_iTunes", "sconti_titolo",
        "sconti_testo", "sconti_iscriviti", "email", "newsletter_ok", "newsletter_ko"};
    // Adds a title key and a description key for each number from 1 to 7, 14 in all.
    for (int n = 1; n <= 7; ++n) {
        required.push_back("settingsvyra_FAQ_" + std::to_string(n));
        required.push_back("settingsvyra_FAQ_" + std::to_string(n) + "_desc");
    }
    // Reduces a table to its keys, so that languages can be compared without their texts, which
    // naturally differ.
    auto keysOf = [](const std::map<std::string, std::string>& entries) {
        std::set<std::string> keys;
        for (const auto& entry : entries) keys.insert(entry.first);
        return keys;
    };
    std::set<std::string> englishKeys;
    // English has to stay first in the list: its keys are stored on the first pass and each later
    // language is measured against them.
    for (const auto& code : codes) {
        const std::string text = engine::FileUtils::getInstance().getStringFromFile(
            std::string(PIMBORA_PACK_DIR) + "/Localized_" + code);
        ASSERT_FALSE(text.empty()) << code;
        // The parser leaves a carriage return in the value, along with the quote and semicolon
        // before it, so such a file would show them on screen.
        EXPECT_EQ(text.find('\r'), std::string::npos) << code << ": line feeds only";
        const auto entries = parseLocalizedStrings(text);
        for (const auto& key : required) EXPECT_TRUE(entries.count(key)) << code << " lacks " << key;
        // Every language translates exactly what English has.
        if (code == "en") englishKeys = keysOf(entries);
        EXPECT_EQ(keysOf(entries), englishKeys) << code;
        // Checked first because at throws when the key is absent.
        ASSERT_TRUE(entries.count("codicelingua"));
        // Each file carries its own language code as a text, which shows up a file saved under the
        // wrong name.
        EXPECT_EQ(entries.at("codicelingua"), code);
    }
}

} // namespace
