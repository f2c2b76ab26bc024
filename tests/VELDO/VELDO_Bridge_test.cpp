/*
 * Checks what VELDO_Bridge does when no platform overrides it, then how it acts on files, the
 * window and analytics. The first tests use bare bridges and compare answers, opened links and
 * callbacks. The file tests point the shared FileUtils at a temporary directory and put it back
 * afterwards. The orientation and tracking tests run inside a host whose bridge records the
 * platform calls in order; tracking reads switches and stored ids, so each row writes its inputs
 * before it calls the bridge and then compares the records.
 */
#include "VELDO_Bridge.h"

#include "VELDO_AdvManager.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_UserDefault.h"

#include "DesktopBridge.h"
#include "Director.h"
#include "FileUtils.h"
#include "GLView.h"
#include "HostFixture.h"
#include "HttpResponse.h"
#include "LayerColor.h"
#include "LogCapture.h"
#include "Scene.h"
#include "NotificationCenter.h"
#include "RemoteContentTest.h"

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
    // A std::string cannot be built from a null pointer, so a null link is kept as a visible text.
    void openURL(const char* url) override { urls.emplace_back(url ? url : "<null>"); }
    std::vector<std::string> urls;
};

// One service and its expected answer. The call returns text, so that answers of different types
// fit into one table.
struct DefaultRow {
    const char* service;
    std::function<std::string(VELDO_Bridge&)> call;
    std::string expected;
};

std::string text(bool b) { return b ? "true" : "false"; }
std::string text(int i) { return std::to_string(i); }
// Pointers need this overload: without it a const char* would convert to bool rather than to
// std::string and read as true. The quotes keep an empty text apart from a null pointer.
std::string text(const char* s) { return s ? std::string("\"") + s + "\"" : "<null>"; }
std::string text(const std::string& s) { return "\"" + s + "\""; }

TEST(VELDO_Bridge, ServicesAnswerTheirHarmlessDefaults) {
    // The duration is compared with zero inside its row, because a float fits the bool and int
    // overloads of text() equally well and the call would not compile.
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
    // A new object starts with one reference and reset() adds another. The release below takes the
    // count from 2 to 1, so the bridge goes away with the RefPtr.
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
    // The comparison covers order and number. Of the two Facebook links the first, for the app,
    // must be absent: the default passes on just the second, the web page.
    EXPECT_EQ(bridge.urls, (std::vector<std::string>{"market://details?id=x", "https://example.org/page"}));
}

// Target for selectors and notifications. It counts the calls and keeps the last sender for
// comparison.
struct Receiver : engine::Ref {
    void onEvent(engine::Ref* sender) {
        ++calls;
        lastSender = sender;
    }
    int calls = 0;
    // Starts at an address that no sender has, so a call with a null sender differs from no call.
    // The pointer is compared, not followed.
    engine::Ref* lastSender = reinterpret_cast<engine::Ref*>(1);
};

TEST(VELDO_Bridge, SelectorsAreSetAndClearedByTheirSetters) {
    VELDO_Bridge bridge;
    Receiver receiver;
    // A new bridge has no selector, so the platform side can ask isSet() before anything was
    // registered.
    EXPECT_FALSE(bridge.getOrientationChangedSelector().isSet());

    bridge.setSelectorOnOrientationChanged(&receiver, selectorOf(&Receiver::onEvent));
    bridge.setSelectorVideoInterrupted(&receiver, selectorOf(&Receiver::onEvent));
    bridge.getOrientationChangedSelector().call(nullptr);
    EXPECT_EQ(receiver.calls, 1);
    // The null given to call() must arrive as the sender and replace the start value.
    EXPECT_EQ(receiver.lastSender, nullptr);

    // A null target or a null function clears; an unset selector calls nothing.
    bridge.setSelectorOnOrientationChanged(nullptr, selectorOf(&Receiver::onEvent));
    // The target is present and the function is missing, the reverse of the line above: one
    // missing half is enough to clear.
    bridge.setSelectorVideoInterrupted(&receiver, nullptr);
    bridge.getOrientationChangedSelector().call(nullptr);
    bridge.getVideoInterruptedSelector().call(nullptr);
    // Still the one call from before: neither cleared selector reached the receiver, and calling
    // them did no harm.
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
    // The payload travels as the sender, so the observer gets the very object that was posted and
    // not a copy.
    bridge.postNotificationDispatchAsync("NOTIFY_ResponseMessage", &payload);
    bridge.postNotificationDispatchAsync("NOTIFY_Facebook", nullptr); // nobody listens: nothing happens
    // No frame runs between the post and this check, so a delivery put off to the next frame would
    // fail here.
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.lastSender, &payload);
    // The receiver is a local object and the center is shared. Without this the center would keep
    // a pointer to it after the test returns.
    center.removeAllObservers(&receiver);
}

