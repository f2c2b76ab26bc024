/*
 * Feeds type and kind pairs to the native callbacks of UtilActivity and checks what reaches the
 * game: posts, selector calls, stored user texts, friend pairs and analytics calls back into Java.
 * A callback only queues its post, so the tests call it, run the main thread queue and then read
 * the recorder. The recorder and the Java call log gather entries until cleared or taken, which is
 * why the table tests empty them after every row.
 */
#include "AndroidBridgeTest.h"

#include "JniHelpers.h"
#include "UtilActivityNatives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;

// The escaped quotes belong to the value, because the Java call log prints text arguments in
// quotes.
const std::string kUserKind = "\"" PIMBORA_ANALYTICS_USER_KIND "\"";

class UtilActivityNativesTest : public AndroidBridgeTest {
protected:
    /// A Java String[]; a missing optional is a null element.
    JniLocalRef<jobjectArray> javaStrings(std::initializer_list<std::optional<std::string>> items) {
        JniLocalRef<jclass> stringClass(env(), env()->FindClass("java/lang/String"));
        // Slots start out null, so a missing optional needs no store of its own.
        JniLocalRef<jobjectArray> array(env(), env()->NewObjectArray(static_cast<jsize>(items.size()), stringClass.get(), nullptr));
        jsize i = 0;
        for (const auto& item : items) {
            if (item) {
                // The array holds its own reference to the string, so this local one can go at the
                // end of each round.
                JniLocalRef<jstring> s(env(), JniHelpers::newJavaString(env(), item->c_str()));
                env()->SetObjectArrayElement(array.get(), i, s.get());
            }
            // Counts null items too; otherwise the later texts would slide down one slot and the
            // gap would vanish.
            ++i;
        }
        return array;
    }
    JniLocalRef<jstring> javaString(const char* s) { return JniLocalRef<jstring>(env(), JniHelpers::newJavaString(env(), s)); }
};

// An input pair with the exact posts it must cause; an empty list means that the pair must post
// nothing.
struct ResponseRow {
    int type;
    int kind;
    std::vector<std::string> posts;
};

TEST_F(UtilActivityNativesTest, ResponsesPostTheirCodesOnTheMainThread) {
    // In these rows a Facebook code is 3000 plus the kind's offset from 300, so 304 gives 3004,
    // and type 6 counts from 4000 in the same way, so 602 gives 4002. Kinds 0 to 2 of type 3
    // follow no such sum.
    const std::vector<ResponseRow> rows = {
        {3, 0, {"ResponseMessage:2000"}},
        {3, 1, {"ResponseMessage:2002"}}, // kinds 1 and 2 map crosswise
        {3, 2, {"ResponseMessage:2001"}},
        {3, 300, {"Facebook:3000"}},
        {3, 303, {"Facebook:3003"}},
        {3, 304, {"Facebook:3004"}},
        {6, 600, {"ResponseMessage:4000"}},
        {6, 601, {"ResponseMessage:4001"}},
        {6, 602, {"ResponseMessage:4002"}},
        {6, 603, {"ResponseMessage:4003"}},
        // Pairs that mean nothing, and selectors nobody set.
        {3, 3, {}},
        {6, 604, {}},
        {7, 0, {}},
        {5, 500, {}},
        {8, 701, {}},
        {0, 0, {}},
    };
    for (const ResponseRow& row : rows) {
        Java_com_lunetka_utils_UtilActivity_nativeSetResponse(env(), nullptr, row.type, row.kind);
        // Has to be read before the queue runs, as it is the proof that the callback posted
        // nothing on its own call stack.
        EXPECT_THAT(recorder().posts, IsEmpty()) << "posted before the frame: " << row.type << "/" << row.kind;
        runMainThreadQueue();
        EXPECT_THAT(recorder().posts, ElementsAreArray(row.posts)) << row.type << "/" << row.kind;
        recorder().posts.clear();
    }
    // The rows 5/500 and 8/701 belong to selectors, and with none set they must pass without a
    // call.
    EXPECT_THAT(recorder().selectors, IsEmpty());
}

