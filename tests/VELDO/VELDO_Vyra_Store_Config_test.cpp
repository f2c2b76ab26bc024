/*
 * Feeds JSON catalogues to the store configuration, as text and as files, and compares what it
 * builds. A document has two halves: `sections` names apps in display order, and `list` holds the
 * apps with their links and pictures. Reading joins them by app name, then picks the picture by
 * the section's type and the entry's index. Sections add up over several reads of one object, so
 * tests that need a clean result make a new catalogue. The last tests cover prepareForCache(),
 * which turns a downloaded reply into the text and version to be stored.
 */
#include "VELDO_Vyra_Store_Config.h"

#include "FileUtils.h"
#include "LogCapture.h"
#include "WritableDirectoryTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// One line per section, then one per app: enough to compare whole catalogues.
std::string describe(const VELDO_Vyra_Store_Config& catalogue) {
    std::string text;
    for (const auto& section : catalogue.sections) {
        // Texts are parted by bars and a switch that is off shows as a dash, so
        // "[Icons|roundIcon|star|-LA]" is an unranked section that loops and moves by itself.
        text += "[" + section->getTitle() + "|" + section->getType() + "|" + section->getIcon() + "|" +
                (section->getIsRanking() ? "R" : "-") + (section->getEnableLoop() ? "L" : "-") +
                (section->getEnableAutoMove() ? "A" : "-") + "]\n";
        for (const auto& app : section->apps) {
            text += "  " + app->getAppName() + "|" + app->getAppTitle() + "|" + app->getLink() + "|" +
                    app->getAssetPath() + "|" + (app->getIsNewContent() ? "N" : "-") + (app->getIsTop() ? "T" : "-") +
                    "\n";
        }
    }
    return text;
}

// A catalogue whose `list` holds two apps with three pictures each, and `sections` the given text.
std::string catalogueWith(const std::string& sections) {
    // The sections text goes in as it is, without quotes, so a caller can pass any JSON value,
    // even a number. The first "one" has a round icon and portraits at indexes 0 and 2, the latter
    // twice; "two" has just a round icon. The second "one" and the nameless app are there to be
    // passed over.
    return R"({
        // comments are allowed
        "checkDate": "20240115",
        "sections": )" + sections + R"(,
        "list": [
            {"appName": "one", "appTitle": "One", "linkAndroid": "market://one", "assets": [
                {"assetType": "roundIcon", "assetIndex": 0, "assetPath": "https://c/one_round.png"},
                {"assetType": "bannerPortrait", "assetIndex": 0, "assetPath": "https://c/one_p0.png"},
                {"assetType": "bannerPortrait", "assetIndex": 2, "assetPath": "https://c/one_p2.png"},
                {"assetType": "bannerPortrait", "assetIndex": 2, "assetPath": "https://c/one_p2_again.png"}]},
            {"appName": "two", "appTitle": "Two", "linkAndroid": "market://two", "assets": [
                {"assetType": "roundIcon", "assetIndex": 0, "assetPath": "https://c/two_round.png"}]},
            {"appName": "one", "appTitle": "Second one", "linkAndroid": "market://dup", "assets": []},
            {"appTitle": "Nameless", "assets": []}
        ]
    })";
}

TEST(VELDO_Vyra_Store_Config, JoinsSectionEntriesWithTheFirstAppOfTheirNameAndTheMatchingPicture) {
    // Covers the ways a join can miss. An unknown or absent app name drops the entry, while a
    // known app without a fitting picture stays with an empty path.
    const std::string document = catalogueWith(R"([
        {"title": "Icons", "type": "roundIcon", "sectionIcon": "star", "isRanking": false, "enableLoop": true,
         "enableAutoMove": true, "assets": [
            {"appName": "one", "index": 0, "isNewContent": true},
            {"appName": "missing", "index": 0},
            {"appName": "two", "index": 0, "isTop": true},
            {"index": 0}]},
        {"title": "Portraits", "type": "bannerPortrait", "isRanking": true, "assets": [
            {"appName": "one", "index": 2},
            {"appName": "two", "index": 0},
            {"appName": "one", "index": 1}]},
        {"title": "Nothing", "type": "roundIcon", "assets": [{"appName": "missing"}]}
    ])");
    VELDO_Vyra_Store_Config catalogue;
    ASSERT_TRUE(catalogue.deserializeContent(document));
    // Index 2 gives one_p2.png, the first picture with that number, so the number is matched
    // against assetIndex and is not a position in the array. Index 1 matches nothing. "Nothing"
    // stays as a section although it has no apps left.
    EXPECT_EQ(describe(catalogue), "[Icons|roundIcon|star|-LA]\n"
                                   "  one|One|market://one|https://c/one_round.png|N-\n"
                                   "  two|Two|market://two|https://c/two_round.png|-T\n"
                                   "[Portraits|bannerPortrait||R--]\n"
                                   "  one|One|market://one|https://c/one_p2.png|--\n"
                                   "  two|Two|market://two||--\n"
                                   "  one|One|market://one||--\n"
                                   "[Nothing|roundIcon||---]\n");

    ASSERT_TRUE(catalogue.deserializeContent(document)); // a second read appends
    // Three sections from each of the two reads.
    EXPECT_EQ(catalogue.sections.size(), 6u);
}

