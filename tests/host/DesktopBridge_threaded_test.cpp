/*
 * Runs four workers that track events and read the app version on one bridge while the main thread
 * keeps rewriting its facts, then checks that no event was lost.
 */
#include "DesktopBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Download workers report events and read device facts while the main thread reconfigures.
TEST(DesktopBridgeThreaded, WorkersTrackEventsAndReadFactsSafely) {
    DesktopBridge bridge;
    bridge.setReportSink({});
    constexpr int kWorkers = 4;
    constexpr int kEvents = 200;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The worker number is captured by value because the loop changes it while earlier threads
        // run.
        workers.emplace_back([&bridge, w] {
            for (int i = 0; i < kEvents; ++i) {
                bridge.trackEvent("Download", "Worker", std::to_string(w).c_str(), i);
                const std::string version = bridge.getAppVersion();
                EXPECT_FALSE(version.empty());
            }
        });
    }
    for (int i = 0; i < kEvents; ++i) {
        bridge.setAppVersion(i % 2 ? "1.0" : "2.0");
        bridge.setConnectionStatus(i % 2);
    }
    // Joining first makes the count final: 4 workers × 200 events = 800.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(bridge.getTrackedEvents().size(), static_cast<std::size_t>(kWorkers * kEvents));
}

} // namespace
