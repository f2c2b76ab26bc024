#pragma once

// The remote content manager against a loopback content server: the server with every fixture
// picture and the spreadsheet, the build's addresses pointed at it, short HTTP limits, a connected
// device. Shared by the manager's threaded tests and the catalogue panel's.

#include "VELDO_AdvManager.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Network.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_WorkerThread.h"

#include "ContentServer.h"
#include "OdsFixture.h"
#include "RemoteContentTest.h"

#include "HttpClient.h"
#include "MainThreadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace content_server_test {

using namespace std::chrono_literals;
namespace keys = VELDO_SettingsKeys;

inline const std::string kSpreadsheetPath = "storevyra/AppDescriptionsTraduzioni.ods";

// Every picture the fixtures name, with the width it is served at.
inline const std::vector<std::pair<std::string, int>> kPictures = {
    {"pics/alpha.png", 5},       {"pics/beta.jpg", 6},     {"pics/gamma.png", 7},
    {"pics/banner_land.png", 8}, {"pics/banner_port.png", 9}, {"pics/store/top.png", 10},
    {"pics/icons/app1.png", 11}, {"pics/vyra/alpha_round.png", 12},
};

class VELDO_AdvManagerServer : public test::RemoteContentTest {
protected:
    void SetUp() override {
        RemoteContentTest::SetUp();
        m_server = std::make_unique<test::ContentServer>();
        for (const auto& [path, width] : kPictures) m_server->setPicture(path, width);
        m_server->setFile(kSpreadsheetPath,
                          test::makeOdsContent({{"App Descriptions", {{"key", "en"}, {"app_one", "One"}}}}));
        m_savedBase = VELDO_BuildSettings::contentServerBaseUrl();
        m_savedScript = VELDO_BuildSettings::analyticsIdScriptUrl();
        VELDO_BuildSettings::setContentServerBaseUrl(m_server->base());
        VELDO_BuildSettings::setAnalyticsIdScriptUrl(m_server->base());
        // Short limits, so a stalled reply fails within the test.
        m_savedHttp = engine::HttpClient::getInstance()->getSettings();
        engine::HttpSettings quick = m_savedHttp;
        quick.connectTimeoutMs = 2000;
        quick.transferTimeoutMs = 400;
        engine::HttpClient::getInstance()->setSettings(quick);
        m_savedNetwork = VELDO_Network::sharedInstance()->getSettings();
        VELDO_Network::sharedInstance()->setSettings(quick);
        bridge().setConnectionStatus(1);
        bridge().setAndroidVersion(30);
        bridge().setCountry("IT");
    }

    void TearDown() override {
        EXPECT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
        m_server.reset();
        RemoteContentTest::TearDown();
        engine::HttpClient::getInstance()->setSettings(m_savedHttp);
        VELDO_Network::sharedInstance()->setSettings(m_savedNetwork);
        VELDO_BuildSettings::setContentServerBaseUrl(m_savedBase);
        VELDO_BuildSettings::setAnalyticsIdScriptUrl(m_savedScript);
    }

    test::ContentServer& server() { return *m_server; }

    /// Runs frames until every reply has been handled and every worker has reported its end.
    void settle() {
        for (int frame = 0; frame < 100; ++frame) {
            ASSERT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
            ASSERT_TRUE(VELDO_WorkerThread::waitUntilIdle(20s));
            if (engine::MainThreadQueue::shared().pending() == 0) return;
            step(); // a frame: replies and worker completions run on the main thread
        }
        FAIL() << "the manager never settled";
    }

    /// Runs frames until `done` holds (true), or until 20 s of real time have passed (false).
    bool stepUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            step();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    /// The deadlines of this test: the lists' requests and the workers' downloads.
    static void setDeadlines(long listsMs, long downloadsMs) {
        engine::HttpSettings lists = engine::HttpClient::getInstance()->getSettings();
        lists.transferTimeoutMs = listsMs;
        engine::HttpClient::getInstance()->setSettings(lists);
        engine::HttpSettings downloads = VELDO_Network::sharedInstance()->getSettings();
        downloads.transferTimeoutMs = downloadsMs;
        VELDO_Network::sharedInstance()->setSettings(downloads);
    }

    /// What the app does at launch and on each return to the foreground.
    void launch() {
        manager()->loadVELDO_Config();
        manager()->loadVELDO_Adv();
        manager()->loadVELDO_Banner();
        settle();
    }

    void expectNoFlagSet() {
        EXPECT_FALSE(manager()->getIsLoadingAdvData());
        EXPECT_FALSE(manager()->getIsLoadingStoreData());
        EXPECT_FALSE(manager()->getIsLoadingStoreVyraData());
    }

    /// Every file under the writable directory, by its path relative to it ("pictures_adv/a.png").
    [[nodiscard]] std::set<std::string> writableFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(writablePath())) {
            if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(writablePath()).string());
        }
        return names;
    }

    [[nodiscard]] int savedWidth(const std::string& name) const {
        engine::Image image;
        return image.initWithImageFile(writablePath() + name) ? image.getWidth() : 0;
    }

    /// A cached list as the server would have sent it at `version`.
    void cache(const std::string& fileName, const std::string& script, const std::string& version) {
        server().setVersion(script, version);
        writeWritable(fileName, server().fixture(script));
    }

private:
    std::unique_ptr<test::ContentServer> m_server;
    std::string m_savedBase;
    std::string m_savedScript;
    engine::HttpSettings m_savedHttp;
    engine::HttpSettings m_savedNetwork;
};

} // namespace content_server_test