TEST(VELDO_Bridge, FacebookFriendsAreCopiedSoTheCallerKeepsItsMap) {
    VELDO_Bridge bridge;
    // With no friends set the getter gives an empty map and not null, so callers can go through it
    // without a check.
    ASSERT_NE(bridge.getFacebookFriends(), nullptr);
    EXPECT_TRUE(bridge.getFacebookFriends()->empty());
    {
        VELDO_FriendsMap mine{{"id1", "Ada"}, {"id2", "Bo"}};
        // The map is passed by pointer, yet the bridge must take the contents now: the block ends
        // soon and the map with it.
        bridge.setFacebookFriends(&mine);
        mine["id3"] = "Cy"; // a later change of the caller's map is not seen
    } // and its end leaves nothing dangling
    EXPECT_EQ(*bridge.getFacebookFriends(), (VELDO_FriendsMap{{"id1", "Ada"}, {"id2", "Bo"}}));
    // The argument is the bridge's own map. A setter that emptied its map before copying would
    // lose both friends here.
    bridge.setFacebookFriends(bridge.getFacebookFriends()); // self-assignment keeps the friends
    EXPECT_EQ(bridge.getFacebookFriends()->size(), 2u);
    // Null means no friends. It empties the map, and the getter still has a map to return.
    bridge.setFacebookFriends(nullptr);
    EXPECT_TRUE(bridge.getFacebookFriends()->empty());
}

TEST(VELDO_Bridge, InstalledBridgeIsTheSharedOneUntilReplaced) {
    auto* mine = new UrlRecordingBridge();
    VELDO_Bridge::installBridge(mine);
    mine->release(); // the installation holds it now
    EXPECT_EQ(VELDO_Bridge::sharedBridge(), mine);
    // Goes through the shared bridge to the override in mine, which proves that the base
    // openStore() calls the installed object's openURL().
    VELDO_Bridge::sharedBridge()->openStore("link");
    EXPECT_EQ(mine->urls.size(), 1u);

    // The installation held the one reference left, so mine may be gone after this line and is not
    // used again.
    VELDO_Bridge::installBridge(nullptr);
    VELDO_Bridge* fallback = VELDO_Bridge::sharedBridge();
    ASSERT_NE(fallback, nullptr);
    // Asked a second time, because the fallback must be made once and kept, not built for each
    // request.
    EXPECT_EQ(fallback, VELDO_Bridge::sharedBridge());
    EXPECT_EQ(fallback->getConnectionStatus(), 0);
    EXPECT_FALSE(fallback->getAmplitudeIdRequestPending());
}

// File checks against a temporary writable directory and search path.
class VELDO_BridgeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bridge-files-XXXXXX").string();
        // mkdtemp() writes the chosen name over the X characters, so it needs the string's own
        // buffer, and pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir / "writable");
        fs::create_directories(m_dir / "bundle" / "folder");
        auto& files = engine::FileUtils::getInstance();
        // FileUtils is shared by the whole process. Both settings are saved before they change, so
        // that TearDown() can give them back.
        m_oldWritable = files.getWritablePath();
        m_oldSearch = files.getSearchPaths();
        files.setWritablePath((m_dir / "writable").string());
        // Replaces the whole list, so a packaged file of the same name elsewhere cannot answer for
        // the test's bundle.
        files.setSearchPaths({(m_dir / "bundle").string() + "/"});
    }
    void TearDown() override {
        auto& files = engine::FileUtils::getInstance();
        // The old paths return before the directory is deleted, so FileUtils is not left pointing
        // at a place that is gone.
        files.setWritablePath(m_oldWritable);
        files.setSearchPaths(m_oldSearch);
        std::error_code ec;
        // The form with an error code does not throw, so a failed clean-up does not turn a passed
        // test into a failed one.
        fs::remove_all(m_dir, ec);
    }
    // The temporary stream closes at the end of the statement, so the content is on disk before a
    // check opens the file.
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
    // Null names stay out of the table, because its failure messages stream the name and a null
    // char pointer must not be streamed.
    EXPECT_FALSE(bridge.existFile(nullptr));
    EXPECT_FALSE(bridge.existBundleFile(nullptr));
}