TEST(VELDO_Vyra_Store_Config, WronglyTypedMembersTakeTheirDefaults) {
    struct Row {
        const char* what;
        std::string sections;
        std::string expected;
    };
    // Numbers work as switches, where zero is off and others are on: enableLoop 1 gives L,
    // isNewContent 2 gives N and enableAutoMove 0.0 stays off. Texts such as "yes" or "true" count
    // as off. An index of "2" or 2.5 falls back to 0 and so picks one_p0.png. A type that is not
    // text becomes empty, which matches no picture.
    const std::vector<Row> rows = {
        {"texts and switches", R"([{"title": 5, "type": ["roundIcon"], "sectionIcon": {}, "isRanking": "yes",
            "enableLoop": 1, "enableAutoMove": 0.0, "assets": [{"appName": "two", "isTop": "true", "isNewContent": 2}]}])",
         "[|||-L-]\n  two|Two|market://two||N-\n"},
        {"index as text", R"([{"type": "bannerPortrait", "assets": [{"appName": "one", "index": "2"}]}])",
         "[|bannerPortrait||---]\n  one|One|market://one|https://c/one_p0.png|--\n"},
        {"fractional index", R"([{"type": "bannerPortrait", "assets": [{"appName": "one", "index": 2.5}]}])",
         "[|bannerPortrait||---]\n  one|One|market://one|https://c/one_p0.png|--\n"},
        {"entry name of wrong type", R"([{"type": "roundIcon", "assets": [{"appName": 1}, {"appName": null}]}])",
         "[|roundIcon||---]\n"},
        {"assets not an array", R"([{"title": "T", "assets": {"appName": "one"}}])", "[T|||---]\n"},
        {"elements not objects", R"([3, "x", null, {"title": "T", "assets": [1, [], {"appName": "two"}]}])",
         "[T|||---]\n  two|Two|market://two||--\n"},
        {"sections not an array", R"({"title": "T"})", ""},
        {"sections a number", "12", ""},
    };
    for (const auto& row : rows) {
        // Created anew for each row, so a warning from one case cannot satisfy the check of the
        // next.
        test::LogCapture log;
        VELDO_Vyra_Store_Config catalogue;
        // Wrong types do not fail the read, even when `sections` itself is no array; the affected
        // part is left out or takes its default.
        ASSERT_TRUE(catalogue.deserializeContent(catalogueWith(row.sections))) << row.what;
        EXPECT_EQ(describe(catalogue), row.expected) << row.what;
        EXPECT_GE(log.warnings(), 1) << "wrong types are reported: " << row.what;
    }
}

TEST(VELDO_Vyra_Store_Config, WholeNumbersWrittenAsRealsAreIntegers) {
    // Starts listening before the read, so that the zero warnings below cover the whole of it.
    test::LogCapture log;
    VELDO_Vyra_Store_Config catalogue;
    ASSERT_TRUE(catalogue.deserializeContent(
        catalogueWith(R"([{"type": "bannerPortrait", "assets": [{"appName": "one", "index": 2.0}]}])")));
    // 2.0 counts as 2 and finds one_p2.png, unlike 2.5 in the test above, which falls back to
    // index 0 with a warning.
    EXPECT_EQ(describe(catalogue), "[|bannerPortrait||---]\n  one|One|market://one|https://c/one_p2.png|--\n");
    EXPECT_EQ(log.warnings(), 0);
}

