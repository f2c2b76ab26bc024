/*
 * Runs the manager's list, picture and spreadsheet downloads against a test content server and
 * checks them from both ends: the requests that reached the server, and the files, settings, log
 * lines and bridge calls that result. A test first shapes the server's replies and seeds cached
 * lists, stored versions and "downloaded" settings, then starts loads and reads back the outcome.
 * Those three pieces of stored state decide together what is fetched, so tests that loop over
 * cases seed them again for each case. Loading goes on in the background: tests that call the load
 * methods themselves must settle() or stepUntil() before they look at results.
 */
#include "VELDO_AdvManager.h"

#include "VELDO_BuildSettings.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_Network.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_UserDefault.h"

#include "AdvManagerServerTest.h"
#include "ContentServer.h"
#include "LogCapture.h"
#include "OdsFixture.h"
#include "RemoteContentTest.h"
#include "TestImages.h"

#include "HttpClient.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using content_server_test::VELDO_AdvManagerServer;
using content_server_test::kPictures;
using content_server_test::kSpreadsheetPath;
using Mode = test::ContentServer::Mode;
namespace keys = VELDO_SettingsKeys;

// Compared as a whole string with the content type of the launch forms and of the analytics id
// request, so an added suffix such as a charset would fail both tests.
const std::string kForm = "application/x-www-form-urlencoded";

// A first launch with the default fixtures, checked along the way the data takes: forms sent,
// configuration applied, lists cached, pictures saved, and finally the rotation and the banner
// worker that use them.
TEST_F(VELDO_AdvManagerServer, LaunchSendsItsFormsCachesTheListsAndRotatesTheDownloadedPictures) {
    test::LogCapture log;
    launch();

    // Three of the four forms share this body; the promotion form is expected without an appId,
    // which is why it has a literal of its own in the comparison below.
    const std::string withApp = "lang=en&appId=" + VELDO_BuildSettings::appPackageId() + "&platform=android";
    std::vector<std::pair<std::string, std::string>> posts;
    for (const auto& request : server().requests()) {
        if (request.method != "POST") continue;
        posts.emplace_back(request.path, request.body);
        EXPECT_EQ(request.contentType, kForm) << request.path;
    }
    // The three launch forms run at once and reach the server in any order; the catalogue's form
    // follows the configuration's reply.
    auto at = [&posts](const char* path) {
        // Gives the position in arrival order, or end() for a path that was not posted. A missing
        // configuration form therefore fails the comparison below; a missing catalogue form would
        // pass it, and is caught by the full comparison after the sort.
        return std::find_if(posts.begin(), posts.end(), [path](const auto& post) { return post.first == path; });
    };
    EXPECT_LT(at("/getConfig_xml.php"), at("/getDataStore_xml.php"));
    // Sorting destroys the arrival order, so it has to come after the order check. It is what lets
    // the whole list be compared although three of the forms race each other.
    std::sort(posts.begin(), posts.end());
    EXPECT_EQ(posts, (std::vector<std::pair<std::string, std::string>>{
                         {"/getAdv_xml.php", "lang=en&platform=android"},
                         {"/getBanner_xml.php", withApp},
                         {"/getConfig_xml.php", withApp},
                         {"/getDataStore_xml.php", withApp},
                     }));

    // The configuration: members, switches, the classic catalogue and the analytics start.
    EXPECT_EQ(manager()->getConfigCode(), 1234);
    EXPECT_EQ(manager()->getConfigValue(), 6);
    // The default passed is the opposite of the expected value, so the check fails if the
    // configuration reply did not write the setting at all.
    EXPECT_FALSE(settings().getBoolForKey(keys::BANNER_DISABLED, true));
    const auto calls = bridge().getCalls();
    EXPECT_EQ(calls, (std::vector<std::string>{"initTrackingFirebase", "initTrackingAmplitude",
                                               "sendPendingAttributionData", "requestAttributionData"}));

    // Lists cached, re-serialised with tabs, and their versions recorded.
    EXPECT_NE(readWritable(VELDO_AdvManager::kAdvListFile).find("\n\t<check>5</check>"), std::string::npos);
    for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE}) {
        EXPECT_EQ(VELDO_AdvManager::getListVersion(key), 5) << key;
    }
    EXPECT_EQ(manager()->getListAdv().size(), 3u);
    ASSERT_NE(manager()->getCurrentBanner(), nullptr);
    expectNoFlagSet();

    // Pictures saved under safe names only; nothing written for the hostile entries.
    const std::set<std::string> expected = {VELDO_AdvManager::kAdvListFile, VELDO_AdvManager::kBannerListFile,
                                            "list_store_en.xml", engine::UserDefault::kFileName,
                                            saved(List::promotion, "com.maker.alpha.png"),
                                            saved(List::promotion, "com.maker.beta.jpg"),
                                            saved(List::promotion, "com.maker.gamma.png"),
                                            saved(List::catalogue, "top.png"), saved(List::catalogue, "app1.png")};
    // The whole set of files is compared, so a stray file fails the test as surely as a missing
    // one, including a temporary left behind by a picture write.
    EXPECT_EQ(writableFiles(), expected);
    // The writable path ends in a separator, as the plain joins with file names in these tests
    // need. The first parent_path() therefore just drops that separator, and the second one moves
    // up a directory.
    const std::filesystem::path parent = std::filesystem::path(writablePath()).parent_path().parent_path();
    EXPECT_FALSE(std::filesystem::exists(parent / "evil.png"));
    EXPECT_TRUE(manager()->checkStoreImagesAndSetUDEF());

    std::vector<int> widths;
    // Four calls for three pictures: the widths 5, 6 and 7 identify alpha, beta and gamma, and the
    // fourth call gives 5 again, which shows the wrap to the start. The link checked next belongs
    // to the picture returned last, so it is alpha's once more.
    for (int i = 0; i < 4; ++i) widths.push_back(manager()->loadCurrentAdvPicture()->getWidth());
    EXPECT_EQ(widths, (std::vector<int>{5, 6, 7, 5}));
    EXPECT_EQ(settings().getStringForKey(keys::LINK_CURRENT_ADV), "market://details?id=com.maker.alpha");

    // The banner picture, for the window open now (none: landscape).
    manager()->startUpdateBanner();
    // The banner picture is fetched by a worker, so the file can be read only after settling.
    settle();
    EXPECT_EQ(savedWidth(saved(List::banner, "com.maker.alpha_banner.png")), 8);
}

