/*
 * Surrounds each Android bridge test with a newly installed bridge and a recorder that turns
 * posted notifications into strings a test can compare. Work handed to the main thread waits in
 * the shared queue until the test drains it; a notification posted then reaches the recorder,
 * which appends one line to its list. The file paths, settings, notification centre, queue and
 * installed bridge are shared by the whole process, so set-up puts them into a known state before
 * each test.
 */
#pragma once

// Shared set-up of the Android bridge tests (header-only: the folder builds only its *_test.cpp files).

#include "JavaTestVm.h"

#include "VELDO_BridgeANDROID.h"
#include "VELDO_NotifyResponse.h"

#include "FileUtils.h"
#include "MainThreadQueue.h"
#include "NotificationCenter.h"
#include "Ref.h"
#include "StringObject.h"
#include "UserDefault.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

/// Records the platform-result notifications as "<name>:<code>[:<pack name>]".
class ResponseRecorder : public engine::Ref {
public:
    ResponseRecorder() {
        auto& center = engine::NotificationCenter::getInstance();
        center.addObserver(this, &ResponseRecorder::onResponseMessage, "NOTIFY_ResponseMessage");
        center.addObserver(this, &ResponseRecorder::onFacebook, "NOTIFY_Facebook");
        center.addObserver(this, &ResponseRecorder::onOnDemand, "NOTIFY_OnDemandResources");
    }
    // Unregisters first, so the centre cannot call a recorder that no longer exists.
    ~ResponseRecorder() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }

    void onResponseMessage(engine::Ref* object) { record("ResponseMessage", object); }
    void onFacebook(engine::Ref* object) { record("Facebook", object); }
    void onOnDemand(engine::Ref* object) { record("OnDemandResources", object); }

    // Selector targets.
    void onVideoInterrupted(engine::Ref* sender) { selectors.push_back(std::string("videoInterrupted") + (sender ? "!" : "")); }
    void onVideoTouched(engine::Ref* sender) { selectors.push_back(std::string("videoTouched") + (sender ? "!" : "")); }
    void onImageClicked(engine::Ref* sender) { selectors.push_back(std::string("imageClicked") + (sender ? "!" : "")); }
    void onOrientation(engine::Ref* sender) { selectors.push_back(std::string("orientation") + (sender ? "!" : "")); }

    std::vector<std::string> posts;
    // A trailing "!" marks a non-null sender: "videoTouched!" against plain "videoTouched".
    std::vector<std::string> selectors;

private:
    // Response 3 with the text "pack" gives "Facebook:3:pack", and without an object "Facebook:3".
    // A null or foreign notification object gives "Facebook:?", and an attached object that is not
    // a string ends the line in ":?", so an unexpected payload shows up in the comparison.
    void record(const char* name, engine::Ref* object) {
        auto* payload = dynamic_cast<VELDO_NotifyResponse*>(object);
        std::string line = std::string(name) + ":" + (payload ? std::to_string(payload->getResponse()) : "?");
        if (payload && payload->getObject()) {
            auto* text = dynamic_cast<engine::StringObject*>(payload->getObject());
            line += ":" + (text ? text->getString() : std::string("?"));
        }
        posts.push_back(line);
    }
};

/// A fresh Android bridge installed as the process-wide one, an empty settings store in a temporary
/// writable directory, and a recorder of the notifications it posts.
class AndroidBridgeTest : public JavaTest {
protected:
    void SetUp() override {
        JavaTest::SetUp();
        // mkdtemp fills in the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/pimbora-android-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        engine::FileUtils::getInstance().setWritablePath(m_directory);
        engine::FileUtils::getInstance().setSearchPaths({m_directory});
        engine::UserDefault::getInstance().reset();
        // Comes before the recorder registers itself, so the reset cannot touch its observers.
        engine::NotificationCenter::getInstance().reset();
        engine::MainThreadQueue::shared().clear();
        m_bridge = new VELDO_BridgeANDROID();
        VELDO_Bridge::installBridge(m_bridge);
        m_bridge->release(); // the installation holds it
        m_recorder = new ResponseRecorder();
    }

    void TearDown() override {
        // Callbacks still queued are discarded, not run, before the objects they might use go
        // away.
        engine::MainThreadQueue::shared().clear();
        m_recorder->release();
        VELDO_Bridge::installBridge(nullptr);
        engine::AutoreleasePool::shared().drain();
        engine::UserDefault::getInstance().reset();
        std::error_code ignored;
        // The error_code overload keeps a failed clean-up from throwing out of the tear-down.
        std::filesystem::remove_all(m_directory, ignored);
        JavaTest::TearDown();
    }

    /// Runs what the exported callbacks handed to the main thread, as the next frame would.
    static void runMainThreadQueue() { engine::MainThreadQueue::shared().drain(); }

    static engine::UserDefault& settings() { return engine::UserDefault::getInstance(); }

    VELDO_BridgeANDROID& bridge() { return *m_bridge; }
    ResponseRecorder& recorder() { return *m_recorder; }
    [[nodiscard]] const std::string& directory() const { return m_directory; }

private:
    std::string m_directory;
    // Not owned: usable only while the bridge stays installed, because SetUp gives up its own
    // reference.
    VELDO_BridgeANDROID* m_bridge = nullptr;
    ResponseRecorder* m_recorder = nullptr;
};