TEST_F(UtilActivityNativesTest, VideoImageAndOrientationResultsCallTheirSelectorsWithNoSender) {
    bridge().setSelectorVideoInterrupted(&recorder(), selectorOf(&ResponseRecorder::onVideoInterrupted));
    bridge().setSelectorVideoTouched(&recorder(), selectorOf(&ResponseRecorder::onVideoTouched));
    bridge().setSelectorImageOnMainViewClicked(&recorder(), selectorOf(&ResponseRecorder::onImageClicked));
    bridge().setSelectorOnOrientationChanged(&recorder(), selectorOf(&ResponseRecorder::onOrientation));
    // All four results are queued before a single drain, so the expected list also checks that
    // they run in the order they came in. Only the first pair names its type; the bare braces
    // after it take theirs from it.
    for (const auto& [type, kind] : {std::pair{5, 500}, {5, 501}, {8, 700}, {8, 701}}) {
        Java_com_lunetka_utils_UtilActivity_nativeSetResponse(env(), nullptr, type, kind);
    }
    runMainThreadQueue();
    EXPECT_THAT(recorder().selectors, ElementsAre("videoInterrupted", "videoTouched", "imageClicked", "orientation"));
    EXPECT_THAT(recorder().posts, IsEmpty());
}

TEST_F(UtilActivityNativesTest, SocialLogOutEmptiesTheUserAndLogInStoresTheJavaTexts) {
    settings().setStringForKey("FILLUSER_ID", "old");
    settings().setStringForKey("NICKNAME", "nick");
    Java_com_lunetka_utils_UtilActivity_nativeSetResponse(env(), nullptr, 3, 301);
    runMainThreadQueue();
    // This test never stores FILLUSER_NAME, so reading back an empty text instead of "<absent>"
    // shows that logging out writes the key and does not merely remove it.
    for (const char* key : {"FILLUSER_ID", "FILLUSER_NAME", "NICKNAME"}) {
        EXPECT_EQ(settings().getStringForKey(key, "<absent>"), "") << key; // present but empty
    }

    java().script("getFacebookId", "1234");
    // The last code point lies outside the 16-bit range, so Java holds it as two char units. It
    // must arrive as the four UTF-8 bytes F0 9F 98 80; JNI's modified UTF-8 would give six bytes
    // instead.
    java().scriptCodePoints("getFacebookName", "41 6E 6E 1F600");
    const int flushes = settings().getFlushCount();
    Java_com_lunetka_utils_UtilActivity_nativeSetResponse(env(), nullptr, 3, 302);
    runMainThreadQueue();
    EXPECT_EQ(settings().getStringForKey("FILLUSER_ID"), "1234");
    EXPECT_EQ(settings().getStringForKey("FILLUSER_NAME"), "Ann\xF0\x9F\x98\x80");
    // Both texts are saved with one flush, not one each.
    EXPECT_EQ(settings().getFlushCount(), flushes + 1);
    EXPECT_THAT(recorder().posts, ElementsAre("Facebook:3001", "Facebook:3002"));
}

TEST_F(UtilActivityNativesTest, AssetPackResultsReportAndPostWithThePackName) {
    // With Amplitude reported as not started, an event asks once and then goes to Firebase alone,
    // which keeps the expected call lists short.
    java().script("getIsAmplitudeInitialized", "false");
    // Kind 0 posts 5000 with the pack name after a second colon. Kind 1 depends on the text:
    // "low_space" gives 5002, while "timeout" gives 5001 and is passed on to the analytics event.
    // A null text counts as an empty name, hence the bare colon in "OnDemandResources:5000:".
    const struct {
        int type;
        int kind;
        const char* text; // null: a null Java string
        std::vector<std::string> posts;
        std::vector<std::string> javaCalls;
    } rows[] = {
        {7, 0, "toys", {"OnDemandResources:5000:toys"},
         {"getIsAmplitudeInitialized()", "startTrackEventFirebase(\"Ondemand\", \"Request Ok\", \"toys\", " + kUserKind + ", 0)"}},
        {7, 1, "low_space", {"OnDemandResources:5002"},
         {"getIsAmplitudeInitialized()", "startTrackEventFirebase(\"Ondemand\", \"Warning\", \"Low disk space\", " + kUserKind + ", 0)"}},
        {7, 1, "timeout", {"OnDemandResources:5001"},
         {"getIsAmplitudeInitialized()", "startTrackEventFirebase(\"Ondemand\", \"Request Error\", \"timeout\", " + kUserKind + ", 0)"}},
        {7, 0, nullptr, {"OnDemandResources:5000:"},
         {"getIsAmplitudeInitialized()", "startTrackEventFirebase(\"Ondemand\", \"Request Ok\", \"\", " + kUserKind + ", 0)"}},
        {7, 2, "toys", {}, {}},
        {6, 0, "toys", {}, {}},
    };
    for (const auto& row : rows) {
        // A default-constructed reference holds null, which is how the null row reaches the
        // callback.
        auto text = row.text ? javaString(row.text) : JniLocalRef<jstring>();
        Java_com_lunetka_utils_UtilActivity_nativeSetResponseOnDemand(env(), nullptr, row.type, row.kind, text.get());
        runMainThreadQueue();
        const std::string name = std::to_string(row.kind) + "/" + (row.text ? row.text : "null");
        EXPECT_THAT(recorder().posts, ElementsAreArray(row.posts)) << name;
        EXPECT_THAT(java().takeCalls(), ElementsAreArray(row.javaCalls)) << name;
        recorder().posts.clear();
    }
}