TEST_F(VELDO_AdvManagerServer, TheCatalogueSwitchRequestsTheAppCatalogueAndItsSpreadsheet) {
    // The configuration reply carries the switch, and the catalogue is requested after that reply.
    // With the switch on, the JSON script must get the one catalogue request and the XML script
    // none.
    server().setConfig(true);
    test::LogCapture log;
    launch();

    const auto posts = server().paths("POST");
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "/getDataStore_json.php"), 1);
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "/getDataStore_xml.php"), 0);
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 5);
    // The app catalogue is cached under an .xml name but holds JSON. The line break and three
    // spaces before the member are the indentation of the written copy.
    EXPECT_NE(readWritable("list_store_vyra_en.xml").find("\n   \"checkDate\""), std::string::npos);
    EXPECT_EQ(savedWidth(saved(List::appCatalogue, "alpha_round.png")), 12);
    EXPECT_FALSE(writableExists("evil.php"));
    EXPECT_TRUE(manager()->checkStoreVyraImagesAndSetUDEF()) << "an app without a usable picture waits for none";
    EXPECT_TRUE(writableExists(VELDO_AdvManager::kSpreadsheetFile));
    EXPECT_EQ(VELDO_LocalizedStringOnline("app_one"), "One");
    expectNoFlagSet();

    // The same version again: nothing downloaded a second time.
    server().clearRequests();
    launch();
    const auto gets = server().paths("GET");
    EXPECT_TRUE(std::none_of(gets.begin(), gets.end(), [](const std::string& p) {
        return p.find("vyra") != std::string::npos;
    }));
    expectNoFlagSet();
}