// The orientation change, on the host as on a device: a 1280 x 720 window with a scene running.
class VELDO_BridgeOrientation : public test::HostFixture {
protected:
    static engine::GLView& view() { return *engine::Director::getInstance()->getOpenGLView(); }
    // The white covers the change put on the scene, in order of arrival.
    static std::vector<engine::Node*> covers(engine::Scene* scene) {
        std::vector<engine::Node*> found;
        for (engine::Node* child : scene->getChildren()) {
            // Type and z order are asked together, so a colour layer that stands at another order
            // does not count as a cover.
            if (dynamic_cast<engine::LayerColor*>(child) && child->getLocalZOrder() == 200) found.push_back(child);
        }
        return found;
    }
};

TEST_F(VELDO_BridgeOrientation, SwapsFrameAndDesignSizeUnderAWhiteCoverForOneSecond) {
    engine::Scene* scene = runEmptyScene();
    VELDO_Bridge::sharedBridge()->changeDeviceOrientation();

    // The sizes change within the call itself, as no frame has run yet. The cover hides the turn
    // that has already happened.
    EXPECT_EQ(view().getFrameSize(), engine::Size(720.f, 1280.f));
    ASSERT_TRUE(view().hasDesignResolution());
    EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(720.f, 1280.f));

    const auto placed = covers(scene);
    ASSERT_EQ(placed.size(), 1u);
    engine::Node* cover = placed.front();
    // The window goes from 1280 x 720 to 720 x 1280. A square with a side of 1280 covers both
    // shapes, so it need not be resized.
    EXPECT_EQ(cover->getContentSize(), engine::Size(1280.f, 1280.f)); // a square of the longer side
    EXPECT_EQ(cover->getColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(cover->getOpacity(), 255);

    // Halfway through the second the cover must still be there; the next half completes it.
    advance(0.5f);
    EXPECT_EQ(covers(scene).size(), 1u);
    advance(0.5f);
    EXPECT_TRUE(covers(scene).empty());
    EXPECT_EQ(view().getFrameSize(), engine::Size(720.f, 1280.f)); // the new shape stays
    // The call went through sharedBridge() and shows up in the host's records, so the shared
    // bridge is the host's recording one.
    EXPECT_EQ(host().bridge().getCalls(), (std::vector<std::string>{"changeDeviceOrientation"}));
}

TEST_F(VELDO_BridgeOrientation, TwoChangesTurnBackAndEachCoverLeavesOneSecondAfterItsCall) {
    engine::Scene* scene = runEmptyScene();
    VELDO_Bridge::sharedBridge()->changeDeviceOrientation();
    advance(0.5f);
    // Made at 0.5 s. The first cover lasts from 0 to 1.0 s and the second from 0.5 to 1.5 s, so
    // both are present now and they leave one after the other.
    VELDO_Bridge::sharedBridge()->changeDeviceOrientation();

    // Swapping twice gives the first shape again: 1280 x 720, 720 x 1280, 1280 x 720. The change
    // works on the current size, not on a fixed portrait size.
    EXPECT_EQ(view().getFrameSize(), engine::Size(1280.f, 720.f));
    EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(1280.f, 720.f));
    EXPECT_EQ(covers(scene).size(), 2u);
    advance(0.5f);
    EXPECT_EQ(covers(scene).size(), 1u); // the first one's second is over
    advance(0.5f);
    EXPECT_TRUE(covers(scene).empty());
}

TEST_F(VELDO_BridgeOrientation, WithoutARunningSceneTheViewStillTurns) {
    test::LogCapture log;
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    // A bare bridge and not the host's: the default itself finds the view through the Director,
    // without a scene to put a cover on.
    VELDO_Bridge bridge;
    bridge.changeDeviceOrientation();
    EXPECT_EQ(view().getFrameSize(), engine::Size(720.f, 1280.f));
    EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(720.f, 1280.f));
    // Having no scene is a normal case here, so the missing cover must not be reported.
    EXPECT_EQ(log.warnings(), 0);
}

// ---- Analytics bootstrap ----