TEST(VELDO_Vyra_Store_Config, DocumentsOfTheWrongShapeReadWithoutSectionsOrFail) {
    struct Row {
        const char* what;
        std::string content;
        bool read;
    };
    // The flag separates form from shape: valid JSON of an unexpected shape still reads, while
    // text that cannot be parsed fails. The 5000 nested arrays are well formed but refused for
    // their depth.
    const std::vector<Row> rows = {
        {"root array", "[1, 2]", true},
        {"root text", "\"catalogue\"", true},
        {"list of wrong type", R"({"sections": [{"assets": [{"appName": "a"}]}], "list": {"appName": "a"}})", true},
        {"syntax error", R"({"sections": [)", false},
        {"empty", "", false},
        {"deeply nested", std::string(5000, '[') + std::string(5000, ']'), false},
    };
    for (const auto& row : rows) {
        test::LogCapture log;
        VELDO_Vyra_Store_Config catalogue;
        // Puts one section in first, so that a later failure which cleared or replaced the
        // catalogue would show.
        ASSERT_TRUE(catalogue.deserializeContent(catalogueWith(R"([{"title": "kept", "assets": []}])")));
        EXPECT_EQ(catalogue.deserializeContent(row.content), row.read) << row.what;
        // One section from the first read and at most one more: the row with the wrongly typed
        // list still has a section of its own.
        EXPECT_LE(catalogue.sections.size(), 2u) << row.what;
        EXPECT_EQ(catalogue.sections.front()->getTitle(), "kept") << "earlier sections stay: " << row.what;
    }
}

TEST(VELDO_Vyra_Store_Config, PicturesThatCannotBeStoredSafelyCountAsMissing) {
    // Left is the path in the document, right the path the app ends up with, where an empty text
    // means no picture. Accepted paths come through unchanged, query included. A name without an
    // ending, no name at all, a .webp ending and percent-escaped slashes are turned down.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"https://c/icons/app1.png", "https://c/icons/app1.png"},
        {"https://c/icons/app1.png?v=2", "https://c/icons/app1.png?v=2"}, // stored as app1.png
        {"storevyra/app1_round.png", "storevyra/app1_round.png"},         // a packaged picture
        {"https://c/icons/img", ""},
        {"https://c/icons/", ""},
        {"https://c/icons/app1.webp", ""},
        {"https://c/a%2F..%2Fx.png", ""},
        {"", ""},
    };
    for (const auto& [assetPath, expected] : rows) {
        test::LogCapture log;
        // The entry gives no index, so it takes 0 and matches the picture's assetIndex of 0; an
        // empty result can then come only from the path.
        const std::string document =
            R"({"sections": [{"type": "roundIcon", "assets": [{"appName": "a"}]}], "list": [{"appName": "a",
                "assets": [{"assetType": "roundIcon", "assetIndex": 0, "assetPath": ")" + assetPath + R"("}]}]})";
        VELDO_Vyra_Store_Config catalogue;
        ASSERT_TRUE(catalogue.deserializeContent(document)) << assetPath;
        // at() throws if no section was read, and the size check stops the test before the
        // unchecked [0] accesses below.
        ASSERT_EQ(catalogue.sections.at(0)->apps.size(), 1u) << "the app stays: " << assetPath;
        EXPECT_EQ(catalogue.sections[0]->apps[0]->getAssetPath(), expected) << assetPath;
    }
}

class VELDO_Vyra_Store_ConfigFiles : public test::WritableDirectoryTest {
protected:
    // The name ends in .xml, but the tests write JSON text to it and read it back as such.
    std::string cachedPath() const { return writablePath() + "list_store_vyra_en.xml"; }
};

TEST_F(VELDO_Vyra_Store_ConfigFiles, PackagedDefaultReadsByNameWithPicturesForEverySection) {
    VELDO_Vyra_Store_Config catalogue;
    // The packaged file is given by bare name, whereas the tests below pass full paths in the
    // writable folder to the same method.
    ASSERT_TRUE(catalogue.deserialize(VELDO_Vyra_Store_Config::kDefaultFile));
    ASSERT_EQ(catalogue.sections.size(), 3u);
    for (const auto& section : catalogue.sections) {
        // An empty app list would let the picture loop below pass without checking anything.
        ASSERT_FALSE(section->apps.empty()) << section->getTitle();
        for (const auto& app : section->apps) EXPECT_FALSE(app->getAssetPath().empty()) << app->getAppName();
    }
}