TEST_F(VELDO_AdvManagerServer, OnlyAStrictlyNewerVersionReplacesACachedList) {
    // Versions are kept as text because some rows exceed 32 bits. A row gives the version recorded
    // before the launch, the version the script then serves, and whether the cached file must be
    // overwritten.
    struct Row {
        const char* file;
        const char* script;
        const char* key;
        const char* stored;
        const char* served;
        bool replaced;
    };
    // The rows hold plain pointers into this string, so it has to outlive them and must not be
    // modified while they are in use.
    const std::string vyraFile = "list_store_vyra_en.xml";
    // Versions must compare as whole numbers. With 202412261200 stored, 202412261201 is one higher
    // and replaces the list; values cut off at 2147483647 would look equal and the list would
    // stay. In the other direction, a served 2147483647 is lower than the stored date and must not
    // replace it.
    const std::vector<Row> rows = {
        {VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", keys::DATACHECK_FILE_ADV, "5", "4", false},
        {VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", keys::DATACHECK_FILE_ADV, "5", "5", false},
        {VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", keys::DATACHECK_FILE_ADV, "5", "6", true},
        {VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", keys::DATACHECK_FILE_BANNER, "5", "5", false},
        {VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", keys::DATACHECK_FILE_BANNER, "5", "6", true},
        {"list_store_en.xml", "getDataStore_xml.php", keys::DATACHECK_FILE_STORE, "5", "5", false},
        {"list_store_en.xml", "getDataStore_xml.php", keys::DATACHECK_FILE_STORE, "0", "5", true}, // reset by a panel
        // Versions beyond 32 bits (dates): one replaces an older list, and a later one replaces it.
        {VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", keys::DATACHECK_FILE_ADV, "5", "202412261200", true},
        {VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", keys::DATACHECK_FILE_ADV, "202412261200", "202412261201",
         true},
        {VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", keys::DATACHECK_FILE_ADV, "202412261200", "2147483647",
         false},
        {VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", keys::DATACHECK_FILE_BANNER, "5", "202412261200",
         true},
        {VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", keys::DATACHECK_FILE_BANNER, "202412261200",
         "202412261201", true},
        {"list_store_en.xml", "getDataStore_xml.php", keys::DATACHECK_FILE_STORE, "5", "202412261200", true},
        {"list_store_en.xml", "getDataStore_xml.php", keys::DATACHECK_FILE_STORE, "202412261200", "202412261201",
         true},
        {vyraFile.c_str(), "getDataStore_json.php", keys::DATACHECK_FILE_STORE_VYRA, "20240115123000",
         "20240115123000", false},
        {vyraFile.c_str(), "getDataStore_json.php", keys::DATACHECK_FILE_STORE_VYRA, "20240115123000",
         "20240116000000", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.script) + " stored " + row.stored + " served " + row.served);
        // A readable cached list marked so that a replacement shows.
        const bool json = std::string(row.script) == "getDataStore_json.php";
        cache(row.file, row.script, row.stored);
        const std::string old = readWritable(row.file) + (json ? "// cached\n" : "<!-- cached -->\n");
        writeWritable(row.file, old);
        settings().setStringForKey(row.key, row.stored);
        // These start values differ from what a replacement writes, so both outcomes can be told
        // apart: the rotation position 2 goes to 0 and the clicked mark goes to false when a new
        // list comes in, and both stay when the old one is kept. The images setting is true so
        // that an unchanged promotion list does not fetch its pictures again.
        settings().setIntegerForKey(keys::POS_NEXT_ADV, 2);
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, true);
        settings().setBoolForKey(keys::BANNER_CLICKED, true);
        server().setVersion(row.script, row.served);
        server().setConfig(json);
        test::LogCapture log;
        launch();

        // Comparing the two booleans checks both directions: a newer version must have changed the
        // marked file, and an equal or older one must have left it byte for byte.
        EXPECT_EQ(readWritable(row.file) != old, row.replaced);
        EXPECT_EQ(VELDO_AdvManager::getListVersion(row.key), std::stoll(row.replaced ? row.served : row.stored));
        if (std::string(row.script) == "getAdv_xml.php") {
            // The default of -1 is neither of the expected values, so a position that was removed
            // rather than reset to 0 would fail here.
            EXPECT_EQ(settings().getIntegerForKey(keys::POS_NEXT_ADV, -1), row.replaced ? 0 : 2);
        }
        if (std::string(row.script) == "getBanner_xml.php") {
            EXPECT_EQ(settings().getBoolForKey(keys::BANNER_CLICKED, false), !row.replaced);
        }
        expectNoFlagSet();
    }
}

// A version split by a comment reads whole, as its cached copy (one text once re-serialised) does.
TEST_F(VELDO_AdvManagerServer, AVersionSplitByACommentReadsWhole) {
    const std::vector<std::pair<const char*, const char*>> lists = {
        {"getAdv_xml.php", keys::DATACHECK_FILE_ADV},
        {"getBanner_xml.php", keys::DATACHECK_FILE_BANNER},
    };
    for (const auto& [script, key] : lists) {
        SCOPED_TRACE(script);
        settings().setStringForKey(key, "5");
        // The XML comment splits the version into two pieces of text, "2024" and "1226". Reading
        // just the first would give 2024, which is still newer than the stored 5 and would replace
        // the list, so the exact value 20241226 is what proves that the pieces were joined.
        server().setVersion(script, "2024<!-- generated -->1226");
        test::LogCapture log;
        launch();
        EXPECT_EQ(VELDO_AdvManager::getListVersion(key), 20241226);
        expectNoFlagSet();
    }
}

// The list's version unchanged: its pictures are fetched again only while they are not all there.
TEST_F(VELDO_AdvManagerServer, AnUnchangedPromotionListFetchesItsPicturesOnlyWhenNotAllDownloaded) {
    for (const bool downloaded : {false, true}) {
        SCOPED_TRACE(downloaded ? "all downloaded" : "not all downloaded");
        cache(VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", "5");
        settings().setStringForKey(keys::DATACHECK_FILE_ADV, "5");
        // The setting is believed over the disk. With it true, the picture removed on the next
        // line is not noticed by the launch and stays missing; with it false, the launch looks for
        // missing pictures although the stored and the served version are both 5.
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, downloaded);
        // In the first round there may be nothing to remove, which std::filesystem::remove reports
        // as false without throwing. In the second round it takes away the picture that the first
        // one fetched.
        std::filesystem::remove(writablePath() + saved(List::promotion, "com.maker.alpha.png"));
        server().clearRequests();
        test::LogCapture log;
        launch();
        const auto gets = server().paths("GET");
        EXPECT_EQ(std::count(gets.begin(), gets.end(), "/pics/alpha.png"), downloaded ? 0 : 1);
        // A width of 0 stands for a picture that is not on disk; 5 is the width the server's alpha
        // picture has.
        EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.alpha.png")), downloaded ? 0 : 5);
        expectNoFlagSet();
    }
}

// A served picture whose header claims 16384 x 4096 (a few hundred bytes) is refused before decoding
// and not saved; the other pictures are.
TEST_F(VELDO_AdvManagerServer, ADownloadedPictureAboveThePixelLimitIsRefusedUnsaved) {
    // A real 2 x 2 picture supplies the bytes, and just the size it claims is changed. The claim
    // comes to 67,108,864 pixels, or 256 MiB at four bytes a pixel, which is why it has to be
    // turned down before memory is set aside for decoding.
    writePicture("seed.png", 2, 2);
    const auto png = engine::FileUtils::getInstance().getDataFromFile(writablePath() + "seed.png");
    const auto bomb = test::pngClaimingSize(png, 16384, 4096);
    server().setFile("pics/alpha.png", std::string(bomb.begin(), bomb.end()));
    test::LogCapture log;
    launch();
    // The message shows that the picture was refused for its size. Without this check, a decoder
    // failing on the too short data would leave the same files behind.
    EXPECT_TRUE(log.contains("16384 x 4096 pixels is above the limit"));
    EXPECT_FALSE(writableExists(saved(List::promotion, "com.maker.alpha.png")));
    EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.beta.jpg")), 6);
    expectNoFlagSet();
}

// Both catalogues unchanged: their missing pictures are fetched on the next reply only while the
// catalogue is not known complete.
TEST_F(VELDO_AdvManagerServer, AnUnchangedCatalogueFetchesItsMissingPicturesOnlyWhenNotAllDownloaded) {
    // The two catalogues have separate cache files, version keys and completeness keys, and the
    // configuration switch selects which of them a launch asks for. A row ties these together with
    // one picture, given by its path on the server, its saved name and its width.
    struct Row {
        bool vyra;
        const char* file;
        const char* script;
        const char* versionKey;
        const char* downloadedKey;
        const char* picture;
        std::string saved;
        int width;
    };
    const Row rows[] = {
        {false, "list_store_en.xml", "getDataStore_xml.php", keys::DATACHECK_FILE_STORE, keys::STORE_IMAGES_DOWNLOADED,
         "/pics/store/top.png", saved(List::catalogue, "top.png"), 10},
        {true, "list_store_vyra_en.xml", "getDataStore_json.php", keys::DATACHECK_FILE_STORE_VYRA,
         keys::STORE_VYRA_IMAGES_DOWNLOADED, "/pics/vyra/alpha_round.png", saved(List::appCatalogue, "alpha_round.png"),
         12},
    };
    for (const Row& row : rows) {
        for (const bool downloaded : {false, true}) {
            SCOPED_TRACE(std::string(row.file) + (downloaded ? " all downloaded" : " not all downloaded"));
            cache(row.file, row.script, "5");
            settings().setStringForKey(row.versionKey, "5");
            settings().setBoolForKey(row.downloadedKey, downloaded);
            // Makes exactly the situation under test: the list is current, as both versions are 5,
            // but one picture is missing. With the completeness setting false this gives one
            // request and the served width, for example 10 for top.png; with it true it gives no
            // request and width 0.
            std::filesystem::remove(writablePath() + row.saved);
            server().setConfig(row.vyra);
            server().clearRequests();
            test::LogCapture log;
            launch();
            const auto gets = server().paths("GET");
            EXPECT_EQ(std::count(gets.begin(), gets.end(), row.picture), downloaded ? 0 : 1);
            EXPECT_EQ(savedWidth(row.saved), downloaded ? 0 : row.width);
            expectNoFlagSet();
        }
    }
}

// Two pictures of one catalogue that would be saved under one name: the first is kept, the second
// reported and never fetched.
TEST_F(VELDO_AdvManagerServer, ACataloguePictureSavedUnderATakenNameIsReportedAndSkipped) {
    // The width 13 differs from the 10 of the other top.png, so the saved file shows which of the
    // two pictures was kept.
    server().setPicture("pics/other/top.png", 13);
    // Both image addresses end in top.png but lie in different directories, and a catalogue
    // picture is saved under that last part alone, so the names collide. The banner stands before
    // the icon in the list, which makes its picture the first and the one to keep.
    server().setFixture("getDataStore_xml.php",
                        "<listStoreDataRoot><check>@CHECK@</check><arrayBanners><bannerItem><id>1</id>"
                        "<name>com.maker.alpha</name><img>@BASE@pics/store/top.png</img><link_Android>market://a"
                        "</link_Android></bannerItem></arrayBanners><arraySections><sectionItem><id>1</id>"
                        "<sectionTitle>S</sectionTitle><section_Icons><iconItem><id>2</id><name>com.maker.beta</name>"
                        "<img>@BASE@pics/other/top.png</img><link_Android>market://b</link_Android></iconItem>"
                        "</section_Icons></sectionItem></arraySections></listStoreDataRoot>");
    test::LogCapture log;
    launch();
    const auto gets = server().paths("GET");
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "/pics/store/top.png"), 1);
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "/pics/other/top.png"), 0);
    EXPECT_EQ(savedWidth(saved(List::catalogue, "top.png")), 10);
    EXPECT_TRUE(log.contains("would be saved as top.png"));
    expectNoFlagSet();
}

