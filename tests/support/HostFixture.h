#pragma once

#include "Host.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace test {

/// The harness of every test that runs the engine: a fresh Host (a 1280 × 720 window, the built
/// asset pack on the search path, a temporary writable directory removed afterwards) and helpers
/// that act like a device: frames of 1/60 s and touches in window coordinates.
/// Each input helper queues its event and runs one frame, in which the event is delivered.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Override to change the window, step or SDK level; the writable path is filled in.
    [[nodiscard]] virtual HostOptions hostOptions() const {
        HostOptions options;
        options.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
        return options;
    }

    [[nodiscard]] Host& host() const { return *m_host; }
    [[nodiscard]] const std::string& writablePath() const { return m_directory->path(); }
    /// Runs an empty scene and the frame that enters it; returns the scene.
    engine::Scene* runEmptyScene();

    void step(int frames = 1) { m_host->step(frames); }
    void advance(float seconds) { m_host->advance(seconds); }

    void press(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void release(float x, float y, int id = 0);
    void cancel(float x, float y, int id = 0);
    void tap(float x, float y, int id = 0);                    ///< press, then release a frame later
    void back();                                               ///< the Back key, pressed and released

private:
    std::unique_ptr<TemporaryDirectory> m_directory;
    std::unique_ptr<Host> m_host;
};

} // namespace test