namespace keys = VELDO_SettingsKeys;

// Plays configuration and id replies into the handlers directly, without a network. The manager
// holds the switches and the bridge acts on them.
class VELDO_BridgeTracking : public test::RemoteContentTest {
protected:
    // The second service's switch is only ever set by the configuration's sampling.
    void setFirebaseSwitch(bool on) {
        // -1 equals neither of the volumes sent below, so the configuration brings a volume that
        // differs from the stored one.
        settings().setIntegerForKey(keys::TRACK_VOLUME_FIREBASE, -1);
        // Fixes the draw used for sampling. A draw of 0 is let in by volume 100 and kept out by
        // volume 0, so chance plays no part.
        scriptDraws({0});
        engine::HttpRequest request;
        request.tag = "getConfig";
        engine::HttpResponse response(request);
        response.setResponseData(std::string("<listConfigRoot><configTrackVolumeFirebase>") + (on ? "100" : "0") +
                                 "</configTrackVolumeFirebase></listConfigRoot>");
        manager()->onHttpRequestConfigCompleted(nullptr, &response);
        ASSERT_EQ(manager()->getConfigTrackFirebaseEnabled(), on);
        // Calls recorded while the configuration was handled are dropped, so a row sees just those
        // of initTracking().
        bridge().clearRecords();
    }

    void idReply(const std::string& body, bool succeeded = true) {
        engine::HttpRequest request;
        request.tag = "getAmplitudeId";
        engine::HttpResponse response(request);
        response.setResponseData(body);
        // The body is set before the reply is marked as failed. A failed reply can thus carry a
        // well-formed id, and the handler has to go by the status.
        if (!succeeded) response.fail(engine::HttpFailure::Connect, "refused");
        bridge().onAmplitudeUserIdSet(nullptr, &response);
    }
};

TEST_F(VELDO_BridgeTracking, InitTrackingStartsWhatTheSwitchesAndAudienceFiltersAllow) {
    // The defaults describe a start with nothing in its way, so a row names just what differs.
    // Named fields must follow the order of declaration.
    struct Row {
        const char* what;
        int sdk = 30;
        bool firebase = true;
        bool amplitude = true;
        bool onlyPaid = false;
        bool onlyCampaign = false;
        const char* campaign = "";
        bool customIds = false;
        const char* userId = "";
        bool pending = false;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> all = {"initTrackingFirebase", "initTrackingAmplitude", "sendPendingAttributionData"};
    const std::vector<std::string> firebaseOnly = {"initTrackingFirebase"};
    // The size has to match the assignments below: a further index would write past the end, and
    // an unused slot would run without a description.
    std::vector<Row> rows(11);
    rows[0] = {.what = "everything on", .calls = all};
    // Level 22 holds back the first service and the attribution data, while Firebase still starts.
    rows[1] = {.what = "platform level 22", .sdk = 22, .calls = firebaseOnly};
    rows[2] = {.what = "second service off", .firebase = false,
               .calls = {"initTrackingAmplitude", "sendPendingAttributionData"}};
    // A stored -1 counts as no campaign, just like the empty text in the next row.
    rows[3] = {.what = "campaign only, none", .onlyCampaign = true, .campaign = "-1", .calls = firebaseOnly};
    rows[4] = {.what = "campaign only, empty", .onlyCampaign = true, .campaign = "", .calls = firebaseOnly};
    // With both filters set, the missing campaign no longer holds the service back. The same -1
    // with the campaign filter alone does, as in row 3.
    rows[5] = {.what = "campaign only, paid too", .onlyPaid = true, .onlyCampaign = true, .campaign = "-1", .calls = all};
    rows[6] = {.what = "campaign only, has one", .onlyCampaign = true, .campaign = "fb_42", .calls = all};
    rows[7] = {.what = "first service off", .amplitude = false, .calls = firebaseOnly};
    // A stored id lets the service start at once, but the attribution data is not sent. It is sent
    // when the id first arrives, as the reply test shows.
    rows[8] = {.what = "custom id stored", .customIds = true, .userId = "user-7",
               .calls = {"initTrackingFirebase", "initTrackingAmplitude"}};
    // No id is stored and none can be fetched without a connection, so the first service waits and
    // the request is not marked as pending.
    rows[9] = {.what = "custom id wanted, offline", .customIds = true, .calls = firebaseOnly};
    // A request already under way is not doubled, and its mark stays set until the reply handler
    // clears it.
    rows[10] = {.what = "custom id already asked", .customIds = true, .pending = true, .calls = firebaseOnly};

    VELDO_UserDefault* secure = VELDO_UserDefault::sharedUserDefault();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Comes first because it handles a whole configuration reply and then clears the records;
        // the row's own inputs are written after it.
        setFirebaseSwitch(row.firebase);
        manager()->setConfigTrackAmplitudeEnabled(row.amplitude);
        bridge().setAndroidVersion(row.sdk);
        // Defaults are written too. The rows share settings, stored ids and bridge, so a value
        // left from one row would decide the next.
        settings().setBoolForKey(keys::TRACK_ONLY_PAID, row.onlyPaid);
        settings().setBoolForKey(keys::TRACK_ONLY_CAMPAIGN, row.onlyCampaign);
        settings().setBoolForKey(keys::ENABLE_CUSTOM_AMPLITUDE_ID, row.customIds);
        secure->setEncryptedStringForKey(keys::CAMPAIGN_ID, row.campaign);
        secure->setEncryptedStringForKey(keys::USER_ID_AMPLITUDE, row.userId);
        bridge().setAmplitudeIdRequestPending(row.pending);
        bridge().initTracking();
        // Order counts: Firebase comes first, then the first service, then the attribution data.
        EXPECT_EQ(bridge().getCalls(), row.calls);
        EXPECT_EQ(bridge().getAmplitudeIdRequestPending(), row.pending);
    }
}

