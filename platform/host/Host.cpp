/*
 * Drives the engine from a desktop program or test in place of a device shell. The constructor
 * resets the engine, applies the options, installs the bridge and creates the view; launch then
 * hands over the application delegate. Input methods only place events in the view's queue, and
 * time moves only when step, stepWith or advance runs the director's main loop. Captures draw the
 * running scene into an offscreen target kept between calls.
 */
#include "Host.h"

#include "Device.h"
#include "DesktopBridge.h"
#include "Director.h"
#include "EngineReset.h"
#include "FileUtils.h"
#include "GLView.h"
#include "Image.h"
#include "InputEvent.h"
#include "Log.h"
#include "RenderTexture.h"
#include "Scene.h"

#include <cmath>

namespace {
// Serves only to warn about a second host; it does not prevent one.
bool g_hostExists = false;
} // namespace

Host::Host(const HostOptions& options) {
    if (g_hostExists) engine::logWarning("HOST: a second host shares the one engine");
    g_hostExists = true;
    // Comes before any option is applied, so the paths, bridge and view set below land on fresh
    // state.
    engine::resetEngineState();
    // Zero, negative and NaN values all fail the comparison and fall back to 60 frames a second.
    // advance divides by this, so it must stay positive.
    m_frameSeconds = options.frameSeconds > 0.f ? options.frameSeconds : 1.f / 60.f;
    if (!options.writablePath.empty()) setWritablePath(options.writablePath);
    if (!options.searchPaths.empty()) setSearchPaths(options.searchPaths);
    // The platform's bridge is in place before the delegate asks for it.
    m_bridge = new DesktopBridge();
    m_bridge->release(); // the RefPtr holds the only reference of ours
    m_bridge->setConnectionStatus(options.connectionStatus);
    VELDO_Bridge::installBridge(m_bridge.get());
    // Needs m_bridge, because the level is passed on to it as well.
    setAndroidSdkLevel(options.androidSdkLevel);
    setLocale(options.locale);
    // On the device the shell's view exists before the delegate launches.
    engine::Director::getInstance()->setOpenGLView(engine::GLView::createWithRect(
        options.viewName, engine::Rect{0.f, 0.f, options.windowSize.width, options.windowSize.height}));
    engine::Director::getInstance()->setAnimationInterval(m_frameSeconds);
}

// The order matters: the delegate goes while the engine and the bridge are still in place, and the
// bridge is uninstalled while m_bridge still keeps it alive.
Host::~Host() {
    m_application.reset(); // the delegate's destructor runs at the end of the process, before teardown
    engine::resetEngineState();
    VELDO_Bridge::installBridge(nullptr);
    g_hostExists = false;
}

// Resizes the existing view so that the object stays the same, and creates one only when the
// director has none.
void Host::setWindowSize(float width, float height) {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) {
        director->setOpenGLView(engine::GLView::createWithRect("pimbora", engine::Rect{0.f, 0.f, width, height}));
    } else {
        director->getOpenGLView()->setFrameSize(width, height);
    }
}

engine::Size Host::getWindowSize() const {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->getFrameSize() : engine::Size::ZERO;
}

void Host::setWritablePath(const std::string& path) {
    engine::FileUtils::getInstance().setWritablePath(path);
    engine::FileUtils::getInstance().createDirectory(path);
}

void Host::setSearchPaths(const std::vector<std::string>& paths) { engine::FileUtils::getInstance().setSearchPaths(paths); }

// Sets the level in two places so the application and the bridge agree; changing just one would
// give the game two answers.
void Host::setAndroidSdkLevel(int level) {
    engine::Application::setAndroidSdkLevel(level);
    m_bridge->setAndroidVersion(level); // the bridge reports the same platform level
}

void Host::setLocale(const std::string& locale) {
    engine::Device::setCurrentLanguage(engine::Device::languageFromLocale(locale));
}

// The delegate is stored before it is called and stays stored even when launching returns false,
// so the background and foreground calls still reach it. A delegate from an earlier launch is
// destroyed here.
bool Host::launch(std::unique_ptr<engine::Application> application) {
    if (!application) {
        engine::logWarning("HOST: launch given no application delegate");
        return false;
    }
    m_application = std::move(application);
    m_application->initGLContextAttrs();
    return m_application->applicationDidFinishLaunching();
}

// Does nothing before a successful handover in launch.
void Host::enterBackground() {
    if (m_application) m_application->applicationDidEnterBackground();
}

void Host::enterForeground() {
    if (m_application) m_application->applicationWillEnterForeground();
}

// Only the first scene starts through runWithScene; once one is running, the new scene replaces
// it.
void Host::runScene(engine::Scene* scene) {
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

// kind is an InputEvent::Kind passed as int and cast back below, so callers must pass a real
// enumerator. Without a view the touch is dropped silently.
void Host::queueTouch(int kind, int id, float x, float y) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    engine::InputEvent event;
    event.kind = static_cast<engine::InputEvent::Kind>(kind);
    event.id = id;
    event.location = {x, y};
    view->queueInput(event);
}

