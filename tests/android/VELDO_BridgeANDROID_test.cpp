#include "AndroidBridgeTest.h"

#include "JniHelpers.h"
#include "VELDO_AdvManager.h"

#include "Image.h"
#include "Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The text() overloads bring results of different types to one string form, so that a single table
// can hold all services.
std::string text(bool b) { return b ? "true" : "false"; }
std::string text(int i) { return std::to_string(i); }
// Prints six decimals, so 1.5f becomes "1.500000"; expected values are therefore built with text()
// too, not typed by hand.
std::string text(float f) { return std::to_string(f); }
// Without this overload a const char* would pick the bool one, since a pointer converts to bool
// before it converts to std::string, and each text result would read "true". Null gets its own
// marker because a std::string cannot be built from it.
std::string text(const char* s) { return s ? std::string(s) : "<null>"; }
std::string text(const std::string& s) { return s; }

const std::string kUserKind = "\"" PIMBORA_ANALYTICS_USER_KIND "\"";

// One service call with the Java answers it needs, the complete list of Java calls it must make,
// in order, and its result as text. Services that return nothing use an empty result.
struct ServiceRow {
    const char* service;
    std::vector<std::pair<const char*, const char*>> scripts; // Java method → scripted result
    std::function<std::string(VELDO_BridgeANDROID&)> call;
    std::vector<std::string> expectedCalls;
    std::string expectedResult;
};

class VELDO_BridgeANDROIDTest : public AndroidBridgeTest {};