// One saved name in two lists: each list keeps its own picture with its own bytes. The promotion
// list and the classic catalogue both save "same.png" (from a/ and b/), and the catalogue saves a
// picture named like a promotion picture; the app catalogue saves one named like the banner's.
TEST_F(VELDO_AdvManagerServer, PicturesOfOneNameInTwoListsKeepTheirOwnBytes) {
    // A promotion picture takes its saved name from the item's name and its extension from the
    // image address: "same" with a/same.png gives same.png, and "com.maker.alpha" with
    // pics/alpha.png gives com.maker.alpha.png. Catalogue pictures use the last part of the
    // address instead, which is how both lists arrive at the same names here.
    server().setFixture("getAdv_xml.php",
                        "<listAdvRoot><check>@CHECK@</check><arrayAdv>"
                        "<advItem><id>1</id><name>com.maker.alpha</name><img>@BASE@pics/alpha.png</img>"
                        "<link_Android>market://a</link_Android></advItem>"
                        "<advItem><id>2</id><name>same</name><img>@BASE@a/same.png</img>"
                        "<link_Android>market://s</link_Android></advItem></arrayAdv></listAdvRoot>");
    server().setFixture("getDataStore_xml.php",
                        "<listStoreDataRoot><check>@CHECK@</check><arrayBanners><bannerItem><id>1</id>"
                        "<name>com.maker.beta</name><img>@BASE@b/same.png</img><link_Android>market://b"
                        "</link_Android></bannerItem></arrayBanners><arraySections><sectionItem><id>1</id>"
                        "<sectionTitle>S</sectionTitle><section_Icons><iconItem><id>2</id><name>com.maker.gamma</name>"
                        "<img>@BASE@pics/store/com.maker.alpha.png</img><link_Android>market://g</link_Android>"
                        "</iconItem></section_Icons></sectionItem></arraySections></listStoreDataRoot>");
    std::string apps = server().fixture("getDataStore_json.php");
    // If the fixture no longer held this path, find() would return npos and replace() would throw
    // std::out_of_range, so the test stops instead of running on without the name clash.
    apps.replace(apps.find("pics/vyra/alpha_round.png"), std::string("pics/vyra/alpha_round.png").size(),
                 "pics/vyra/com.maker.alpha_banner.png");
    server().setFixture("getDataStore_json.php", apps);
    // The six widths are all different, so a width read back later tells which server path the
    // bytes came from, even where two files have the same name.
    const std::vector<std::tuple<const char*, int, List, const char*>> pictures = {
        {"a/same.png", 21, List::promotion, "same.png"},
        {"b/same.png", 22, List::catalogue, "same.png"},
        {"pics/alpha.png", 5, List::promotion, "com.maker.alpha.png"},
        {"pics/store/com.maker.alpha.png", 23, List::catalogue, "com.maker.alpha.png"},
        {"pics/banner_land.png", 8, List::banner, "com.maker.alpha_banner.png"},
        {"pics/vyra/com.maker.alpha_banner.png", 24, List::appCatalogue, "com.maker.alpha_banner.png"},
    };
    for (const auto& [path, width, list, name] : pictures) server().setPicture(path, width);

    test::LogCapture log;
    launch();
    manager()->startUpdateBanner();
    server().setConfig(true); // the next reply switches to the app catalogue
    launch();
    for (const auto& [path, width, list, name] : pictures) {
        EXPECT_EQ(savedWidth(saved(list, name)), width) << path;
    }
    EXPECT_FALSE(log.contains("would be saved as")) << "no name is taken within one list";

    // Each reader finds its own: the promotion rotation, and both catalogues complete.
    std::vector<int> widths;
    // The rotation must read from the promotion folder: its two items give 5 and 21, whereas the
    // catalogue's files of the same names would give 23 and 22.
    for (int i = 0; i < 2; ++i) widths.push_back(manager()->loadCurrentAdvPicture()->getWidth());
    EXPECT_EQ(widths, (std::vector<int>{5, 21}));
    EXPECT_TRUE(manager()->checkStoreImagesAndSetUDEF());
    EXPECT_TRUE(manager()->checkStoreVyraImagesAndSetUDEF());
    expectNoFlagSet();
}

