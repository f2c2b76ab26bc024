/*
 * Drives the encrypted and app-group accessors through the shared VELDO_UserDefault pointer and
 * checks both ends of the bridge. The tests call store(), then compare the returned value with the
 * list of Java calls from java().takeCalls(), so a wrong argument shows up even when the result
 * looks right. The fixture installs its own object as the shared one after the bridge is up and
 * uninstalls it before the bridge goes down.
 */
#include "AndroidBridgeTest.h"

#include "JniHelpers.h"
#include "VELDO_UserDefaultANDROID.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class VELDO_UserDefaultANDROIDTest : public AndroidBridgeTest {
protected:
    void SetUp() override {
        AndroidBridgeTest::SetUp();
        // store() dereferences the shared pointer, so this must run before a test body uses it.
        VELDO_UserDefault::installUserDefault(&m_store);
    }
    void TearDown() override {
        VELDO_UserDefault::installUserDefault(nullptr);
        AndroidBridgeTest::TearDown();
    }
    static VELDO_UserDefault& store() { return *VELDO_UserDefault::sharedUserDefault(); }

private:
    // Static, so one object serves all tests of the class; anything it kept would carry over from
    // one test to the next.
    inline static VELDO_UserDefaultANDROID m_store;
};

TEST_F(VELDO_UserDefaultANDROIDTest, EncryptedValuesRoundTripThroughTheJavaStore) {
    // Holds a four-byte UTF-8 character (U+1F422) and a two-byte one. JNI's modified UTF-8 writes
    // the first as a surrogate pair, so a conversion that mixes up the two encodings fails here.
    const std::string id = "user-\xF0\x9F\x90\xA2-\xC3\xA9";
    store().setEncryptedStringForKey("UDEF_USER_ID_AMPLITUDE", id);
    store().setEncryptedBoolForKey("B", true);
    store().setEncryptedIntegerForKey("UDEF_RESET_AMPLITUDE_ID", 3);
    EXPECT_EQ(store().getEncryptedStringForKey("UDEF_USER_ID_AMPLITUDE"), id);
    EXPECT_TRUE(store().getEncryptedBoolForKey("B"));
    EXPECT_EQ(store().getEncryptedIntegerForKey("UDEF_RESET_AMPLITUDE_ID", -1), 3);
    // The getters called without a default still send one to Java: "" and false.
    EXPECT_THAT(java().takeCalls(),
                ElementsAre("setEncryptedStringForKey(\"UDEF_USER_ID_AMPLITUDE\", \"" + id + "\")",
                            "setEncryptedBoolForKey(\"B\", true)",
                            "setEncryptedIntegerForKey(\"UDEF_RESET_AMPLITUDE_ID\", 3)",
                            "getEncryptedStringForKey(\"UDEF_USER_ID_AMPLITUDE\", \"\")",
                            "getEncryptedBoolForKey(\"B\", false)",
                            "getEncryptedIntegerForKey(\"UDEF_RESET_AMPLITUDE_ID\", -1)"));

    // The encrypted value and an engine-store value of the same key are separate values.
    EXPECT_EQ(settings().getStringForKey("UDEF_USER_ID_AMPLITUDE", "<absent>"), "<absent>");

    store().removeEncryptedKey("UDEF_USER_ID_AMPLITUDE");
    EXPECT_EQ(store().getEncryptedStringForKey("UDEF_USER_ID_AMPLITUDE", "gone"), "gone");
}

TEST_F(VELDO_UserDefaultANDROIDTest, MissingKeysGiveTheDefaultThatWasPassed) {
    EXPECT_EQ(store().getEncryptedStringForKey("UDEF_CAMPAIGN_ID"), "");
    EXPECT_EQ(store().getEncryptedStringForKey("UDEF_CAMPAIGN_ID", "-1"), "-1");
    EXPECT_TRUE(store().getEncryptedBoolForKey("B", true));
    EXPECT_EQ(store().getEncryptedIntegerForKey("I"), 0);
    EXPECT_EQ(store().getEncryptedIntegerForKey("UDEF_RESET_AMPLITUDE_ID", -1), -1);
}

TEST_F(VELDO_UserDefaultANDROIDTest, WithoutJavaSettersDoNothingAndGettersIgnoreTheirDefault) {
    ASSERT_TRUE(JniHelpers::setClassLoader(env(), nullptr));
    store().setEncryptedStringForKey("K", "v");
    // With no class loader the getters return "", false and 0, not the caller's default; a missing
    // key, in contrast, gives the default.
    EXPECT_EQ(store().getEncryptedStringForKey("K", "default"), "");
    EXPECT_FALSE(store().getEncryptedBoolForKey("B", true));
    EXPECT_EQ(store().getEncryptedIntegerForKey("I", -1), 0);
    store().removeEncryptedKey("K");
    // A pending Java exception would make most later JNI calls illegal.
    EXPECT_FALSE(env()->ExceptionCheck());
    // The loader must be back before the last read, which has to reach Java to show that "K" was
    // not stored.
    ASSERT_TRUE(JniHelpers::setClassLoader(env(), java().classLoader()));
    EXPECT_THAT(java().takeCalls(), IsEmpty());
    EXPECT_EQ(store().getEncryptedStringForKey("K", "default"), "default") << "the failed setter wrote something";
}

TEST_F(VELDO_UserDefaultANDROIDTest, NullKeysReachNothing) {
    store().setEncryptedStringForKey(nullptr, "v");
    EXPECT_EQ(store().getEncryptedStringForKey(nullptr, "d"), "");
    EXPECT_THAT(java().takeCalls(), IsEmpty());
}

TEST_F(VELDO_UserDefaultANDROIDTest, AppGroupValuesGoToThePlatformAndAreReadOnlyFromIt) {
    const int flushes = settings().getFlushCount();
    store().setAppGroupStringForKey("GROUP_KEY", "written");
    EXPECT_EQ(settings().getStringForKey("GROUP_KEY"), "written");
    EXPECT_EQ(settings().getFlushCount(), flushes + 1);

    // The scripted answer differs from the "written" value held in settings, so the read can pass
    // only if it comes from the platform.
    java().script("GetAppGroupPref", "from platform");
    EXPECT_EQ(store().getAppGroupStringForKey("GROUP_KEY", "d"), "from platform");
    EXPECT_THAT(java().takeCalls(),
                ElementsAre("SetAppGroupPref(\"GROUP_KEY\", \"written\")", "GetAppGroupPref(\"GROUP_KEY\", \"d\")"));
}

} // namespace
