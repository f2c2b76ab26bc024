/*
 * Runs the manager's real loading path against a local content server and then opens the store
 * panel on the result. The fixture points the build settings at the server, launch() starts the
 * loads and pumps the main thread until nothing is left to do, and the tests then check which
 * catalogue the panel chose. Requests and workers run beside the test, so each panel is created
 * only after launch() has settled.
 */
#include "VELDO_Store_Panel.h"

#include "VELDO_BuildSettings.h"
#include "VELDO_Network.h"
#include "VELDO_Store_GridScrollViewLayer.h"
#include "VELDO_Store_LoopScroll.h"

#include "ContentServer.h"
#include "LogCapture.h"
#include "RemoteContentTest.h"

#include "HttpClient.h"
#include "MainThreadQueue.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// The classic store as a device shows it after a launch against the content server: the served
// catalogue with its downloaded pictures.
class VELDO_Store_PanelServer : public test::RemoteContentTest {
protected:
    void SetUp() override {
        RemoteContentTest::SetUp();
        m_server = std::make_unique<test::ContentServer>();
        m_server->setPicture("pics/store/top.png", 10);
        // The number sets the picture's size; the 11 comes back as the width of the icon in the
        // first test.
        m_server->setPicture("pics/icons/app1.png", 11);
        // These settings are static and outlive the test, so the old values are kept for TearDown
        // to put back.
        m_savedBase = VELDO_BuildSettings::contentServerBaseUrl();
        m_savedScript = VELDO_BuildSettings::analyticsIdScriptUrl();
        VELDO_BuildSettings::setContentServerBaseUrl(m_server->base());
        VELDO_BuildSettings::setAnalyticsIdScriptUrl(m_server->base());
        bridge().setConnectionStatus(1);
    }
    void TearDown() override {
        // Requests must finish before the server goes away, or they would be left talking to a
        // destroyed one.
        EXPECT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
        m_server.reset();
        RemoteContentTest::TearDown();
        VELDO_BuildSettings::setContentServerBaseUrl(m_savedBase);
        VELDO_BuildSettings::setAnalyticsIdScriptUrl(m_savedScript);
    }
    // The launch's loads, run until every reply and worker has finished.
    void launch() {
        manager()->loadVELDO_Config();
        manager()->loadVELDO_Adv();
        manager()->loadVELDO_Banner();
        // A finished reply or worker may queue work for the main thread, and that work may start
        // new requests. Each round therefore waits for both, returns if the queue is empty, and
        // otherwise steps a frame to run what is queued. A hundred rounds bound the loop.
        for (int frame = 0; frame < 100; ++frame) {
            ASSERT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
            ASSERT_TRUE(VELDO_WorkerThread::waitUntilIdle(20s));
            if (engine::MainThreadQueue::shared().pending() == 0) return;
            step();
        }
        FAIL() << "the manager never settled";
    }

    std::unique_ptr<test::ContentServer> m_server;
    std::string m_savedBase;
    std::string m_savedScript;
};

TEST_F(VELDO_Store_PanelServer, AServedCatalogueShowsWithItsDownloadedPictures) {
    test::LogCapture log;
    engine::Scene* scene = runEmptyScene();
    launch();
    // Confirms that the pictures have arrived before the panel is created.
    ASSERT_TRUE(manager()->checkStoreImagesAndSetUDEF());

    VELDO_Store_Panel* panel = VELDO_Store_Panel::create();
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel, 103);
    advance(1.1f);
    EXPECT_FALSE(panel->getDefaultCatalogue());
    // "Games" with Beta (Gamma's picture name is refused), from the picture directory.
    const auto images = panel->getGrid()->getImages();
    // One bar and one icon.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->getUserData(), nullptr);
    EXPECT_EQ(images[1]->getfilename(), writablePath() + saved(List::catalogue, "app1.png"));
    EXPECT_FLOAT_EQ(images[1]->getContentSize().width, 11.f);
    // One banner: the carousel shows it alone and stays still.
    ASSERT_NE(panel->getLoop(), nullptr);
    EXPECT_TRUE(panel->getLoop()->isStill());
    EXPECT_EQ(panel->getLoop()->getPlaceHolders()[2]->getfilename(),
              writablePath() + saved(List::catalogue, "top.png"));
}

TEST_F(VELDO_Store_PanelServer, WithoutItsPicturesTheServedCatalogueWaitsAndThePackagedOneShows) {
    test::LogCapture log;
    engine::Scene* scene = runEmptyScene();
    // One icon's picture fails with a server error while the rest is served as usual; that alone
    // holds back the whole served catalogue.
    m_server->setMode("pics/icons/app1.png", test::ContentServer::Mode::Status500);
    launch();
    VELDO_Store_Panel* panel = VELDO_Store_Panel::create();
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel, 103);
    advance(1.1f);
    EXPECT_TRUE(panel->getDefaultCatalogue());
    // Five pictures are the packaged catalogue; the served one would give two.
    EXPECT_EQ(panel->getGrid()->getImages().size(), 5u);
}

} // namespace