void Host::touchDown(int id, float x, float y) {
    queueTouch(static_cast<int>(engine::InputEvent::Kind::TouchBegan), id, x, y);
}

void Host::touchMove(int id, float x, float y) {
    queueTouch(static_cast<int>(engine::InputEvent::Kind::TouchMoved), id, x, y);
}

void Host::touchUp(int id, float x, float y) {
    queueTouch(static_cast<int>(engine::InputEvent::Kind::TouchEnded), id, x, y);
}

void Host::touchCancel(int id, float x, float y) {
    queueTouch(static_cast<int>(engine::InputEvent::Kind::TouchCancelled), id, x, y);
}

// The keyboard counterpart of queueTouch, with the same int cast and the same silent drop when
// there is no view.
void Host::queueKeyboard(int kind, const std::string& text) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    engine::InputEvent event;
    event.kind = static_cast<engine::InputEvent::Kind>(kind);
    event.text = text;
    view->queueInput(event);
}

void Host::typeText(const std::string& utf8) {
    queueKeyboard(static_cast<int>(engine::InputEvent::Kind::TextInserted), utf8);
}

void Host::pressDeleteBackward() {
    queueKeyboard(static_cast<int>(engine::InputEvent::Kind::TextDeleteBackward), "");
}

void Host::pressReturn() {
    queueKeyboard(static_cast<int>(engine::InputEvent::Kind::TextReturn), "");
}

void Host::dismissKeyboard() {
    queueKeyboard(static_cast<int>(engine::InputEvent::Kind::KeyboardDismissed), "");
}

// Queues the press and then the release, so one call makes a full key stroke.
void Host::pressBack() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    for (auto kind : {engine::InputEvent::Kind::KeyPressed, engine::InputEvent::Kind::KeyReleased}) {
        engine::InputEvent event;
        event.kind = kind;
        event.keyCode = engine::InputEvent::KEY_BACK;
        view->queueInput(event);
    }
}

void Host::step(int frames) { stepWith(frames, m_frameSeconds); }

// Zero or negative frames run nothing. The elapsed time adds up the dt values given, so it stays
// right when steps differ in length.
void Host::stepWith(int frames, float dt) {
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        director->mainLoop(dt);
        ++m_frames;
        m_elapsedSeconds += dt;
    }
}

// Rounds up to whole frames: 0.025 s at 1/60 is 1.5 frames, so 2 are run. A time shorter than a
// ten-thousandth of a frame runs none.
void Host::advance(float seconds) {
    if (seconds <= 0.f) return;
    // A hair of tolerance so that 1.0 s at 1/60 is 60 frames, not 61.
    const double frames = std::ceil(static_cast<double>(seconds) / m_frameSeconds - 1e-4);
    step(static_cast<int>(frames));
}

bool Host::hasEnded() const { return engine::Director::getInstance()->hasEnded(); }

engine::Director& Host::director() const { return *engine::Director::getInstance(); }

// Draws the running scene at window size and returns a new picture; it does not advance the
// engine's time.
engine::RefPtr<engine::Image> Host::captureFrame() const {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    engine::GLView* view = director->getOpenGLView();
    if (!scene || !view) {
        engine::logWarning("HOST: no running scene to draw");
        return nullptr;
    }
    const engine::Size frame = view->getFrameSize();
    // Rounds to the nearest pixel, since a plain cast would turn 1279.9 into 1279.
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    // The target is reused until the window size changes, which avoids creating a new one for each
    // capture.
    if (!m_frameTarget || m_frameTarget->getWidth() != width || m_frameTarget->getHeight() != height) {
        m_frameTarget = engine::RenderTexture::create(width, height);
        if (!m_frameTarget) return nullptr;
    }
    // Design space → window pixels: the inverse of the view's window-to-design mapping.
    const float scale = view->getScaleX();
    // The design point that lies at the window's top-left mapping origin. A design point p lands
    // at (p - origin) * scale: with scale 2 and origin.x -10, x = 5 lands at pixel 30. The X scale
    // serves both axes.
    const engine::Vec2 origin = view->convertWindowToDesign(engine::Vec2::ZERO);
    const engine::AffineTransform designToWindow{scale, 0.f, 0.f, scale, -origin.x * scale, -origin.y * scale};
    // Clears to opaque black, so parts of the window the scene does not cover come out black, not
    // transparent.
    m_frameTarget->beginWithClear(0.f, 0.f, 0.f, 1.f);
    m_frameTarget->visit(scene, designToWindow);
    m_frameTarget->end();
    engine::Image* image = m_frameTarget->newImage();
    // Takes its own reference before the one from newImage is released; the other order could
    // destroy the image.
    engine::RefPtr<engine::Image> picture(image);
    image->release(); // the RefPtr holds the only reference
    return picture;
}

// False when there was nothing to capture or the file could not be written.
bool Host::saveScreenshot(const std::string& fullPath) const {
    const engine::RefPtr<engine::Image> picture = captureFrame();
    if (!picture) return false;
    if (!picture->saveToFile(fullPath)) {
        engine::logWarning("HOST: cannot write the screenshot " + fullPath);
        return false;
    }
    return true;
}
