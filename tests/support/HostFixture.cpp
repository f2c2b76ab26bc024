/*
 * Ties the host's lifetime to a temporary directory created before it and removed after it, and
 * steps one frame after each input so a test can check the outcome on return.
 */
#include "HostFixture.h"

#include "Scene.h"

namespace test {

void HostFixture::SetUp() {
    m_directory = std::make_unique<TemporaryDirectory>();
    // A fatal failure here skips the test body but not TearDown, where resetting the null host is
    // harmless.
    ASSERT_FALSE(m_directory->path().empty()) << "no temporary directory";
    HostOptions options = hostOptions();
    // Set last, so an overriding hostOptions() cannot redirect the writes.
    options.writablePath = m_directory->path();
    m_host = std::make_unique<Host>(options);
}

void HostFixture::TearDown() {
    // The host goes first, while its directory still exists.
    m_host.reset();
    m_directory.reset();
}

engine::Scene* HostFixture::runEmptyScene() {
    engine::Scene* scene = engine::Scene::create();
    m_host->runScene(scene);
    step();
    return scene;
}

void HostFixture::press(float x, float y, int id) {
    m_host->touchDown(id, x, y);
    step();
}

void HostFixture::move(float x, float y, int id) {
    m_host->touchMove(id, x, y);
    step();
}

void HostFixture::release(float x, float y, int id) {
    m_host->touchUp(id, x, y);
    step();
}

void HostFixture::cancel(float x, float y, int id) {
    m_host->touchCancel(id, x, y);
    step();
}

void HostFixture::tap(float x, float y, int id) {
    press(x, y, id);
    release(x, y, id);
}

void HostFixture::back() {
    m_host->pressBack();
    step();
}

} // namespace test
