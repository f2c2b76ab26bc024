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
#include <vector>

namespace {

using namespace std::chrono_literals;
using content_server_test::VELDO_AdvManagerServer;
using content_server_test::kPictures;
using content_server_test::kSpreadsheetPath;
using Mode = test::ContentServer::Mode;
namespace keys = VELDO_SettingsKeys;

const std::string kForm = "application/x-www-form-urlencoded";

TEST_F(VELDO_AdvManagerServer, LaunchSendsItsFormsCachesTheListsAndRotatesTheDownloadedPictures) {
    test::LogCapture log;
    launch();

    const std::string withApp = "lang=en&appId=" + VELDO_BuildSettings::appPackageId() + "&platform=android";
    std::vector<std::pair<std::string, std::string>> posts;
    for (const auto& request : server().requests()) {
        if (request.method != "POST") continue;
        posts.emplace_back(request.path, request.body);
        EXPECT_EQ(request.contentType, kForm) << request.path;
    }
    EXPECT_EQ(posts, (std::vector<std::pair<std::string, std::string>>{
                         {"/getConfig_xml.php", withApp},
                         {"/getAdv_xml.php", "lang=en&platform=android"},
                         {"/getBanner_xml.php", withApp},
                         {"/getDataStore_xml.php", withApp},
                     }));

    // The configuration: members, switches, the classic catalogue and the analytics start.
    EXPECT_EQ(manager()->getConfigCode(), 1234);
    EXPECT_EQ(manager()->getConfigValue(), 6);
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
                                            "com.maker.alpha.png", "com.maker.beta.jpg", "com.maker.gamma.png",
                                            "top.png", "app1.png"};
    EXPECT_EQ(writableFiles(), expected);
    const std::filesystem::path parent = std::filesystem::path(writablePath()).parent_path().parent_path();
    EXPECT_FALSE(std::filesystem::exists(parent / "evil.png"));
    EXPECT_TRUE(manager()->checkStoreImagesAndSetUDEF());

    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) widths.push_back(manager()->loadCurrentAdvPicture()->getWidth());
    EXPECT_EQ(widths, (std::vector<int>{5, 6, 7, 5}));
    EXPECT_EQ(settings().getStringForKey(keys::LINK_CURRENT_ADV), "market://details?id=com.maker.alpha");

    // The banner picture, for the window open now (none: landscape).
    manager()->startUpdateBanner();
    settle();
    EXPECT_EQ(savedWidth("com.maker.alpha_banner.png"), 8);
}

TEST_F(VELDO_AdvManagerServer, TheCatalogueSwitchRequestsTheAppCatalogueAndItsSpreadsheet) {
    server().setConfig(true);
    test::LogCapture log;
    launch();

    const auto posts = server().paths("POST");
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "/getDataStore_json.php"), 1);
    EXPECT_EQ(std::count(posts.begin(), posts.end(), "/getDataStore_xml.php"), 0);
    EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 5);
    EXPECT_NE(readWritable("list_store_vyra_en.xml").find("\n   \"checkDate\""), std::string::npos);
    EXPECT_EQ(savedWidth("alpha_round.png"), 12);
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
    struct Row {
        const char* file;
        const char* script;
        const char* key;
        const char* stored;
        const char* served;
        bool replaced;
    };
    const std::string vyraFile = "list_store_vyra_en.xml";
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
        settings().setIntegerForKey(keys::POS_NEXT_ADV, 2);
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, true);
        settings().setBoolForKey(keys::BANNER_CLICKED, true);
        server().setVersion(row.script, row.served);
        server().setConfig(json);
        test::LogCapture log;
        launch();

        EXPECT_EQ(readWritable(row.file) != old, row.replaced);
        EXPECT_EQ(VELDO_AdvManager::getListVersion(row.key), std::stoll(row.replaced ? row.served : row.stored));
        if (std::string(row.script) == "getAdv_xml.php") {
            EXPECT_EQ(settings().getIntegerForKey(keys::POS_NEXT_ADV, -1), row.replaced ? 0 : 2);
        }
        if (std::string(row.script) == "getBanner_xml.php") {
            EXPECT_EQ(settings().getBoolForKey(keys::BANNER_CLICKED, false), !row.replaced);
        }
        expectNoFlagSet();
    }
}