TEST_F(VELDO_BridgeANDROIDTest, EveryServiceReachesItsJavaMethodWithItsArguments) {
    // The temporary stream is closed at the end of this statement, so the file exists before its
    // path is looked up.
    std::ofstream(directory() + "/theme.mp3") << "x";
    // getAudioDuration() is given the bare file name but must hand Java this resolved path.
    const std::string audioPath = engine::FileUtils::getInstance().fullPathForFilename("theme.mp3");
    // Static storage lets the lambdas use the array without capturing it. The 0xff byte is
    // negative as a Java byte, and the log must still show it as ff.
    static unsigned char pixels[] = {1, 2, 0xff};
    using B = VELDO_BridgeANDROID;
    // Several rows pin down what does not reach Java. printPaintImage() passes on the size 7 by 8
    // but not the four nines, startVideoPlayer() drops all its arguments, and getPaperToy(3) turns
    // its number into "PaperToys_3.pdf". The rows at the end expect an empty call list, because
    // those services answer by themselves. Java method names often differ from the service names,
    // so a renamed method on either side needs its row changed.
    const std::vector<ServiceRow> rows = {
        // Store, web, review.
        {"openURL", {}, [](B& b) { b.openURL("https://x/\xF0\x9F\x98\x80"); return ""; }, {"openURL(\"https://x/\xF0\x9F\x98\x80\")"}, ""},
        {"openStore", {}, [](B& b) { b.openStore("market://a"); return ""; }, {"openStore(\"market://a\")"}, ""},
        {"openSettings", {}, [](B& b) { b.openSettings(); return ""; }, {"openSettings()"}, ""},
        {"requestReview", {}, [](B& b) { return text(b.requestReview()); }, {"startReviewManager()"}, "true"},
        {"openReviewsPage", {}, [](B& b) { b.openReviewsPage(); return ""; }, {"openReviewsPage()"}, ""},
        {"openFacebookUrlScheme", {}, [](B& b) { b.openFacebookUrlScheme("fb://p", "https://w"); return ""; },
         {"openFacebookUrlScheme(\"fb://p\", \"https://w\")"}, ""},
        // Pictures and files.
        {"takeScreenshot", {}, [](B& b) { b.takeScreenshot(pixels, 3, 4, 5); return ""; },
         {"takeScreenshot(bytes[01 02 ff], 4, 5)"}, ""},
        {"printPaintImage", {}, [](B& b) { b.printPaintImage(pixels, 3, 7, 8, 9, 9, 9, 9); return ""; },
         {"startPrintPaintImage(bytes[01 02 ff], 3, 7, 8)"}, ""},
        {"getPaperToy", {}, [](B& b) { b.getPaperToy(3); return ""; }, {"startPdfViewer(\"PaperToys_3.pdf\")"}, ""},
        {"isPhotoLibraryPermissionStatusDetermined", {{"isPhotoLibraryPermissionStatusDetermined", "true"}},
         [](B& b) { return text(b.isPhotoLibraryPermissionStatusDetermined(true)); },
         {"isPhotoLibraryPermissionStatusDetermined(true)"}, "true"},
        {"hasPhotoLibraryPermission", {{"hasPhotoLibraryPermission", "true"}},
         [](B& b) { return text(b.hasPhotoLibraryPermission()); }, {"hasPhotoLibraryPermission()"}, "true"},
        {"getAudioDuration", {{"startAudioDuration", "1.5"}}, [](B& b) { return text(b.getAudioDuration("theme.mp3")); },
         {"startAudioDuration(\"" + audioPath + "\")"}, text(1.5f)},
        // Device and app.
        {"getConnectionStatus", {{"startGetConnectionStatus", "1"}}, [](B& b) { return text(b.getConnectionStatus()); },
         {"startGetConnectionStatus()"}, "1"},
        {"getAndroidVersion", {{"startGetAndroidVersion", "33"}}, [](B& b) { return text(b.getAndroidVersion()); },
         {"startGetAndroidVersion()"}, "33"},
        {"getAppVersion", {{"startGetAppVersion", "2.5"}}, [](B& b) { return text(b.getAppVersion()); },
         {"startGetAppVersion()"}, "2.5"},
        {"getBundleIdentifier", {{"startGetBundleID", "com.x.y"}}, [](B& b) { return text(b.getBundleIdentifier()); },
         {"startGetBundleID()"}, "com.x.y"},
        {"getAndroidID", {{"startGetAndroidID", "a1b2"}}, [](B& b) { return text(b.getAndroidID()); },
         {"startGetAndroidID()"}, "a1b2"},
        {"getDeviceName", {{"startGetDeviceName", "Tablet"}}, [](B& b) { return text(b.getDeviceName()); },
         {"startGetDeviceName()"}, "Tablet"},
        {"getDeviceModel", {{"startGetDeviceModel", "T-9"}}, [](B& b) { return text(b.getDeviceModel()); },
         {"startGetDeviceModel()"}, "T-9"},
        {"getCountry", {{"startGetCountry", "IT"}}, [](B& b) { return text(b.getCountry()); }, {"startGetCountry()"}, "IT"},
        {"getDebugSound", {{"getDebugSound", "d.mp3"}}, [](B& b) { return text(b.getDebugSound(2)); },
         {"getDebugSound(2)"}, "d.mp3"},
        // Analytics (tracking allowed and both switches on by default).
        {"trackScreen", {}, [](B& b) { b.trackScreen("Pimbora_3"); return ""; }, {"startTrackScreenFirebase(\"Pimbora_3\")"}, ""},
        {"trackEvent", {{"getIsAmplitudeInitialized", "true"}}, [](B& b) { b.trackEvent("c", "a", "l", 4); return ""; },
         {"getIsAmplitudeInitialized()", "startTrackEventAmplitude(\"c\", \"a\", \"l\", " + kUserKind + ", 4)",
          "startTrackEventFirebase(\"c\", \"a\", \"l\", " + kUserKind + ", 4)"},
         ""},
        {"setFirebaseAutoTracking", {}, [](B& b) { b.setFirebaseAutoTracking(true); return ""; },
         {"startSetFirebaseAutoTracking(true)"}, ""},
        {"requestAttributionData", {{"startGetConnectionStatus", "1"}}, [](B& b) { b.requestAttributionData(); return ""; },
         {"startGetConnectionStatus()", "getAttributionData()"}, ""},
        {"getIsAmplitudeInitialized", {{"getIsAmplitudeInitialized", "true"}},
         [](B& b) { return text(b.getIsAmplitudeInitialized()); }, {"getIsAmplitudeInitialized()"}, "true"},
        {"initTrackingAmplitude", {}, [](B& b) { b.initTrackingAmplitude(); return ""; },
         {"startInitTrackingAmplitude(\"" PIMBORA_ANALYTICS_API_KEY "\")"}, ""},
        {"initTrackingFirebase", {}, [](B& b) { b.initTrackingFirebase(); return ""; }, {"startInitTrackingFirebase()"}, ""},
        {"sendPendingAttributionData", {},
         [](B& b) {
             // The service calls Java only when attribution data is stored, so the row has to
             // store some first.
             engine::UserDefault::getInstance().setStringForKey("UDEF_PENDING_ATTRIBUTION_DATA", "campaign");
             b.sendPendingAttributionData();
             return "";
         },
         {"startSendPendingAttributionData()"}, ""},
        // Asset packs, preferences, orientation.
        {"getAssetPackPath", {{"getAbsoluteAssetPath", "/packs/toys"}}, [](B& b) { return text(b.getAssetPackPath("toys")); },
         {"getAbsoluteAssetPath(\"toys\", \"\")"}, "/packs/toys"},
        {"getAppGroupPref", {{"GetAppGroupPref", "v"}}, [](B& b) { return text(b.getAppGroupPref("k", "fb")); },
         {"GetAppGroupPref(\"k\", \"fb\")"}, "v"},
        {"setAppGroupPref", {}, [](B& b) { b.setAppGroupPref("k", "v"); return ""; }, {"SetAppGroupPref(\"k\", \"v\")"}, ""},
        {"changeDeviceOrientation", {}, [](B& b) { b.changeDeviceOrientation(); return ""; }, {"changeDeviceOrientation()"}, ""},
        // Social network.
        {"loginWithFacebook", {}, [](B& b) { return text(b.loginWithFacebook()); }, {"startLoginWithFacebook()"}, "1"},
        {"isValidFacebookSession", {{"isValidFacebookSession", "true"}}, [](B& b) { return text(b.isValidFacebookSession()); },
         {"isValidFacebookSession()"}, "true"},
        {"logoutFromFacebook", {}, [](B& b) { b.logoutFromFacebook(); return ""; }, {"logoutFacebook()"}, ""},
        {"fillUserInfo", {}, [](B& b) { b.fillUserInfo(); return ""; }, {"fillFBUserInfo()"}, ""},
        {"loadFacebookFriends", {}, [](B& b) { return text(b.loadFacebookFriends()); }, {"startLoadFacebookFriends()"}, "1"},
        {"facebookAppExist", {{"facebookAppExist", "true"}}, [](B& b) { return text(b.facebookAppExist()); },
         {"facebookAppExist()"}, "true"},
        {"isTwitterEnable", {{"isTwitterEnabled", "true"}}, [](B& b) { return text(b.isTwitterEnable()); },
         {"isTwitterEnabled()"}, "true"},
        // Video and overlay image.
        {"startVideoPlayer", {},
         [](B& b) { b.startVideoPlayer("v.mp4", "w", {1, 2}, {3, 4}, true, true, false, false, true); return ""; },
         {"startTrailerFullscreen()"}, ""},
        {"stopVideo", {}, [](B& b) { b.stopVideo(); return ""; }, {"stopVideo()"}, ""},
        {"addImageOnMainView", {}, [](B& b) { b.addImageOnMainView("img.png", 3, 1.5f, 2.5f, 10, 20); return ""; },
         {"addImageOnMainView(\"img.png\", 3, 1.5, 2.5, 10.0, 20.0)"}, ""},
        {"removeImageFromMainView", {}, [](B& b) { b.removeImageFromMainView(4); return ""; },
         {"removeImageFromMainView(4)"}, ""},
        // Answered without Java.
        {"isPrintingAvailable", {}, [](B& b) { return text(b.isPrintingAvailable()); }, {}, "false"},
        {"isVideoPlayerAvailable", {}, [](B& b) { return text(b.isVideoPlayerAvailable()); }, {}, "true"},
        {"inviteFacebookFriends", {}, [](B& b) { return text(b.inviteFacebookFriends()); }, {}, "0"},
        {"checkResourcesOnDemand", {}, [](B& b) { return text(b.checkResourcesOnDemand("toys", true)); }, {}, "false"},
    };
    for (const ServiceRow& row : rows) {
        java().reset();
        for (const auto& [method, value] : row.scripts) {
            java().script(method, value);
        }
        EXPECT_EQ(row.call(bridge()), row.expectedResult) << row.service;
        EXPECT_THAT(java().takeCalls(), ElementsAreArray(row.expectedCalls)) << row.service;
        // An exception left pending here would upset the JNI calls of the rows that follow.
        EXPECT_FALSE(env()->ExceptionCheck()) << row.service;
    }
}

