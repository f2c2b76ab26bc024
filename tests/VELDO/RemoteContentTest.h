#pragma once

#include "VELDO_AdvManager.h"
#include "VELDO_Bridge.h"
#include "VELDO_WorkerThread.h"

#include "DesktopBridge.h"
#include "EngineReset.h"
#include "FileUtils.h"
#include "Image.h"
#include "MainThreadQueue.h"
#include "Random.h"
#include "UserDefault.h"
#include "WritableDirectoryTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace test {

/// A fixture for the remote content manager: a fresh writable directory and settings store, a
/// recording desktop bridge (offline unless a test connects it), the manager emptied, and a random
/// source that answers a script (then 0). Anything a worker still had running is waited for.
class RemoteContentTest : public WritableDirectoryTest {
protected:
    void SetUp() override {
        WritableDirectoryTest::SetUp();
        engine::resetEngineState();
        engine::UserDefault::getInstance().reset();
        m_bridge = new DesktopBridge();
        m_bridge->setReportSink({});
        VELDO_Bridge::installBridge(m_bridge);
        m_bridge->release();
        m_bridge->setAmplitudeIdRequestPending(false);
        VELDO_AdvManager* manager = VELDO_AdvManager::sharedInstance();
        manager->setListAdv({});
        manager->setListBanner({});
        manager->setCurrentBanner(nullptr);
        manager->setIsLoadingAdvData(false);
        manager->setIsLoadingStoreData(false);
        manager->setIsLoadingStoreVyraData(false);
        manager->setConfigTrackAmplitudeEnabled(true);
        engine::Random::setUniform32Function([this] {
            ++m_draws;
            if (m_script.empty()) return std::uint32_t{0};
            const std::uint32_t next = m_script.front();
            m_script.pop_front();
            return next;
        });
    }

    void TearDown() override {
        EXPECT_TRUE(VELDO_WorkerThread::waitUntilIdle(std::chrono::seconds(20)));
        engine::MainThreadQueue::shared().clear();
        VELDO_Bridge::installBridge(nullptr);
        engine::resetEngineState();
        engine::UserDefault::getInstance().reset();
        WritableDirectoryTest::TearDown();
    }

    static VELDO_AdvManager* manager() { return VELDO_AdvManager::sharedInstance(); }
    static engine::UserDefault& settings() { return engine::UserDefault::getInstance(); }
    DesktopBridge& bridge() { return *m_bridge; }

    /// The next uniform draws; a draw of d gives the sampling roll (d mod 99) + 1.
    void scriptDraws(std::vector<std::uint32_t> draws) { m_script.assign(draws.begin(), draws.end()); }
    [[nodiscard]] int draws() const { return m_draws; }

    /// Writes a w × h PNG or JPEG (by extension) under the writable directory.
    void writePicture(const std::string& name, int w = 4, int h = 3) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 200);
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), w, h));
        ASSERT_TRUE(image->saveToFile(writablePath() + name)) << name;
    }

    [[nodiscard]] bool writableExists(const std::string& name) const {
        return engine::FileUtils::getInstance().isFileExist(writablePath() + name);
    }
    [[nodiscard]] std::string readWritable(const std::string& name) const {
        return engine::FileUtils::getInstance().getStringFromFile(writablePath() + name);
    }

private:
    DesktopBridge* m_bridge = nullptr;
    std::deque<std::uint32_t> m_script;
    int m_draws = 0;
};

} // namespace test