// The list's version unchanged: its pictures are fetched again only while they are not all there.
TEST_F(VELDO_AdvManagerServer, AnUnchangedPromotionListFetchesItsPicturesOnlyWhenNotAllDownloaded) {
    for (const bool downloaded : {false, true}) {
        SCOPED_TRACE(downloaded ? "all downloaded" : "not all downloaded");
        cache(VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", "5");
        settings().setStringForKey(keys::DATACHECK_FILE_ADV, "5");
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, downloaded);
        std::filesystem::remove(writablePath() + "com.maker.alpha.png");
        server().clearRequests();
        test::LogCapture log;
        launch();
        const auto gets = server().paths("GET");
        EXPECT_EQ(std::count(gets.begin(), gets.end(), "/pics/alpha.png"), downloaded ? 0 : 1);
        EXPECT_EQ(savedWidth("com.maker.alpha.png"), downloaded ? 0 : 5);
        expectNoFlagSet();
    }
}

// A served picture whose header claims 16384 x 4096 (a few hundred bytes) is refused before decoding
// and not saved; the other pictures are.
TEST_F(VELDO_AdvManagerServer, ADownloadedPictureAboveThePixelLimitIsRefusedUnsaved) {
    writePicture("seed.png", 2, 2);
    const auto png = engine::FileUtils::getInstance().getDataFromFile(writablePath() + "seed.png");
    const auto bomb = test::pngClaimingSize(png, 16384, 4096);
    server().setFile("pics/alpha.png", std::string(bomb.begin(), bomb.end()));
    test::LogCapture log;
    launch();
    EXPECT_TRUE(log.contains("16384 x 4096 pixels is above the limit"));
    EXPECT_FALSE(writableExists("com.maker.alpha.png"));
    EXPECT_EQ(savedWidth("com.maker.beta.jpg"), 6);
    expectNoFlagSet();
}

// Both catalogues unchanged: their missing pictures are fetched on the next reply only while the
// catalogue is not known complete.
TEST_F(VELDO_AdvManagerServer, AnUnchangedCatalogueFetchesItsMissingPicturesOnlyWhenNotAllDownloaded) {
    struct Row {
        bool vyra;
        const char* file;
        const char* script;
        const char* versionKey;
        const char* downloadedKey;
        const char* picture;
        const char* saved;
        int width;
    };
    const Row rows[] = {
        {false, "list_store_en.xml", "getDataStore_xml.php", keys::DATACHECK_FILE_STORE, keys::STORE_IMAGES_DOWNLOADED,
         "/pics/store/top.png", "top.png", 10},
        {true, "list_store_vyra_en.xml", "getDataStore_json.php", keys::DATACHECK_FILE_STORE_VYRA,
         keys::STORE_VYRA_IMAGES_DOWNLOADED, "/pics/vyra/alpha_round.png", "alpha_round.png", 12},
    };
    for (const Row& row : rows) {
        for (const bool downloaded : {false, true}) {
            SCOPED_TRACE(std::string(row.file) + (downloaded ? " all downloaded" : " not all downloaded"));
            cache(row.file, row.script, "5");
            settings().setStringForKey(row.versionKey, "5");
            settings().setBoolForKey(row.downloadedKey, downloaded);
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
    server().setPicture("pics/other/top.png", 13);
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
    EXPECT_EQ(savedWidth("top.png"), 10);
    EXPECT_TRUE(log.contains("would be saved as top.png"));
    expectNoFlagSet();
}

// A catalogue picture already saved is neither fetched nor replaced.
TEST_F(VELDO_AdvManagerServer, TheAppCatalogueWorkerSkipsPicturesAlreadyOnDisk) {
    server().setConfig(true);
    engine::Image kept;
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 77);
    ASSERT_TRUE(kept.initWithRawData(pixels.data(), pixels.size(), 3, 2));
    ASSERT_TRUE(kept.saveToFile(writablePath() + "alpha_round.png"));
    test::LogCapture log;
    launch();
    const auto gets = server().paths("GET");
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "/pics/vyra/alpha_round.png"), 0);
    EXPECT_EQ(savedWidth("alpha_round.png"), 3);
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
        manager()->setListBanner({});
        manager()->setCurrentBanner(nullptr);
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
        manager()->loadVELDO_Store();
        manager()->loadVELDO_StoreVyra();
        settle();

        EXPECT_EQ(readWritable(VELDO_AdvManager::kAdvListFile), adv);
        EXPECT_EQ(readWritable("list_store_en.xml"), store);
        EXPECT_FALSE(writableExists("list_store_vyra_en.xml"));
        for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE}) {
            EXPECT_EQ(VELDO_AdvManager::getListVersion(key), 5) << key;
        }
        EXPECT_EQ(manager()->getListAdv().size(), 3u);
        EXPECT_EQ(manager()->getListBanner().size(), 1u) << "the cached banners are loaded without a reply";
        EXPECT_TRUE(bridge().getCalls().empty()) << "no configuration, no analytics start";
        EXPECT_EQ(settings().getStringForKey(keys::BANNER_DISABLED), "");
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
        for (const auto& [path, width] : kPictures) server().setMode(path, mode);
        server().setMode(kSpreadsheetPath, mode);
        for (const char* key : {keys::DATACHECK_FILE_ADV, keys::DATACHECK_FILE_BANNER, keys::DATACHECK_FILE_STORE,
                                keys::DATACHECK_FILE_STORE_VYRA}) {
            VELDO_AdvManager::setListVersion(key, 0);
        }
        settings().setBoolForKey(keys::ADV_IMAGES_DOWNLOADED, false);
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
        for (const char* name : {"com.maker.alpha.png", "com.maker.beta.jpg", "com.maker.gamma.png", "top.png",
                                 "app1.png", "alpha_round.png", "com.maker.alpha_banner.png",
                                 VELDO_AdvManager::kSpreadsheetFile}) {
            EXPECT_FALSE(writableExists(name)) << name;
        }
        for (const auto& name : writableFiles()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        // The lists are in, the pictures are not: the checks say so and ask for everything again.
        EXPECT_EQ(manager()->getListAdv().size(), 3u);
        EXPECT_FALSE(manager()->checkAdvImagesAndSetUDEF());
        EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_ADV), 0);
        EXPECT_FALSE(manager()->checkStoreVyraImagesAndSetUDEF());
        EXPECT_EQ(VELDO_AdvManager::getListVersion(keys::DATACHECK_FILE_STORE_VYRA), 0);
        EXPECT_EQ(VELDO_LocalizedStringOnline("app_one"), "app_one");
        server().releaseStalls();
    }
}

