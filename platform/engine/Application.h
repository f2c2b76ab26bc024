#pragma once

namespace engine {

/// Base of the application delegate: the platform shell calls these life-cycle callbacks on the
/// main thread. One instance at a time (the host owns it); it lives until the process ends.
class Application {
public:
    static constexpr int DEFAULT_ANDROID_SDK_LEVEL = 28;

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The delegate that exists now, or null.
    [[nodiscard]] static Application* getInstance();

    virtual void initGLContextAttrs() {}                       ///< before the view exists
    [[nodiscard]] virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    /// The platform's API level as its Android layer reports it; the host sets it.
    [[nodiscard]] static int getAndroidSdkLevel();
    static void setAndroidSdkLevel(int level);
};

} // namespace engine