TEST_F(VELDO_BridgeTracking, AnalyticsIdReplyStoresTheIdOrSwitchesTheServiceOff) {
    struct Row {
        const char* what;
        std::string body;
        bool succeeded;
        std::string userId;
        bool amplitude;
        std::vector<std::string> calls;
    };
    // Three kinds of outcome. A failed request, broken XML and error 999 store nothing and leave
    // the service on. Error 5 switches it off, although an id came along. Error 0 with an id
    // stores it and starts the service.
    const std::vector<Row> rows = {
        {"failed", "<subscription><error>0</error><user_id>u1</user_id></subscription>", false, "", true, {}},
        {"not xml", "<subscription><error>0</err", true, "", true, {}},
        {"soft error", "<subscription><error>999</error></subscription>", true, "", true, {}},
        {"error", "<subscription><error>5</error><user_id>u1</user_id></subscription>", true, "", false, {}},
        {"issued", "<subscription><error>0</error><user_id>u-42</user_id></subscription>", true, "u-42", true,
         {"initTrackingAmplitude", "sendPendingAttributionData"}},
    };
    VELDO_UserDefault* secure = VELDO_UserDefault::sharedUserDefault();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both copies of the switch are turned on again in each row, because the row with error 5
        // leaves them off and the next one expects them on.
        manager()->setConfigTrackAmplitudeEnabled(true);
        settings().setBoolForKey(keys::TRACK_VOLUME_AMPLITUDE_ENABLED, true);
        secure->setEncryptedStringForKey(keys::USER_ID_AMPLITUDE, "");
        bridge().clearRecords();
        // Set in each row, so that the false below shows the handler clearing it whatever the
        // reply was.
        bridge().setAmplitudeIdRequestPending(true);
        test::LogCapture log;
        idReply(row.body, row.succeeded);
        EXPECT_FALSE(bridge().getAmplitudeIdRequestPending());
        EXPECT_EQ(secure->getEncryptedStringForKey(keys::USER_ID_AMPLITUDE), row.userId);
        EXPECT_EQ(manager()->getConfigTrackAmplitudeEnabled(), row.amplitude);
        // A missing key would read as true here, so the row with error 5 passes just when false
        // was really written.
        EXPECT_EQ(settings().getBoolForKey(keys::TRACK_VOLUME_AMPLITUDE_ENABLED, true), row.amplitude);
        EXPECT_EQ(bridge().getCalls(), row.calls);
    }
    // No reply at all.
    bridge().setAmplitudeIdRequestPending(true);
    // A missing reply must end the request as well. A mark left standing would hold the first
    // service back at the next start, as in row 10 above.
    bridge().onAmplitudeUserIdSet(nullptr, nullptr);
    EXPECT_FALSE(bridge().getAmplitudeIdRequestPending());
}

} // namespace
