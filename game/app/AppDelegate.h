#pragma once

#include "Application.h"

/// The application delegate the platform shell creates and calls at the four moments of the
/// library's life: the GL context attributes, the end of launching (services up, first-run and
/// version bookkeeping, the splash as first scene), the background (drawing and sounds paused,
/// "NOTIFY_EnterBackground") and the foreground (remote lists reloaded, drawing and sounds resumed,
/// two game actions before the next popup, "NOTIFY_EnterForeground"). Main thread only.
/// Usage: `host.launch(std::make_unique<AppDelegate>());`
class AppDelegate : public engine::Application {
public:
    /// The GL view's name when the delegate has to make one.
    static constexpr const char* kViewName = "cpp-test-3.15";
    static constexpr int kRedBits = 8, kGreenBits = 8, kBlueBits = 8, kAlphaBits = 8;
    static constexpr int kDepthBits = 24, kStencilBits = 8, kMultisamplingCount = 0;

    AppDelegate() = default;
    /// Cancels the HTTP requests and download workers in flight, then ends the engine's audio.
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    [[nodiscard]] bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// The attributes asked for at `initGLContextAttrs` (zero before): red, green, blue, alpha,
    /// depth, stencil, multisampling.
    struct GLContextAttrs {
        int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0, multisamplingCount = 0;
    };
    [[nodiscard]] const GLContextAttrs& getGLContextAttrs() const { return m_glContextAttrs; }

    /// The launch's settings bookkeeping on its own (first-run and version keys), for `now` minutes.
    static void writeLaunchBookkeeping(int now);

private:
    GLContextAttrs m_glContextAttrs;
};

/// A new `AppDelegate`, for the Android application-init entry (android/AndroidAppInit.h).
extern "C" engine::Application* pimbora_create_application_delegate();