// A device updated from the flat layout: each picture moves into the folder of the one cached list
// that names it; one two lists name (whose bytes belong to either) is removed and fetched again for
// each; a picture no list names stays; it happens once. Stale temporaries go from every folder.
TEST_F(VELDO_AdvManagerServer, AnOlderVersionsFlatPicturesMoveIntoTheirListsFoldersOnce) {
    std::string store = server().fixture("getDataStore_xml.php");
    // Gives a catalogue icon the name that the promotion list uses for its first picture, so one
    // flat file is claimed by two lists. As above, a fixture without the old path makes replace()
    // throw.
    store.replace(store.find("pics/icons/app1.png"), std::string("pics/icons/app1.png").size(),
                  "pics/icons/com.maker.alpha.png");
    server().setFixture("getDataStore_xml.php", store);
    server().setPicture("pics/icons/com.maker.alpha.png", 25);
    cache(VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", "5");
    cache(VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", "5");
    cache("list_store_en.xml", "getDataStore_xml.php", "5");
    // Lists at the version the server also serves and pictures marked complete describe a device
    // with nothing left to fetch. The downloads at the end of the test can therefore come only
    // from the checks in between having found pictures missing.
    for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE}) {
        VELDO_AdvManager::setListVersion(key, 5);
    }
    settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, true);
    settings().setBoolForKey(keys::STORE_IMAGES_DOWNLOADED, true);
    // The widths 31 to 36 are used by none of the pictures the server has here, so a file found
    // later can be recognised as a moved one or as a fresh download.
    const std::vector<std::pair<std::string, int>> flat = {
        {"com.maker.alpha.png", 31}, {"com.maker.beta.jpg", 32}, {"com.maker.gamma.png", 33},
        {"com.maker.alpha_banner.png", 34}, {"top.png", 35}, {"unnamed.png", 36}};
    for (const auto& [name, width] : flat) writePicture(name, width, 2);
    // What killed picture writes left in each folder (a writer long gone) goes too.
    for (const List list : VELDO_SafeFileName::kLists) writeWritable(saved(list, "x.png.tmp.2147483646.1.2"), "part");

    test::LogCapture log;
    manager()->preparePictureFolders();
    // Comparing the full set shows several results at once: com.maker.alpha.png is gone from the
    // flat level and is in neither folder, the temporaries are gone from every folder, and
    // unnamed.png is still where it was.
    EXPECT_EQ(writableFiles(), (std::set<std::string>{
                                   VELDO_AdvManager::kAdvListFile, VELDO_AdvManager::kBannerListFile,
                                   "list_store_en.xml", engine::UserDefault::kFileName, "unnamed.png",
                                   saved(List::promotion, "com.maker.beta.jpg"),
                                   saved(List::promotion, "com.maker.gamma.png"),
                                   saved(List::banner, "com.maker.alpha_banner.png"),
                                   saved(List::catalogue, "top.png")}));
    // Nothing has been requested up to here, and the widths are those of the flat files, so the
    // pictures were moved and not fetched anew.
    EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.beta.jpg")), 32);
    EXPECT_EQ(savedWidth(saved(List::banner, "com.maker.alpha_banner.png")), 34);
    EXPECT_EQ(savedWidth(saved(List::catalogue, "top.png")), 35);
    EXPECT_TRUE(log.contains("com.maker.alpha.png was saved for more than one list"));
    // The two lists that lost a picture check theirs again: incomplete, so no broken picture shows.
    EXPECT_FALSE(manager()->checkStoreImagesAndSetUDEF());
    // No launch has run yet in this test, so the promotion list has to be read from its cached
    // file before its pictures can be checked.
    manager()->loadAdvList();
    EXPECT_FALSE(manager()->checkAdvImagesAndSetUDEF());
    // The promotion pictures on disk are 32 and 33 wide, so a width above 35 cannot come from one
    // of them.
    EXPECT_GT(manager()->loadCurrentAdvPicture()->getWidth(), 35) << "the placeholder";

    // Once only: a flat picture seen later stays where it is.
    writePicture("com.maker.beta.jpg", 37, 2);
    manager()->preparePictureFolders();
    EXPECT_EQ(savedWidth("com.maker.beta.jpg"), 37);
    EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.beta.jpg")), 32);

    // The next replies fetch what is missing, each list its own bytes.
    launch();
    // The widths 5 and 25 are the server's, one for each list. The shared flat file was 31 wide,
    // so its bytes have ended up in neither folder.
    EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.alpha.png")), 5);
    EXPECT_EQ(savedWidth(saved(List::catalogue, "com.maker.alpha.png")), 25);
    EXPECT_TRUE(manager()->checkAdvImagesAndSetUDEF());
    EXPECT_TRUE(manager()->checkStoreImagesAndSetUDEF());
    expectNoFlagSet();
}