TEST_F(VELDO_AdvManagerServer, ALoadWhileOneIsUnderWayRebuildsFromTheCacheAndSendsNothing) {
    cache(VELDO_AdvManager::kAdvListFile, "getAdv_xml.php", "5");
    manager()->setIsLoadingAdvData(true);
    manager()->setIsLoadingStoreData(true);
    manager()->setIsLoadingStoreVyraData(true);
    manager()->loadVELDO_Adv();
    manager()->loadVELDO_Store();
    manager()->loadVELDO_StoreVyra();
    settle();
    EXPECT_EQ(manager()->getListAdv().size(), 3u);
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(manager()->getIsLoadingAdvData());
    manager()->setIsLoadingAdvData(false);
    manager()->setIsLoadingStoreData(false);
    manager()->setIsLoadingStoreVyraData(false);
}

TEST_F(VELDO_AdvManagerServer, TwoBannerWorkersLeaveOneWholePicture) {
    cache(VELDO_AdvManager::kBannerListFile, "getBanner_xml.php", "5");
    manager()->loadBannerList();
    manager()->startUpdateBanner();
    manager()->startUpdateBanner();
    settle();
    EXPECT_EQ(savedWidth("com.maker.alpha_banner.png"), 8);
    for (const auto& name : writableFiles()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(server().paths("GET").size(), 2u);
}

TEST_F(VELDO_AdvManagerServer, AnalyticsIdRequestGoesOnceToAnHttpsOrBuiltInAddressWithItsFieldsEncoded) {
    settings().setBoolForKey(keys::ENABLE_CUSTOM_AMPLITUDE_ID, true);
    // Stored by an older configuration that did not check: not https, so the build's address is used.
    settings().setStringForKey(keys::DOMAIN_SCRIPT, "http://127.0.0.1:1/");
    VELDO_UserDefault::sharedUserDefault()->setEncryptedStringForKey(keys::PREVIOUS_AMPLITUDE_ID, "old&id=1");
    bridge().setCountry("IT&x=y");
    test::LogCapture log;
    bridge().initTracking();
    bridge().initTracking(); // in flight: no second request
    EXPECT_TRUE(bridge().getAmplitudeIdRequestPending());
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

} // namespace