TEST_F(VELDO_Vyra_Store_ConfigFiles, MissingOrCorruptFilesFailAndLeaveTheCatalogueAsItWas) {
    // Three kinds of damage: nothing at all, JSON cut off inside an array, and bytes that are not
    // JSON.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"empty", ""}, {"truncated", R"({"sections": [{"title": "x", "assets": [)"}, {"binary", "\x89PNG\r\n"}};
    for (const auto& [what, content] : files) {
        // Each pass overwrites the same file, so the read that follows sees just this content.
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(content, cachedPath()));
        test::LogCapture log;
        VELDO_Vyra_Store_Config catalogue;
        EXPECT_FALSE(catalogue.deserialize(cachedPath().c_str())) << what;
        // Even the truncated document, which had begun a section titled "x", leaves nothing
        // behind: no half-read section is added.
        EXPECT_TRUE(catalogue.sections.empty()) << what;
        EXPECT_GE(log.warnings(), 1) << what;
    }
    test::LogCapture log;
    VELDO_Vyra_Store_Config catalogue;
    EXPECT_FALSE(catalogue.deserialize((writablePath() + "absent.xml").c_str()));
    // A null name is an accepted input and fails in the same way as an absent file.
    EXPECT_FALSE(catalogue.deserialize(nullptr));
}

TEST_F(VELDO_Vyra_Store_ConfigFiles, ReadWriteReadKeepsTheCatalogue) {
    // Takes the packaged file as raw text, to stand for a server's reply that is then read, stored
    // and read again.
    const std::string reply = engine::FileUtils::getInstance().getStringFromFile(VELDO_Vyra_Store_Config::kDefaultFile);
    ASSERT_FALSE(reply.empty());
    VELDO_Vyra_Store_Config original;
    ASSERT_TRUE(original.deserializeContent(reply));

    const auto document = VELDO_Vyra_Store_Config::prepareForCache(reply);
    // Must hold before document-> is used below; an empty optional has no text to look at.
    ASSERT_TRUE(document.has_value());
    EXPECT_NE(document->text.find("\n   \"checkDate\""), std::string::npos) << "three-space indentation";
    ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(document->text, cachedPath()));

    VELDO_Vyra_Store_Config reread;
    ASSERT_TRUE(reread.deserialize(cachedPath().c_str()));
    // Compares the described contents instead of the texts, since preparing the reply may change
    // its layout.
    EXPECT_EQ(describe(reread), describe(original));
    // Preparing text that was already prepared must change nothing, so storing a catalogue
    // repeatedly does not alter it.
    EXPECT_EQ(VELDO_Vyra_Store_Config::prepareForCache(document->text)->text, document->text);
}

TEST(VELDO_Vyra_Store_Config, CacheVersionIsTheLeadingDigitsOfCheckDate) {
    // The version is 64 bits wide: 202401151030, a row below, would not fit into 32.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Reading stops at the first character that is not a digit: "12ab" gives 12, while "v12" and
    // -4 begin with none and give 0. A boolean or a missing member gives 0 as well. A number too
    // large for the type stops at the maximum instead of wrapping round.
    const std::vector<std::pair<std::string, int64_t>> rows = {
        {R"("checkDate": "20240115")", 20240115},
        {R"("checkDate": 20240115)", 20240115},
        {R"("checkDate": "202401151030")", 202401151030},
        {R"("checkDate": "12ab")", 12},
        {R"("checkDate": "v12")", 0},
        {R"("checkDate": -4)", 0},
        {R"("checkDate": true)", 0},
        {R"("checkDate": "99999999999999999999999")", kMax},
        {R"("other": 1)", 0},
    };
    for (const auto& [member, version] : rows) {
        const auto document = VELDO_Vyra_Store_Config::prepareForCache("{" + member + "}");
        ASSERT_TRUE(document.has_value()) << member;
        EXPECT_EQ(document->version, version) << member;
    }
    test::LogCapture log;
    // A reply that cannot be parsed gives no document at all, which differs from version 0, the
    // result for a readable one without a usable date.
    EXPECT_FALSE(VELDO_Vyra_Store_Config::prepareForCache("{\"checkDate\": ").has_value());
}

} // namespace
