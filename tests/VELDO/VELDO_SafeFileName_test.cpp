/*
 * Checks how file names for cached pictures are derived from list data and joined to a folder.
 * forRecord joins a given stem to the extension found in the address, forUrl takes the last part
 * of the address, and pathIn accepts only a bare picture name and puts it in its list's folder.
 * All three answer with an empty string when they refuse, so a caller has to test for that before
 * using the result. For forRecord and pathIn the warnings are counted too.
 */
#include "VELDO_SafeFileName.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RecordRow {
    std::string stem;
    std::string url;
    std::string expected; // "" = refused
};

TEST(VELDO_SafeFileName, RecordNamesKeepOnlySafeStemsAndImageExtensions) {
    // The extension is read from the last path part, cut at "?" or "#", and saved in lower case.
    // Percent codes are not decoded, so "promo.png%3Fv=2" has no known extension. The stem is
    // never repaired: a slash, a space, a leading dot or 300 characters refuses the record.
    const std::vector<RecordRow> rows = {
        {"N", "https://cdn.example.com/promo.jpg", "N.jpg"},
        {"com.maker.app", "https://cdn.example.com/a/b/promo.jpeg", "com.maker.app.jpeg"},
        {"N", "https://cdn.example.com/PROMO.PNG", "N.png"},                // saved format follows a known extension
        {"N", "https://cdn.example.com/pic.png?v=2", "N.png"},              // a query is not part of the name
        {"N", "https://cdn.example.com/pic.png#top", "N.png"},
        {"N", "https://cdn.example.com/pic.png?next=../../x.xml", "N.png"},
        {"N", "https://cdn.example.com/img", ""},                           // the dot is in the host, not the name
        {"N", "https://cdn.example.com/dir.png/", ""},
        {"N", "promo", ""},
        {"N", "https://cdn.example.com/promo.gif", ""},
        {"N", "https://cdn.example.com/promo.xml", ""},                     // could overwrite a cached list
        {"N", "https://cdn.example.com/promo.png%3Fv=2", ""},
        {"../x", "https://cdn.example.com/promo.png", ""},
        {"a/b", "https://cdn.example.com/promo.png", ""},
        {"a\\b", "https://cdn.example.com/promo.png", ""},
        {"..", "https://cdn.example.com/promo.png", ""},
        {".hidden", "https://cdn.example.com/promo.png", ""},
        {"my app", "https://cdn.example.com/promo.png", ""},
        {std::string(300, 'a'), "https://cdn.example.com/promo.png", ""},
        {"N_banner", "https://cdn.example.com/b.jpg", "N_banner.jpg"},
    };
    for (const auto& row : rows) {
        // A new capture per row, so the count starts at 0 and a refusal has to add exactly one
        // warning.
        test::LogCapture log;
        const std::string name = VELDO_SafeFileName::forRecord(row.stem, row.url);
        EXPECT_EQ(name, row.expected) << row.stem << " + " << row.url;
        EXPECT_EQ(log.warnings(), row.expected.empty() ? 1 : 0) << "refusals are logged: " << row.stem << " + " << row.url;
        // The two functions have to agree: a name that forRecord makes must also pass isSafe.
        if (!name.empty()) {
            EXPECT_TRUE(VELDO_SafeFileName::isSafe(name)) << name;
        }
    }
}

TEST(VELDO_SafeFileName, AnEmptyNameIsNoPictureAndNotLogged) {
    // An empty stem or address means that there is no picture, which is an ordinary case. The
    // result is the same empty string as for a refusal, and only the missing warning tells them
    // apart.
    test::LogCapture log;
    EXPECT_EQ(VELDO_SafeFileName::forRecord("", "https://cdn.example.com/promo.png"), "");
    EXPECT_EQ(VELDO_SafeFileName::forUrl(""), "");
    EXPECT_EQ(log.warnings(), 0);
}

TEST(VELDO_SafeFileName, UrlNamesAreTheLastPathPartWhenSafe) {
    // The last part is taken first and judged afterwards. "a%2F..%2Fb.png" holds no real "/" after
    // the host, so it is one part and is refused as it stands.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"https://cdn.example.com/icons/app1.png", "app1.png"},
        {"app1.png", "app1.png"},                                          // no "/": the whole text
        {"storevyra/app1_round.png", "app1_round.png"},
        {"https://cdn.example.com/icons/app1.png?v=2", "app1.png"},
        {"https://cdn.example.com/x/../../evil.png", "evil.png"},          // only the last part is used
        {"https://cdn.example.com/icons/", ""},
        {"https://cdn.example.com/icons/app1", ""},
        {"https://cdn.example.com/icons/..png", ""},
        {"https://cdn.example.com/icons/.png", ""},
        {"https://cdn.example.com/a%2F..%2Fb.png", ""},
        {"https://cdn.example.com/icons/app1.webp", ""},
        {"https://cdn.example.com/icons/list_store_en.xml", ""},
    };
    for (const auto& [url, expected] : rows) {
        test::LogCapture log;
        EXPECT_EQ(VELDO_SafeFileName::forUrl(url), expected) << url;
    }
}

// Each list has a folder of its own, so one saved name makes a different path in every list, and a
// name that would leave the folder (up, down, absolute) makes none.
TEST(VELDO_SafeFileName, FullPathsAreMadeOnlyFromBarePictureNamesInTheirListsFolder) {
    using List = VELDO_SafeFileName::List;
    const std::vector<std::pair<List, std::string>> folders = {{List::promotion, "/cache/pictures_adv/"},
                                                               {List::banner, "/cache/pictures_banner/"},
                                                               {List::catalogue, "/cache/pictures_store/"},
                                                               {List::appCatalogue, "/cache/pictures_store_vyra/"}};
    // A list added to kLists without a row here fails at this point.
    ASSERT_EQ(folders.size(), VELDO_SafeFileName::kLists.size());
    for (const auto& [list, folder] : folders) {
        test::LogCapture log;
        EXPECT_EQ(VELDO_SafeFileName::folderIn("/cache/", list), folder);
        // The base folder and the list's folder both end in "/", so the name is appended directly.
        EXPECT_EQ(VELDO_SafeFileName::pathIn("/cache/", list, "app1.png"), folder + "app1.png");
        for (const char* name : {"../app1.png", "../../app1.png", "a/app1.png", "/etc/app1.png", "/app1.png",
                                 "app1.png.tmp", "", ".png", "app1.PNG", "..", "AppDescriptionsTraduzioni.ods"})
            EXPECT_EQ(VELDO_SafeFileName::pathIn("/cache/", list, name), "") << name;
        // Eleven names, one warning each, and none for the accepted name above. The empty name
        // counts here, unlike in forRecord, and "app1.PNG" is refused because the extension must
        // already be in lower case.
        EXPECT_EQ(log.warnings(), 11);
    }
}

} // namespace