// A catalogue picture already saved is neither fetched nor replaced.
TEST_F(VELDO_AdvManagerServer, TheAppCatalogueWorkerSkipsPicturesAlreadyOnDisk) {
    server().setConfig(true);
    engine::Image kept;
    // Six pixels of four bytes each make 24 bytes, the size expected for a 3 x 2 picture. The
    // width 3 differs from the 12 that the server would deliver, so an overwritten file would be
    // noticed.
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 77);
    ASSERT_TRUE(kept.initWithRawData(pixels.data(), pixels.size(), 3, 2));
    // No launch has run yet, so the test makes the list's folder itself before it saves into it.
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(
        VELDO_SafeFileName::folderIn(writablePath(), List::appCatalogue)));
    ASSERT_TRUE(kept.saveToFile(writablePath() + saved(List::appCatalogue, "alpha_round.png")));
    test::LogCapture log;
    launch();
    const auto gets = server().paths("GET");
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "/pics/vyra/alpha_round.png"), 0);
    EXPECT_EQ(savedWidth(saved(List::appCatalogue, "alpha_round.png")), 3);
    // Zero requests for the picture would also be the result if no worker had started, so the
    // spreadsheet, which the same worker fetches, has to be there as well.
    EXPECT_TRUE(writableExists(VELDO_AdvManager::kSpreadsheetFile)) << "the worker ran";
    expectNoFlagSet();
}

TEST_F(VELDO_AdvManagerServer, FailedRepliesAndNoConnectionLeaveTheCachedListsAndClearTheFlags) {
    struct Row {
        const char* what;
        Mode mode;
        bool online;
    };
    const std::vector<Row> rows = {
        {"500", Mode::Status500, true},       {"stall", Mode::Stall, true},
        {"malformed", Mode::Malformed, true}, {"truncated", Mode::Truncated, true},
        {"offline", Mode::Ok, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        cache(VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", "5");
        cache(VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", "5");
        cache("list_store_en.xml", "getDataStore_xml.php", "5");
        const std::string adv = readWritable(VELDO_AdvManager::kAdvListFile);
        const std::string store = readWritable("list_store_en.xml");
        for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE}) {
            VELDO_AdvManager::setListVersion(key, 5);
        }
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, true);
        // Empties the banners held in memory, so the one banner counted at the end of the row must
        // have been loaded from the cached file during this row and not be left from the one
        // before.
        manager()->setListBanner({});
        manager()->setCurrentBanner(nullptr);
        // Version 9 is newer than the stored 5, so a failed reply that was taken as good would
        // show in the cached files or in the recorded versions.
        for (const char* script : {"getAdv_xml.php", "getBanner_xml.php", "getDataStore_xml.php",
                                   "getDataStore_json.php"}) {
            server().setVersion(script, "9");
        }
        server().setModeOfAll(row.mode);
        bridge().setConnectionStatus(row.online ? 1 : 0);
        server().clearRequests();
        bridge().clearRecords();

        test::LogCapture log;
        launch();
        // A launch asks for a catalogue only once the configuration has been answered, which does
        // not happen in these rows. Both catalogues are therefore started by hand so that their
        // failure paths run too.
        manager()->loadVELDO_Store();
        manager()->loadVELDO_StoreVyra();
        settle();

        EXPECT_EQ(readWritable(VELDO_AdvManager::kAdvListFile), adv);
        EXPECT_EQ(readWritable("list_store_en.xml"), store);
        // This list has no cached copy in the test, so a failed reply must not leave an empty or
        // partial file in its place.
        EXPECT_FALSE(writableExists("list_store_vyra_en.xml"));
        for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE}) {
            EXPECT_EQ(VELDO_AdvManager::getListVersion(key), 5) << key;
        }
        EXPECT_EQ(manager()->getListAdv().size(), 3u);
        EXPECT_EQ(manager()->getListBanner().size(), 1u) << "the cached banners are loaded without a reply";
        EXPECT_TRUE(bridge().getCalls().empty()) << "no configuration, no analytics start";
        EXPECT_EQ(settings().getStringForKey(keys::BANNER_DISABLED), "");
        // Offline, nothing may reach the server at all; in the other rows requests must have
        // arrived, or the failure modes would not have been tried.
        EXPECT_EQ(server().requests().empty(), !row.online);
        expectNoFlagSet();
        server().setModeOfAll(Mode::Ok);
    }
}

TEST_F(VELDO_AdvManagerServer, WorkersEndAndClearTheirFlagsWhatEverThePicturesDo) {
    const std::vector<std::pair<const char*, Mode>> rows = {
        {"500", Mode::Status500}, {"stall", Mode::Stall}, {"truncated", Mode::Truncated}};
    server().setConfig(true);
    for (const auto& [what, mode] : rows) {
        SCOPED_TRACE(what);
        // The lists themselves are still answered properly; just the pictures and the spreadsheet
        // fail. This takes every worker through its failure path with a valid list in hand.
        for (const auto& [path, width] : kPictures) server().setMode(path, mode);
        server().setMode(kSpreadsheetPath, mode);
        for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE,
                                keys::DATACHECK_FILE_STORE_VYRA}) {
            VELDO_AdvManager::setListVersion(key, 0);
        }
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, false);
        // A table with a header row and no entries clears the online texts, so a text loaded
        // earlier cannot hide a failed spreadsheet download. The lookup at the end of the round
        // then gives back the key itself, "app_one".
        const std::string noDescriptions = test::makeOdsContent({{"App Descriptions", {{"key", "en"}}}});
        VELDO_OdsReader empty(reinterpret_cast<const unsigned char*>(noDescriptions.data()),
                              static_cast<long>(noDescriptions.size()));
        createLocalizedStringOnline(&empty);
        test::LogCapture log;
        launch();
        manager()->loadVELDO_Store(); // the classic catalogue's worker as well
        manager()->startUpdateBanner();
        settle();

        expectNoFlagSet();
        for (const std::string& name :
             {saved(List::promotion, "com.maker.alpha.png"), saved(List::promotion, "com.maker.beta.jpg"),
              saved(List::promotion, "com.maker.gamma.png"), saved(List::catalogue, "top.png"),
              saved(List::catalogue, "app1.png"), saved(List::appCatalogue, "alpha_round.png"),
              saved(List::banner, "com.maker.alpha_banner.png"), std::string(VELDO_AdvManager::kSpreadsheetFile)}) {
            EXPECT_FALSE(writableExists(name)) << name;
        }
        // A download that fails or breaks off part way must also take its temporary file with it,
        // not just leave out the final one.
        for (const auto& name : writableFiles()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        // The lists are in, the pictures are not: the checks say so and ask for everything again.
        EXPECT_EQ(manager()->getListAdv().size(), 3u);
        EXPECT_FALSE(manager()->checkAdvImagesAndSetUDEF());
        // With 0 on record the served version counts as newer at the next launch, like the row
        // with 0 stored and 5 served in the version table, so the list and its pictures are asked
        // for again.
        EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_ADV), 0);
        EXPECT_FALSE(manager()->checkStoreVyraImagesAndSetUDEF());
        EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 0);
        EXPECT_EQ(VELDO_LocalizedStringOnline("app_one"), "app_one");
        // Lets go of the replies the server is still holding, so that a stalled round does not
        // reach into the next one.
        server().releaseStalls();
    }
}