TEST_F(UtilActivityNativesTest, FriendsListAddsPairsKeepsKnownNamesAndSurvivesNulls) {
    auto first = javaStrings({"id1", "Ann", "id2", "Bob", "id3"}); // the unpaired last text is ignored
    Java_com_lunetka_utils_UtilActivity_nativeSetResponseRequestFbFriends(env(), nullptr, 3, 305, first.get());
    // The null id is stored as an empty key with "Nobody" as its name. Skipping it would pair
    // "Nobody" with "id4" instead. "id1" is already known, so it stays "Ann".
    auto second = javaStrings({"id1", "Other", std::nullopt, "Nobody", "id4", "Dan"}); // a null keeps pairs aligned
    Java_com_lunetka_utils_UtilActivity_nativeSetResponseRequestFbFriends(env(), nullptr, 3, 305, second.get());
    // A null array adds no friends but still posts 3005, while kind 306 posts nothing, so four
    // calls leave three posts.
    Java_com_lunetka_utils_UtilActivity_nativeSetResponseRequestFbFriends(env(), nullptr, 3, 305, nullptr);
    Java_com_lunetka_utils_UtilActivity_nativeSetResponseRequestFbFriends(env(), nullptr, 3, 306, first.get());
    runMainThreadQueue();
    EXPECT_THAT(*bridge().getFacebookFriends(),
                ElementsAre(Pair("", "Nobody"), Pair("id1", "Ann"), Pair("id2", "Bob"), Pair("id4", "Dan")));
    EXPECT_THAT(recorder().posts, ElementsAre("Facebook:3005", "Facebook:3005", "Facebook:3005"));
}

TEST_F(UtilActivityNativesTest, JavaReachesTheExportedCallbacksByTheirNames) {
    jclass activity = java().standInClass("com/lunetka/utils/UtilActivity");
    ASSERT_NE(activity, nullptr);
    auto pack = javaString("toys");
    auto friends = javaStrings({"id9", "Eve"});
    // Goes through the VM rather than calling the C++ function directly. If the VM cannot link the
    // Java declaration to a native function, the call throws UnsatisfiedLinkError, which the
    // exception check below would report.
    env()->CallStaticVoidMethod(activity, env()->GetStaticMethodID(activity, "nativeSetResponse", "(II)V"), 3, 1);
    env()->CallStaticVoidMethod(activity, env()->GetStaticMethodID(activity, "nativeSetResponseOnDemand", "(IILjava/lang/String;)V"),
                                7, 1, pack.get());
    env()->CallStaticVoidMethod(activity,
                                env()->GetStaticMethodID(activity, "nativeSetResponseRequestFbFriends", "(II[Ljava/lang/String;)V"),
                                3, 305, friends.get());
    java().expectNoException("UtilActivity natives");
    // The class comes as a global reference, which lives until it is deleted explicitly.
    env()->DeleteGlobalRef(activity);
    runMainThreadQueue();
    EXPECT_THAT(recorder().posts, ElementsAre("ResponseMessage:2002", "OnDemandResources:5001", "Facebook:3005"));
    EXPECT_THAT(*bridge().getFacebookFriends(), ElementsAre(Pair("id9", "Eve")));
}

TEST_F(UtilActivityNativesTest, ResultsForAnotherBridgeAreDroppedWithoutCrashing) {
    auto* plain = new VELDO_Bridge();
    VELDO_Bridge::installBridge(plain);
    plain->release();
    // The pair 3/0 posts ResponseMessage:2000 in the table test, so an empty list here means that
    // the result was dropped because a plain bridge is installed.
    Java_com_lunetka_utils_UtilActivity_nativeSetResponse(env(), nullptr, 3, 0);
    runMainThreadQueue();
    EXPECT_THAT(recorder().posts, IsEmpty());
}

} // namespace
