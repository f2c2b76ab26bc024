#include "VELDO_Bridge.h"

#include "FileUtils.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A platform that implements only openURL, to see which defaults go through it.
class UrlRecordingBridge : public VELDO_Bridge {
public:
    void openURL(const char* url) override { urls.emplace_back(url ? url : "<null>"); }
    std::vector<std::string> urls;
};

struct DefaultRow {
    const char* service;
    std::function<std::string(VELDO_Bridge&)> call;
    std::string expected;
};

std::string text(bool b) { return b ? "true" : "false"; }
std::string text(int i) { return std::to_string(i); }
std::string text(const char* s) { return s ? std::string("\"") + s + "\"" : "<null>"; }
std::string text(const std::string& s) { return "\"" + s + "\""; }

TEST(VELDO_Bridge, ServicesAnswerTheirHarmlessDefaults) {
    const std::vector<DefaultRow> rows = {
        // Numbers: no connection, no platform level, failures as -1.
        {"getConnectionStatus", [](VELDO_Bridge& b) { return text(b.getConnectionStatus()); }, "0"},
        {"getAndroidVersion", [](VELDO_Bridge& b) { return text(b.getAndroidVersion()); }, "-1"},
        {"getVideoPlayerPlaybackStatus", [](VELDO_Bridge& b) { return text(b.getVideoPlayerPlaybackStatus()); }, "-1"},
        {"loginWithFacebook", [](VELDO_Bridge& b) { return text(b.loginWithFacebook()); }, "-1"},
        {"inviteFacebookFriends", [](VELDO_Bridge& b) { return text(b.inviteFacebookFriends()); }, "-1"},
        {"postPhotoWithTwitter", [](VELDO_Bridge& b) { return text(b.postPhotoWithTwitter(nullptr, "hi")); }, "-1"},
        {"getAudioDuration", [](VELDO_Bridge& b) { return text(b.getAudioDuration("a.mp3") == 0.f); }, "true"},
        // Yes/no questions: always no.
        {"requestReview", [](VELDO_Bridge& b) { return text(b.requestReview()); }, "false"},
        {"isVideoPlayerAvailable", [](VELDO_Bridge& b) { return text(b.isVideoPlayerAvailable()); }, "false"},
        {"isValidFacebookSession", [](VELDO_Bridge& b) { return text(b.isValidFacebookSession()); }, "false"},
        {"hasCameraPermission", [](VELDO_Bridge& b) { return text(b.hasCameraPermission()); }, "false"},
        {"checkResourcesOnDemand", [](VELDO_Bridge& b) { return text(b.checkResourcesOnDemand("pack", true)); }, "false"},
        {"ARisSupported", [](VELDO_Bridge& b) { return text(b.ARisSupported()); }, "false"},
        // Texts owned by the bridge.
        {"getAppVersion", [](VELDO_Bridge& b) { return text(b.getAppVersion()); }, "\"1.0\""},
        {"getBundleIdentifier", [](VELDO_Bridge& b) { return text(b.getBundleIdentifier()); }, "\"com.orvendiapp\""},
        {"getAndroidID", [](VELDO_Bridge& b) { return text(b.getAndroidID()); }, "\"000000\""},
        {"getDeviceName", [](VELDO_Bridge& b) { return text(b.getDeviceName()); }, "\"\""},
        {"getDeviceModel", [](VELDO_Bridge& b) { return text(b.getDeviceModel()); }, "\"\""},
        {"getDebugSound", [](VELDO_Bridge& b) { return text(b.getDebugSound(3)); }, "\"\""},
        // Texts by value: empty, and the app-group fallback is not used.
        {"getCountry", [](VELDO_Bridge& b) { return text(b.getCountry()); }, "\"\""},
        {"getAssetPackPath", [](VELDO_Bridge& b) { return text(b.getAssetPackPath("pack")); }, "\"\""},
        {"getAppGroupPref", [](VELDO_Bridge& b) { return text(b.getAppGroupPref("KEY", "fallback")); }, "\"\""},
    };
    engine::RefPtr<VELDO_Bridge> bridge;
    bridge.reset(new VELDO_Bridge());
    bridge->release(); // the RefPtr holds the only reference
    for (const auto& row : rows) {
        EXPECT_EQ(row.call(*bridge), row.expected) << row.service;
    }
}

TEST(VELDO_Bridge, StoreAndSocialLinksOpenThroughOpenURL) {
    UrlRecordingBridge bridge;
    bridge.openStore("market://details?id=x");
    bridge.openFacebookUrlScheme("fb://page/1", "https://example.org/page");
    bridge.openReviewsPage(); // not a link: opens nothing
    EXPECT_EQ(bridge.urls, (std::vector<std::string>{"market://details?id=x", "https://example.org/page"}));
}

struct Receiver : engine::Ref {
    void onEvent(engine::Ref* sender) {
        ++calls;
        lastSender = sender;
    }
    int calls = 0;
    engine::Ref* lastSender = reinterpret_cast<engine::Ref*>(1);
};

