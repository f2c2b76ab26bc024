#include "DesktopBridge.h"
#include "Host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DesktopBridge, AnswersTheFactsItIsConfiguredWith) {
    DesktopBridge bridge;
    // Unconfigured, it answers like the base bridge: no connection.
    EXPECT_EQ(bridge.getConnectionStatus(), 0);
    EXPECT_EQ(bridge.getAndroidVersion(), -1);
    EXPECT_STREQ(bridge.getAppVersion(), "1.0");
    EXPECT_STREQ(bridge.getBundleIdentifier(), "com.orvendiapp");

    bridge.setConnectionStatus(1);
    bridge.setAndroidVersion(30);
    bridge.setCountry("IT");
    bridge.setAppVersion("2.4.1");
    bridge.setBundleIdentifier("org.example.eggs");
    bridge.setAndroidID("abc123");
    bridge.setDeviceName("Desk");
    bridge.setDeviceModel("Host 1");
    EXPECT_EQ(bridge.getConnectionStatus(), 1);
    EXPECT_EQ(bridge.getAndroidVersion(), 30);
    EXPECT_EQ(bridge.getCountry(), "IT");
    EXPECT_STREQ(bridge.getAppVersion(), "2.4.1");
    EXPECT_STREQ(bridge.getBundleIdentifier(), "org.example.eggs");
    EXPECT_STREQ(bridge.getAndroidID(), "abc123");
    EXPECT_STREQ(bridge.getDeviceName(), "Desk");
    EXPECT_STREQ(bridge.getDeviceModel(), "Host 1");
}

TEST(DesktopBridge, PrintsAndRecordsEachScreenAndEvent) {
    DesktopBridge bridge;
    std::vector<std::string> lines;
    // The sink receives the finished text line, one per tracking call, so its order can be
    // compared with the stored records.
    bridge.setReportSink([&lines](const std::string& line) { lines.push_back(line); });

    bridge.trackScreen("Pimbora_Camion");
    bridge.trackEvent("PimboraStart", "Camion", "", 0);
    // A null label must come out as an empty one, both between the bars of the printed line and in
    // the stored record.
    bridge.trackEvent("Main", "Play", nullptr, 7);

    EXPECT_EQ(lines, (std::vector<std::string>{"ANALYTICS screen: Pimbora_Camion",
                                               "ANALYTICS event: PimboraStart | Camion |  | 0",
                                               "ANALYTICS event: Main | Play |  | 7"}));
    EXPECT_EQ(bridge.getTrackedScreens(), (std::vector<std::string>{"Pimbora_Camion"}));
    EXPECT_EQ(bridge.getTrackedEvents(), (std::vector<DesktopBridge::TrackedEvent>{
                                             {"PimboraStart", "Camion", "", 0}, {"Main", "Play", "", 7}}));

    bridge.setReportSink({}); // silent, still recorded
    bridge.trackScreen("Main Page");
    // The line count stays at 3 while the screens grow from one to two, which shows that recording
    // does not depend on a sink.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(bridge.getTrackedScreens().size(), 2u);
    bridge.clearRecords();
    EXPECT_TRUE(bridge.getTrackedScreens().empty());
    EXPECT_TRUE(bridge.getTrackedEvents().empty());
}

TEST(DesktopBridge, RecordsPlatformRequestsInOrder) {
    DesktopBridge bridge;
    bridge.openStore("market://details?id=x"); // through openURL, as on every platform
    // The request is answered with false and yet appears in the call list below.
    EXPECT_FALSE(bridge.requestReview());
    bridge.impactFeedBack(HAPTIC_FEEDBACK_HEAVY);
    bridge.setFirebaseAutoTracking(false);
    bridge.initTrackingFirebase();
    EXPECT_EQ(bridge.getCalls(), (std::vector<std::string>{"openURL market://details?id=x", "requestReview",
                                                           "impactFeedBack 2", "setFirebaseAutoTracking false",
                                                           "initTrackingFirebase"}));
}

TEST(DesktopBridge, HostInstallsItAsTheSharedBridgeWithItsDeviceFacts) {
    // Declared outside the block so that the address outlives the Host; after the block it is only
    // compared, never dereferenced.
    VELDO_Bridge* during = nullptr;
    {
        HostOptions options;
        options.connectionStatus = 1;
        options.androidSdkLevel = 22;
        Host host(options);
        during = VELDO_Bridge::sharedBridge();
        EXPECT_EQ(during, &host.bridge());
        EXPECT_EQ(during->getConnectionStatus(), 1);
        EXPECT_EQ(during->getAndroidVersion(), 22);
        // A change made on the running host must show through the pointer fetched earlier, without
        // fetching the bridge again.
        host.setAndroidSdkLevel(30);
        EXPECT_EQ(during->getAndroidVersion(), 30);
    }
    // A host that is gone leaves none of its bridges behind.
    EXPECT_NE(dynamic_cast<DesktopBridge*>(VELDO_Bridge::sharedBridge()), during);
}

} // namespace
