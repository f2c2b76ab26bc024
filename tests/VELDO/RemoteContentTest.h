#pragma once

#include "VELDO_AdvManager.h"
#include "VELDO_Bridge.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_WorkerThread.h"

#include "DesktopBridge.h"
#include "FileUtils.h"
#include "HostFixture.h"
#include "Image.h"
#include "MainThreadQueue.h"
#include "Random.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace test {

/// A fixture for the remote content manager on the host (a 1280 x 720 window, the pack, a fresh
/// writable directory and settings store, the host's recording bridge, offline unless a test
/// connects it), the manager emptied, and a random source that answers a script (then 0).
/// Anything a worker still had running is waited for.
class RemoteContentTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        engine::UserDefault::getInstance().reset();
        bridge().setReportSink({});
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
        HostFixture::TearDown();
        engine::UserDefault::getInstance().reset();
    }

    using List = VELDO_SafeFileName::List;

    static VELDO_AdvManager* manager() { return VELDO_AdvManager::sharedInstance(); }
    /// Where `list` keeps its picture `name`, relative to the writable directory.
    static std::string saved(List list, const std::string& name) {
        return VELDO_SafeFileName::folderIn("", list) + name;
    }
    static engine::UserDefault& settings() { return engine::UserDefault::getInstance(); }
    DesktopBridge& bridge() { return host().bridge(); }

    /// Writes `text` as `name` (a folder made when missing) in the writable directory and returns its full path.
    std::string writeWritable(const std::string& name, const std::string& text) {
        const std::string path = writablePath() + name;
        makeFolderOf(path);
        EXPECT_TRUE(engine::FileUtils::getInstance().writeStringToFile(text, path)) << path;
        return path;
    }

    /// The next uniform draws; a draw of d gives the sampling roll (d mod 99) + 1.
    void scriptDraws(std::vector<std::uint32_t> draws) { m_script.assign(draws.begin(), draws.end()); }
    /// rand() answers these draws in order, then 0, once `installScriptedRand` has been called.
    void scriptRand(std::vector<int> draws) { m_randDraws.assign(draws.begin(), draws.end()); }
    void installScriptedRand() {
        engine::Random::setRandFunction([this] {
            if (m_randDraws.empty()) return 0;
            const int next = m_randDraws.front();
            m_randDraws.pop_front();
            return next;
        });
    }
    [[nodiscard]] int draws() const { return m_draws; }

    /// Writes a w × h PNG or JPEG (by extension) under the writable directory (a folder made when missing).
    void writePicture(const std::string& name, int w = 4, int h = 3) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 200);
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), w, h));
        makeFolderOf(writablePath() + name);
        ASSERT_TRUE(image->saveToFile(writablePath() + name)) << name;
    }

    [[nodiscard]] bool writableExists(const std::string& name) const {
        return engine::FileUtils::getInstance().isFileExist(writablePath() + name);
    }
    [[nodiscard]] std::string readWritable(const std::string& name) const {
        return engine::FileUtils::getInstance().getStringFromFile(writablePath() + name);
    }

private:
    static void makeFolderOf(const std::string& path) {
        EXPECT_TRUE(engine::FileUtils::getInstance().createDirectory(path.substr(0, path.rfind('/') + 1))) << path;
    }

    std::deque<std::uint32_t> m_script;
    int m_draws = 0;
    std::deque<int> m_randDraws;
};

} // namespace test
