// Leaving the game while the content server stalls: the delegate's destruction (the host's
// teardown, or the end of the process on a device) must not wait for the server.
#include "AppDelegate.h"

#include "VELDO_AdvManager.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Network.h"
#include "VELDO_WorkerThread.h"

#include "ContentServer.h"
#include "Host.h"
#include "TemporaryDirectory.h"

#include "HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Mode = test::ContentServer::Mode;

constexpr auto kHold = 60s;    // how long the server would hold its stalled replies
constexpr auto kPrompt = 10s;  // generous for "did not wait for the stall"

// The process's content server address and HTTP settings, put back after the test.
class SavedNetworkSettings {
public:
    SavedNetworkSettings()
        : m_base(VELDO_BuildSettings::contentServerBaseUrl()),
          m_client(engine::HttpClient::getInstance()->getSettings()),
          m_network(VELDO_Network::sharedInstance()->getSettings()) {}
    ~SavedNetworkSettings() {
        VELDO_BuildSettings::setContentServerBaseUrl(m_base);
        engine::HttpClient::getInstance()->setSettings(m_client);
        VELDO_Network::sharedInstance()->setSettings(m_network);
    }
    SavedNetworkSettings(const SavedNetworkSettings&) = delete;
    SavedNetworkSettings& operator=(const SavedNetworkSettings&) = delete;

private:
    std::string m_base;
    engine::HttpSettings m_client;
    engine::HttpSettings m_network;
};

TEST(AppDelegateLeaving, CancelsTheRequestsAndDownloadsAStalledServerHolds) {
    const SavedNetworkSettings saved;
    test::ContentServer server;
    server.setStallHold(kHold);
    // The configuration and the banners stall; the promotion list comes, and its pictures stall.
    server.setMode("getConfig_xml.php", Mode::Stall);
    server.setMode("getBanner_xml.php", Mode::Stall);
    for (const char* path : {"pics/alpha.png", "pics/beta.jpg", "pics/gamma.png"}) {
        server.setPicture(path, 4);
        server.setMode(path, Mode::Stall);
    }
    VELDO_BuildSettings::setContentServerBaseUrl(server.base());
    engine::HttpSettings slow = engine::HttpClient::getInstance()->getSettings();
    slow.transferTimeoutMs = 120'000; // no deadline ends anything here
    engine::HttpClient::getInstance()->setSettings(slow);
    VELDO_Network::sharedInstance()->setSettings(slow);

    const test::TemporaryDirectory data;
    HostOptions options;
    options.writablePath = data.path();
    options.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
    options.connectionStatus = 1;
    auto host = std::make_unique<Host>(options);
    ASSERT_TRUE(host->launch(std::make_unique<AppDelegate>()));
    auto pictureRequests = [&server] {
        const auto gets = server.paths("GET");
        return std::count_if(gets.begin(), gets.end(), [](const std::string& p) { return p.rfind("/pics/", 0) == 0; });
    };
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (pictureRequests() < 3 && std::chrono::steady_clock::now() < until) {
        host->step();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(pictureRequests(), 3) << "the promotion pictures are being fetched";
    EXPECT_FALSE(engine::HttpClient::getInstance()->waitUntilIdle(0ms)) << "two lists still wait";
    EXPECT_GT(VELDO_WorkerThread::runningCount(), 0);

    const auto start = std::chrono::steady_clock::now();
    host.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
    EXPECT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(0ms));
    EXPECT_EQ(VELDO_WorkerThread::runningCount(), 0);
    // The cancelled work took its failure path: nothing is left marked as loading for a next launch.
    EXPECT_FALSE(VELDO_AdvManager::sharedInstance()->getIsLoadingAdvData());
}

} // namespace
