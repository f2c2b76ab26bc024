#pragma once

#include "Application.h"
#include "Ref.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DesktopBridge;

namespace engine {
class Director;
class Image;
class RenderTexture;
class Scene;
} // namespace engine

/// Settings of a host run; defaults give a 1280 × 720 window at 60 frames a second.
struct HostOptions {
    engine::Size windowSize{1280.f, 720.f};
    std::string writablePath;                                  ///< empty: the engine's default
    std::vector<std::string> searchPaths;                      ///< e.g. the built asset pack
    float frameSeconds = 1.f / 60.f;
    int androidSdkLevel = engine::Application::DEFAULT_ANDROID_SDK_LEVEL;
    std::string viewName = "pimbora";
    std::string locale = "en";                                 ///< the device's, e.g. "it" or "pt_BR"
    int connectionStatus = 0;                                  ///< what the desktop bridge answers; 0 = offline
};

/// Plays the device around the engine: window, writable directory, search paths, life cycle,
/// touches and the Back key, and the frames of virtual time. One at a time, on the main thread.
/// Creating it starts a fresh engine; destroying it destroys the delegate and resets the engine.
/// Usage: `Host host(options); host.launch(std::make_unique<AppDelegate>()); host.advance(2.f);`
class Host {
public:
    explicit Host(const HostOptions& options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The platform.
    void setWindowSize(float width, float height);
    [[nodiscard]] engine::Size getWindowSize() const;
    void setWritablePath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    void setAndroidSdkLevel(int level);
    /// The device language the engine reports (`engine::Device`), from a locale such as "zh_CN".
    void setLocale(const std::string& locale);

    /// Takes the delegate, asks it for its GL attributes, then calls its launch; returns what it returned.
    bool launch(std::unique_ptr<engine::Application> application);
    [[nodiscard]] engine::Application* getApplication() const { return m_application.get(); }
    void enterBackground();                                    ///< the delegate's callback, if there is one
    void enterForeground();

    /// Without a delegate, runs this scene (at the next frame, like any replace).
    void runScene(engine::Scene* scene);

    // Input for the next frame, in window coordinates (pixels, origin bottom-left, y up).
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void touchCancel(int id, float x, float y);
    void pressBack();                                          ///< key code 6, pressed then released
    // The platform keyboard, for the edit box that is editing (none: nothing happens).
    void typeText(const std::string& utf8);                    ///< typed text, appended
    void pressDeleteBackward();                                ///< the last character deleted
    void pressReturn();                                        ///< the return key: return, then editing ends
    void dismissKeyboard();                                    ///< editing ends without the return key

    // Virtual time.
    void step(int frames = 1);                                 ///< frames of the fixed step
    void stepWith(int frames, float dt);
    void advance(float seconds);                               ///< whole frames covering `seconds`
    [[nodiscard]] float getFrameSeconds() const { return m_frameSeconds; }
    [[nodiscard]] std::uint64_t getFrameCount() const { return m_frames; }
    [[nodiscard]] double getElapsedSeconds() const { return m_elapsedSeconds; }
    /// True once the game ended the run (Director::end).
    [[nodiscard]] bool hasEnded() const;

    [[nodiscard]] engine::Director& director() const;
    /// The platform bridge this host installed when it started (the game reaches it as `sharedBridge()`).
    [[nodiscard]] DesktopBridge& bridge() const { return *m_bridge; }

    /// Draws the running scene as the window shows it (frame size, design resolution scaled and
    /// centred, black behind) and hands back the picture: upright (first row = top), straight-alpha
    /// RGBA8, window-sized. Null, logged, without a running scene. One drawing per call.
    [[nodiscard]] engine::RefPtr<engine::Image> captureFrame() const;
    /// `captureFrame` written to `fullPath` as PNG (or JPEG by extension). False, logged, without a
    /// running scene or when the file cannot be written.
    [[nodiscard]] bool saveScreenshot(const std::string& fullPath) const;

private:
    void queueTouch(int kind, int id, float x, float y);
    void queueKeyboard(int kind, const std::string& text);

    std::unique_ptr<engine::Application> m_application;
    mutable engine::RefPtr<engine::RenderTexture> m_frameTarget; // kept between captures of one size
    engine::RefPtr<DesktopBridge> m_bridge;
    float m_frameSeconds = 1.f / 60.f;
    std::uint64_t m_frames = 0;
    double m_elapsedSeconds = 0.0;
};