TEST(VELDO_Bridge, SelectorsAreSetAndClearedByTheirSetters) {
    VELDO_Bridge bridge;
    Receiver receiver;
    EXPECT_FALSE(bridge.getOrientationChangedSelector().isSet());

    bridge.setSelectorOnOrientationChanged(&receiver, selectorOf(&Receiver::onEvent));
    bridge.setSelectorVideoInterrupted(&receiver, selectorOf(&Receiver::onEvent));
    bridge.getOrientationChangedSelector().call(nullptr);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastSender, nullptr);

    // A null target or a null function clears; an unset selector calls nothing.
    bridge.setSelectorOnOrientationChanged(nullptr, selectorOf(&Receiver::onEvent));
    bridge.setSelectorVideoInterrupted(&receiver, nullptr);
    bridge.getOrientationChangedSelector().call(nullptr);
    bridge.getVideoInterruptedSelector().call(nullptr);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_FALSE(bridge.getVideoTouchedSelector().isSet());
    EXPECT_FALSE(bridge.getImageOnMainViewClickedSelector().isSet());
}

TEST(VELDO_Bridge, PostNotificationDispatchAsyncDeliversBeforeItReturns) {
    auto& center = engine::NotificationCenter::getInstance();
    VELDO_Bridge bridge;
    Receiver receiver;
    Receiver payload;
    center.addObserver(&receiver, &Receiver::onEvent, "NOTIFY_ResponseMessage");
    bridge.postNotificationDispatchAsync("NOTIFY_ResponseMessage", &payload);
    bridge.postNotificationDispatchAsync("NOTIFY_Facebook", nullptr); // nobody listens: nothing happens
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastSender, &payload);
    center.removeAllObservers(&receiver);
}

TEST(VELDO_Bridge, FacebookFriendsAreCopiedSoTheCallerKeepsItsMap) {
    VELDO_Bridge bridge;
    ASSERT_NE(bridge.getFacebookFriends(), nullptr);
    EXPECT_TRUE(bridge.getFacebookFriends()->empty());
    {
        VELDO_FriendsMap mine{{"id1", "Ada"}, {"id2", "Bo"}};
        bridge.setFacebookFriends(&mine);
        mine["id3"] = "Cy"; // a later change of the caller's map is not seen
    } // and its end leaves nothing dangling
    EXPECT_EQ(*bridge.getFacebookFriends(), (VELDO_FriendsMap{{"id1", "Ada"}, {"id2", "Bo"}}));
    bridge.setFacebookFriends(bridge.getFacebookFriends()); // self-assignment keeps the friends
    EXPECT_EQ(bridge.getFacebookFriends()->size(), 2u);
    bridge.setFacebookFriends(nullptr);
    EXPECT_TRUE(bridge.getFacebookFriends()->empty());
}

TEST(VELDO_Bridge, InstalledBridgeIsTheSharedOneUntilReplaced) {
    auto* mine = new UrlRecordingBridge();
    VELDO_Bridge::installBridge(mine);
    mine->release(); // the installation holds it now
    EXPECT_EQ(VELDO_Bridge::sharedBridge(), mine);
    VELDO_Bridge::sharedBridge()->openStore("link");
    EXPECT_EQ(mine->urls.size(), 1u);

    VELDO_Bridge::installBridge(nullptr);
    VELDO_Bridge* fallback = VELDO_Bridge::sharedBridge();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, VELDO_Bridge::sharedBridge());
    EXPECT_EQ(fallback->getConnectionStatus(), 0);
    EXPECT_FALSE(fallback->getAmplitudeIdRequestPending());
}

// File checks against a temporary writable directory and search path.
class VELDO_BridgeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bridge-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir / "writable");
        fs::create_directories(m_dir / "bundle" / "folder");
        auto& files = engine::FileUtils::getInstance();
        m_oldWritable = files.getWritablePath();
        m_oldSearch = files.getSearchPaths();
        files.setWritablePath((m_dir / "writable").string());
        files.setSearchPaths({(m_dir / "bundle").string() + "/"});
    }
    void TearDown() override {
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(m_oldWritable);
        files.setSearchPaths(m_oldSearch);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void write(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

    fs::path m_dir;
    std::string m_oldWritable;
    std::vector<std::string> m_oldSearch;
};

TEST_F(VELDO_BridgeFiles, ChecksFindFilesWhereEachKindLives) {
    write(m_dir / "writable" / "list_adv.xml", "<listAdvRoot/>");
    write(m_dir / "writable" / "empty.png", "");
    write(m_dir / "bundle" / "Localized_en", "\"a\" = \"b\";\n");
    write(m_dir / "bundle" / "empty_asset", "");

    struct Row {
        const char* name;
        bool writable;  // existFile and existCacheFile
        bool bundle;    // existBundleFile
    };
    const Row rows[] = {
        {"list_adv.xml", true, false},  // only in the writable directory
        {"empty.png", true, false},     // the writable checks only open the file: empty counts
        {"Localized_en", false, true},  // only packaged
        {"empty_asset", false, false},  // a packaged but empty file counts as missing
        {"folder", false, false},       // a directory is not a file
        {"missing.txt", false, false},
        {"", false, false},
    };
    VELDO_Bridge bridge;
    for (const Row& row : rows) {
        EXPECT_EQ(bridge.existFile(row.name), row.writable) << "existFile " << row.name;
        EXPECT_EQ(bridge.existCacheFile(row.name), row.writable) << "existCacheFile " << row.name;
        EXPECT_EQ(bridge.existBundleFile(row.name), row.bundle) << "existBundleFile " << row.name;
    }
    EXPECT_FALSE(bridge.existFile(nullptr));
    EXPECT_FALSE(bridge.existBundleFile(nullptr));
}

} // namespace