TEST_F(VELDO_AdvManagerServer, ALoadWhileOneIsUnderWayRebuildsFromTheCacheAndSendsNothing) {
    cache(VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", "5");
    // The flags are set by hand to stand for loads already running. Each load must then build its
    // list from the cache and send nothing.
    manager()->setIsLoadingAdvData(true);
    manager()->setIsLoadingStoreData(true);
    manager()->setIsLoadingStoreVyraData(true);
    manager()->loadVELDO_Adv();
    manager()->loadVELDO_Store();
    manager()->loadVELDO_StoreVyra();
    settle();
    EXPECT_EQ(manager()->getListAdv().size(), 3u);
    EXPECT_TRUE(server().requests().empty());
    // A load that finds the flag set must leave it alone, because it belongs to the load under
    // way; clearing it here would let a further one start beside that load.
    EXPECT_TRUE(manager()->getIsLoadingAdvData());
    // No real load is running that would clear these flags, so the test takes back what it set.
    manager()->setIsLoadingAdvData(false);
    manager()->setIsLoadingStoreData(false);
    manager()->setIsLoadingStoreVyraData(false);
}

TEST_F(VELDO_AdvManagerServer, TwoBannerWorkersLeaveOneWholePicture) {
    cache(VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", "5");
    // Fills the banner list from the cached file, so the two workers have a banner to fetch
    // without any form being posted.
    manager()->loadBannerList();
    manager()->startUpdateBanner();
    manager()->startUpdateBanner();
    settle();
    EXPECT_EQ(savedWidth(saved(List::banner, "com.maker.alpha_banner.png")), 8);
    for (const auto& name : writableFiles()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    // Exactly two downloads show that both workers really fetched the picture and wrote to the
    // same saved name. Had one of them skipped its turn, the checks above would say nothing about
    // two writers.
    EXPECT_EQ(server().paths("GET").size(), 2u);
}

TEST_F(VELDO_AdvManagerServer, AnalyticsIdRequestGoesOnceToAnHttpsOrBuiltInAddressWithItsFieldsEncoded) {
    settings().setBoolForKey(keys::ENABLE_CUSTOM_AMPLITUDE_ID, true);
    // Stored by an older configuration that did not check: not https, so the build's address is used.
    settings().setStringForKey(keys::DOMAIN_SCRIPT, "http://127.0.0.1:1/");
    // This value and the country below contain & and =, which would split a form body into extra
    // fields if sent as they are. Encoded, "IT&x=y" becomes IT%26x%3Dy and "old&id=1" becomes
    // old%26id%3D1, so the body keeps its four fields.
    VELDO_UserDefault::sharedUserDefault()->setEncryptedStringForKey(keys::PREVIOUS_AMPLITUDE_ID, "old&id=1");
    bridge().setCountry("IT&x=y");
    test::LogCapture log;
    bridge().initTracking();
    bridge().initTracking(); // in flight: no second request
    EXPECT_TRUE(bridge().getAmplitudeIdRequestPending());
    // Each start runs the Firebase part at once, while the Amplitude part waits for the id. Two
    // starts therefore record two Firebase calls and nothing else so far.
    EXPECT_EQ(bridge().getCalls(), (std::vector<std::string>{"initTrackingFirebase", "initTrackingFirebase"}));
    settle();

    const auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/get_amplitude_id.php");
    EXPECT_EQ(requests[0].body, "country=IT%26x%3Dy&appId=Pimbora&projFamily=OrvendiApp&previousId=old%26id%3D1");
    EXPECT_EQ(requests[0].contentType, kForm);
    EXPECT_FALSE(bridge().getAmplitudeIdRequestPending());
    EXPECT_EQ(VELDO_UserDefault::sharedUserDefault()->getEncryptedStringForKey(keys::USER_ID_AMPLITUDE), "issued-1");
    const auto calls = bridge().getCalls();
    // Skips the two Firebase calls checked before. What follows the reply must come once, although
    // tracking was started twice.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.end()),
              (std::vector<std::string>{"initTrackingAmplitude", "sendPendingAttributionData"}));

    // A failed request ends too, and the next start asks again.
    VELDO_UserDefault::sharedUserDefault()->setEncryptedStringForKey(keys::USER_ID_AMPLITUDE, "");
    server().setMode("get_amplitude_id.php", Mode::Status500);
    bridge().initTracking();
    settle();
    EXPECT_FALSE(bridge().getAmplitudeIdRequestPending());
    EXPECT_EQ(server().requests().size(), 2u);
}

// Three lists stall, and are sent before the others: the configuration and the classic catalogue
// are answered while the three still wait, and the three then fail at their deadline, each by its
// usual failure path.
TEST_F(VELDO_AdvManagerServer, ThreeStalledListsHoldBackNoOtherList) {
    // Short deadlines let the stalled lists time out within the test; they still have to be long
    // enough for the two answered lists to come in first.
    setDeadlines(3'000, 3'000);
    for (const char* script : {"getAdv_xml.php", "getBanner_xml.php", "getDataStore_json.php"}) {
        server().setMode(script, Mode::Stall);
    }
    test::LogCapture log;
    manager()->loadVELDO_Adv();
    manager()->loadVELDO_Banner();
    manager()->loadVELDO_StoreVyra();
    manager()->loadVELDO_Store();
    manager()->loadVELDO_Config();
    // Waits for the two lists that are answered, not for all work to end: settling here would last
    // until the stalled ones had failed, and the flag checks below would come too late.
    ASSERT_TRUE(stepUntil([this] {
        return writableExists("list_store_en.xml") && manager()->getConfigCode() == 1234;
    }));
    EXPECT_TRUE(manager()->getIsLoadingAdvData()) << "the promotion list still waits";
    EXPECT_TRUE(manager()->getIsLoadingStoreVyraData()) << "the app catalogue still waits";

    settle();
    expectNoFlagSet();
    for (const char* name :
         {VELDO_AdvManager::kAdvListFile, VELDO_AdvManager::kBannerListFile, "list_store_vyra_en.xml"}) {
        EXPECT_FALSE(writableExists(name)) << name;
    }
    // The log has to name the timeout for each of the three, so none of them ended for some other
    // reason or without a report.
    for (const char* tag : {"getAdv", "getBanner", "getStore"}) {
        EXPECT_TRUE(log.contains(std::string("'") + tag + "' failed: Timeout")) << tag;
    }
}

// One promotion picture stalls: the two others are saved while it is still held, and once it is
// let go the list is complete.
TEST_F(VELDO_AdvManagerServer, AStalledPictureHoldsBackNoOtherPicture) {
    // The long second deadline and the server's equally long hold keep the stalled picture waiting
    // until the test releases it, so it can neither time out nor be answered early while the other
    // two are being saved.
    setDeadlines(3'000, 60'000);
    server().setStallHold(60s);
    server().setMode("pics/alpha.png", Mode::Stall);
    manager()->loadVELDO_Adv();
    ASSERT_TRUE(stepUntil([this] {
        return writableExists(saved(List::promotion, "com.maker.beta.jpg")) &&
               writableExists(saved(List::promotion, "com.maker.gamma.png"));
    }));
    EXPECT_FALSE(writableExists(saved(List::promotion, "com.maker.alpha.png")));
    // The flag covers the pictures as well as the list: it stays set until the last picture has
    // ended, though the list itself and two pictures are already in.
    EXPECT_TRUE(manager()->getIsLoadingAdvData());

    server().releaseStalls();
    settle();
    EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.alpha.png")), 5);
    EXPECT_TRUE(manager()->checkAdvImagesAndSetUDEF());
}

// Five pictures of one list that all stall: three are asked for at once, the others only once the
// first are answered; every picture is saved in the end.
TEST_F(VELDO_AdvManagerServer, APictureWorkerDownloadsABoundedNumberAtOnce) {
    // Has to be greater than kParallelPictureDownloads, or all the pictures could be requested at
    // once and the limit would not show.
    constexpr int kCount = 5;
    std::string items;
    for (int i = 1; i <= kCount; ++i) {
        const std::string n = std::to_string(i);
        items += "<advItem><id>" + n + "</id><name>com.maker.p" + n + "</name><img>@BASE@pics/p" + n +
                 ".png</img><link_Android>market://details?id=com.maker.p" + n +
                 "</link_Android><link_iOS>ios</link_iOS><link_Amazon>amz</link_Amazon>"
                 "<displayTime>30</displayTime></advItem>";
        // The widths run from 3 to 7, a different one for each picture, so the last check also
        // shows that no bytes ended up under another picture's name.
        server().setPicture("pics/p" + n + ".png", 2 + i);
        server().setMode("pics/p" + n + ".png", Mode::Stall);
    }
    server().setFixture("getAdv_xml.php", "<?xml version=\"1.0\"?><listAdvRoot><check>@CHECK@</check><arrayAdv>" +
                                              items + "</arrayAdv></listAdvRoot>");
    setDeadlines(3'000, 60'000);
    server().setStallHold(60s);
    auto pictureRequests = [this] {
        const auto gets = server().paths("GET");
        return static_cast<std::size_t>(std::count_if(gets.begin(), gets.end(), [](const std::string& path) {
            // rfind with position 0 can match only at the start of the path, so this is a plain
            // test for a prefix. Repeated requests for one picture are counted each time.
            return path.rfind("/pics/p", 0) == 0;
        }));
    };
    manager()->loadVELDO_Adv();
    // Waits for "at least" the limit, so that a worker going beyond it ends the wait as well and
    // is then caught by the exact comparison below instead of running into a timeout.
    ASSERT_TRUE(stepUntil([&] { return pictureRequests() >= VELDO_AdvManager::kParallelPictureDownloads; }));
    std::this_thread::sleep_for(300ms); // room for one more, which must not come
    EXPECT_EQ(pictureRequests(), VELDO_AdvManager::kParallelPictureDownloads);

    // The modes must change before the held replies are let go. The other two pictures are
    // requested as soon as places come free, and would otherwise stall in their turn.
    for (int i = 1; i <= kCount; ++i) server().setMode("pics/p" + std::to_string(i) + ".png", Mode::Ok);
    server().releaseStalls();
    settle();
    // Five requests for five pictures: each was asked for once, and being held back caused no
    // repeat.
    EXPECT_EQ(pictureRequests(), static_cast<std::size_t>(kCount));
    for (int i = 1; i <= kCount; ++i) {
        EXPECT_EQ(savedWidth(saved(List::promotion, "com.maker.p" + std::to_string(i) + ".png")), 2 + i) << i;
    }
    EXPECT_TRUE(manager()->checkAdvImagesAndSetUDEF());
}

} // namespace