// A service with the value it must return when Java is out of reach; the same value has to hold
// for both ways of cutting the link.
struct FallbackRow {
    const char* service;
    std::function<std::string(VELDO_BridgeANDROID&)> call;
    std::string expected;
};

TEST_F(VELDO_BridgeANDROIDTest, ServicesAnswerTheirFallbacksWhenJavaCannotBeReached) {
    using B = VELDO_BridgeANDROID;
    static unsigned char pixels[] = {1};
    // The defaults are fixed in the bridge. Even getAppGroupPref() returns an empty text here and
    // not the "fallback" its caller passed. Numbers fall back to 0 and yes-or-no answers to false.
    const std::vector<FallbackRow> rows = {
        {"getAppVersion", [](B& b) { return text(b.getAppVersion()); }, "1.0"},
        {"getBundleIdentifier", [](B& b) { return text(b.getBundleIdentifier()); }, "com.orvendiapp"},
        {"getAndroidID", [](B& b) { return text(b.getAndroidID()); }, "000000"},
        {"getDeviceName", [](B& b) { return text(b.getDeviceName()); }, "Android device"},
        {"getDeviceModel", [](B& b) { return text(b.getDeviceModel()); }, "Model not found"},
        {"getDebugSound", [](B& b) { return text(b.getDebugSound(1)); }, ""},
        {"getCountry", [](B& b) { return text(b.getCountry()); }, ""},
        {"getAssetPackPath", [](B& b) { return text(b.getAssetPackPath("p")); }, ""},
        {"getAppGroupPref", [](B& b) { return text(b.getAppGroupPref("k", "fallback")); }, ""},
        {"getConnectionStatus", [](B& b) { return text(b.getConnectionStatus()); }, "0"},
        {"getAndroidVersion", [](B& b) { return text(b.getAndroidVersion()); }, "0"},
        {"getAudioDuration", [](B& b) { return text(b.getAudioDuration("a.mp3")); }, text(0.0f)},
        {"requestReview", [](B& b) { return text(b.requestReview()); }, "false"},
        {"isValidFacebookSession", [](B& b) { return text(b.isValidFacebookSession()); }, "false"},
        {"hasPhotoLibraryPermission", [](B& b) { return text(b.hasPhotoLibraryPermission()); }, "false"},
        {"getIsAmplitudeInitialized", [](B& b) { return text(b.getIsAmplitudeInitialized()); }, "false"},
        {"void services", [](B& b) {
             // These calls return nothing, so the row only shows that they come back without a
             // crash and leave no exception pending.
             b.openURL("u");
             b.takeScreenshot(pixels, 1, 1, 1);
             b.trackEvent("c", "a", "l", 1);
             b.addImageOnMainView("i", 1, 0, 0, 1, 1);
             b.changeDeviceOrientation();
             return "";
         }, ""},
    };
    // The first way keeps the VM but makes the app's classes impossible to find; the second takes
    // away the VM itself, so no environment can be had from it.
    const std::pair<const char*, std::function<void()>> unreachable[] = {
        {"no class loader for the app's classes", [] { ASSERT_TRUE(JniHelpers::setClassLoader(env(), nullptr)); }},
        {"no VM", [] { JniHelpers::setJavaVM(nullptr); }},
    };
    // Saved before the loop, because the second mode overwrites the only pointer JniHelpers has to
    // it.
    JavaVM* vm = JniHelpers::getJavaVM();
    for (const auto& [mode, cutOff] : unreachable) {
        cutOff();
        for (const FallbackRow& row : rows) {
            EXPECT_EQ(row.call(bridge()), row.expected) << mode << ": " << row.service;
            EXPECT_FALSE(env()->ExceptionCheck()) << mode << ": " << row.service;
        }
        // Both links are restored whichever one was cut, so the next mode differs from a working
        // bridge in one point only.
        JniHelpers::setJavaVM(vm);
        ASSERT_TRUE(JniHelpers::setClassLoader(env(), java().classLoader()));
        EXPECT_THAT(java().takeCalls(), IsEmpty()) << mode;
    }
    // Reading with a default of -1 tells a missing key from a stored number: a review request that
    // never reached Java must not write the counter at all.
    EXPECT_EQ(settings().getIntegerForKey("ACTIONS_GAME_LEFT_TOTAL", -1), -1) << "a failed review changed the counters";
}

// Separates no answer from an empty one. A null string and a thrown exception both give the
// fallback text, while an empty string is passed on as it is.
TEST_F(VELDO_BridgeANDROIDTest, TextServicesFallBackWhenJavaAnswersNoStringOrThrows) {
    java().script("startGetAppVersion", nullptr);
    java().scriptThrow("startGetDeviceName");
    java().script("startGetBundleID", "");
    EXPECT_STREQ(bridge().getAppVersion(), "1.0");
    EXPECT_STREQ(bridge().getDeviceName(), "Android device");
    EXPECT_STREQ(bridge().getBundleIdentifier(), "") << "an empty answer is an answer";
    EXPECT_FALSE(env()->ExceptionCheck());
}

// The base body (cover, frame and design size swapped) comes first, then the Java side turns the
// activity: seen in the order of what each logs (no view to turn here; the Java method throws).
TEST_F(VELDO_BridgeANDROIDTest, OrientationChangeRunsTheBaseBodyBeforeTheJavaCall) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns.
    engine::setLogSink([&lines](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    // Throwing makes the Java call leave a line in the log, which gives it a position to compare
    // with the base body's line.
    java().scriptThrow("changeDeviceOrientation");
    bridge().changeDeviceOrientation();
    // Removed before the checks, since a failing ASSERT_NE leaves the function at once and would
    // destroy the vector under a sink still in use.
    engine::setLogSink(nullptr);
    EXPECT_THAT(java().takeCalls(), ElementsAre("changeDeviceOrientation()"));
    // Finds the first line containing the text, or end() when there is none.
    auto firstWith = [&lines](const char* text) {
        return std::find_if(lines.begin(), lines.end(), [text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    const auto base = firstWith("orientation change");
    const auto java = firstWith("scripted to throw");
    ASSERT_NE(base, lines.end()) << ::testing::PrintToString(lines);
    // Without this check a missing Java line would count as coming last, and the order test below
    // would pass by accident.
    ASSERT_NE(java, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(base - lines.begin(), java - lines.begin());
}

// One combination of the user's choice, the two service switches and Amplitude's state, with the
// Java calls expected for a screen and for an event.
struct TrackingRow {
    const char* name;
    bool userEnabled;
    bool amplitudeSwitch;
    bool firebaseSwitch;
    bool amplitudeInitialized;
    std::vector<std::string> screenCalls;
    std::vector<std::string> eventCalls;
};

TEST_F(VELDO_BridgeANDROIDTest, AnalyticsReachOnlyTheServicesTheSwitchesAllow) {
    const std::string amplitude = "startTrackEventAmplitude(\"c\", \"a\", \"l\", " + kUserKind + ", 1)";
    const std::string firebase = "startTrackEventFirebase(\"c\", \"a\", \"l\", " + kUserKind + ", 1)";
    const std::string screen = "startTrackScreenFirebase(\"s\")";
    const std::string asked = "getIsAmplitudeInitialized()";
    // Screens go to Firebase alone and need its switch. An event asks whether Amplitude has
    // started as soon as either switch is on, and a yes is enough for the Amplitude call; Firebase
    // gets the event only with its own switch on. With only the second switch on and Amplitude
    // started, one event thus makes three calls. The user's setting overrules all of this, and
    // then Java is not even asked.
    const std::vector<TrackingRow> rows = {
        {"user turned tracking off", false, true, true, true, {}, {}},
        {"both switches off", true, false, false, true, {}, {}},
        {"first service only, not started", true, true, false, false, {}, {asked}},
        {"first service only, started", true, true, false, true, {}, {asked, amplitude}},
        {"second service only", true, false, true, true, {screen}, {asked, amplitude, firebase}},
        {"both, first not started", true, true, true, false, {screen}, {asked, firebase}},
    };
    for (const TrackingRow& row : rows) {
        settings().setBoolForKey("UDEF_USER_ENABLE_TRACK", row.userEnabled);
        // The switches are the remote-content manager's; the stored values say the opposite, unread.
        VELDO_AdvManager::sharedInstance()->setConfigTrackAmplitudeEnabled(row.amplitudeSwitch);
        VELDO_AdvManager::sharedInstance()->setConfigTrackFirebaseEnabled(row.firebaseSwitch);
        // Written after the setters, so these opposite values are what the settings hold when the
        // bridge is called. Code that read them instead of the manager would fail most rows.
        settings().setBoolForKey("UDEF_TRACK_VOLUME_AMPLITUDE_ENABLED", !row.amplitudeSwitch);
        settings().setBoolForKey("UDEF_TRACK_VOLUME_FIREBASE_ENABLED", !row.firebaseSwitch);
        java().script("getIsAmplitudeInitialized", row.amplitudeInitialized ? "true" : "false");
        bridge().trackScreen("s");
        // Taking the calls here also empties the log, so the event check below sees only the
        // event's calls.
        EXPECT_THAT(java().takeCalls(), ElementsAreArray(row.screenCalls)) << row.name;
        bridge().trackEvent("c", "a", "l", 1);
        EXPECT_THAT(java().takeCalls(), ElementsAreArray(row.eventCalls)) << row.name;
    }
    // The manager is a shared instance that outlives this test, and other tests count on both
    // switches being on.
    VELDO_AdvManager::sharedInstance()->setConfigTrackAmplitudeEnabled(true);
    VELDO_AdvManager::sharedInstance()->setConfigTrackFirebaseEnabled(true);
}

TEST_F(VELDO_BridgeANDROIDTest, ReviewRequestResetsTheActionCountersOnlyWhenItRuns) {
    // The starting values 1 and 0 differ from the reset values 8 and 2, so a reset cannot go
    // unnoticed.
    settings().setIntegerForKey("ACTIONS_GAME_LEFT_TOTAL", 1);
    settings().setIntegerForKey("ACTIONS_GAME_LEFT_SESSION", 0);
    // A user who has already voted is not asked again: the request returns false, calls no Java
    // method and leaves the counters alone.
    settings().setBoolForKey("ISVOTED", true);
    EXPECT_FALSE(bridge().requestReview());
    EXPECT_THAT(java().takeCalls(), IsEmpty());
    EXPECT_EQ(settings().getIntegerForKey("ACTIONS_GAME_LEFT_TOTAL"), 1);

    settings().setBoolForKey("ISVOTED", false);
    // Counted relative to this point, so that earlier flushes do not matter; both counters must be
    // saved with one flush.
    const int flushes = settings().getFlushCount();
    EXPECT_TRUE(bridge().requestReview());
    EXPECT_THAT(java().takeCalls(), ElementsAre("startReviewManager()"));
    EXPECT_EQ(settings().getIntegerForKey("ACTIONS_GAME_LEFT_TOTAL"), 8);
    EXPECT_EQ(settings().getIntegerForKey("ACTIONS_GAME_LEFT_SESSION"), 2);
    EXPECT_EQ(settings().getFlushCount(), flushes + 1);
}

TEST_F(VELDO_BridgeANDROIDTest, AttributionCallsWaitForAConnectionAndForPendingData) {
    // A status of 0 stops the request right after the question. Sending pending data with none
    // stored asks nothing, so the log holds a single call.
    java().script("startGetConnectionStatus", "0");
    bridge().requestAttributionData();
    bridge().sendPendingAttributionData(); // nothing pending
    EXPECT_THAT(java().takeCalls(), ElementsAre("startGetConnectionStatus()"));
}

TEST_F(VELDO_BridgeANDROIDTest, PhotoPostsHandThePixelsAndThePostTextToJava) {
    // Two RGBA pixels side by side: 2 x 1 x 4 bytes makes the eight values that Java must receive
    // unchanged.
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    engine::RefPtr<engine::Image> image(new engine::Image());
    // A new Image starts with one reference and the RefPtr adds another; dropping the first leaves
    // the RefPtr as sole owner, so the image is freed with it.
    image->release(); // the RefPtr holds it
    ASSERT_TRUE(image->initWithRawData(rgba, sizeof(rgba), 2, 1));
    EXPECT_EQ(bridge().postPhotoWithFacebook(image.get()), 0);
    EXPECT_EQ(bridge().postPhotoWithTwitter(image.get(), "look"), 0);
    // The expected text comes from the same builder the bridge uses, so this test covers only the
    // handover; the wording is checked separately.
    EXPECT_THAT(java().takeCalls(),
                ElementsAre("startPostPhotoWithFacebook(bytes[01 02 03 04 05 06 07 08], 2, 1)",
                            "startPostPhotoWithTwitter(bytes[01 02 03 04 05 06 07 08], 2, 1, \"" +
                                VELDO_BridgeANDROID::buildTwitterPostText("look") + "\")"));

    // Both failures return -1 and leave no call in the log: a null image, and a loader that cannot
    // find the app's classes.
    EXPECT_EQ(bridge().postPhotoWithFacebook(nullptr), -1);
    ASSERT_TRUE(JniHelpers::setClassLoader(env(), nullptr));
    EXPECT_EQ(bridge().postPhotoWithTwitter(image.get(), "look"), -1);
    ASSERT_TRUE(JniHelpers::setClassLoader(env(), java().classLoader()));
    EXPECT_THAT(java().takeCalls(), IsEmpty());
}

// A plain TEST without the bridge fixture is enough, because the builder is static and needs no
// bridge object.
TEST(VELDO_BridgeANDROIDText, TwitterPostTextCutsLongTextsAtFiftyCharacters) {
    // The builder puts one space between the post and this tail.
    const std::string tail = "#Pimbora by " PIMBORA_MAKER_WEB_ADDRESS " " PIMBORA_MAKER_SOCIAL_HANDLE;
    const std::string fifty(50, 'a');
    std::string emojis; // 51 characters of four bytes each
    // The 51 characters take 204 bytes, and the first 50 of them are the 200 bytes kept in the
    // expected text. Counting bytes instead would cut at byte 50, inside the thirteenth character,
    // and yield broken UTF-8.
    for (int i = 0; i < 51; ++i) emojis += "\xF0\x9F\x98\x80";
    // The limit is inclusive: fifty characters stay whole, while the fifty-first is replaced by
    // three dots that come on top of the fifty.
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } rows[] = {
        {"short", "hello", "hello " + tail},
        {"exactly fifty", fifty, fifty + " " + tail},
        {"fifty-one", fifty + "b", fifty + "... " + tail},
        {"cut between characters, not inside one", emojis, emojis.substr(0, 200) + "... " + tail},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VELDO_BridgeANDROID::buildTwitterPostText(row.input.c_str()), row.expected) << row.name;
    }
    // Null counts as an empty text, and the space before the tail stays.
    EXPECT_EQ(VELDO_BridgeANDROID::buildTwitterPostText(nullptr), " " + tail);
}

} // namespace
