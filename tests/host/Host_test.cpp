/*
 * Drives a Host the way a desktop shell would and checks what reaches the application, the
 * dispatcher and the picture. Input calls only queue events, and a later frame hands them to the
 * dispatcher, so tests step before they look. Screenshots and captured frames need a running scene
 * and fail without one. Two recording classes stand in for the real application and dispatcher and
 * keep what they are given in arrival order.
 */
#include "Application.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "FileUtils.h"
#include "GLView.h"
#include "HostFixture.h"
#include "Image.h"
#include "LayerColor.h"
#include "LogCapture.h"
#include "Scene.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

class HostTest : public test::HostFixture {};

/// Records the life-cycle calls the shell makes.
class RecordingApp : public Application {
public:
    // The log is borrowed and must outlive the application, because the destructor still writes
    // its "destroyed" entry to it.
    explicit RecordingApp(std::vector<std::string>* log) : m_log(log) {}
    ~RecordingApp() override { m_log->push_back("destroyed"); }
    void initGLContextAttrs() override { m_log->push_back("attrs"); }
    bool applicationDidFinishLaunching() override {
        m_log->push_back("launch sdk " + std::to_string(getAndroidSdkLevel()));
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {
        m_log->push_back("background");
        // Stopping the animation here is the delegate's job; the launch test relies on it when it
        // expects no frames until the foreground call starts it again.
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        m_log->push_back("foreground");
        Director::getInstance()->startAnimation();
    }

private:
    std::vector<std::string>* m_log;
};

/// Keeps what the frame hands over.
class RecordingDispatcher : public EventDispatcher {
public:
    // Registers itself with the autorelease pool, so the test can create it with a plain new and
    // never release it. The test reads it after several frames and so relies on the director
    // holding a reference.
    RecordingDispatcher() { autorelease(); }
    void dispatchInput(const std::vector<InputEvent>& events) override {
        for (const InputEvent& e : events) received.push_back(e);
    }
    std::vector<InputEvent> received;
};

TEST(Host, LaunchBackgroundAndForegroundReachTheDelegate) {
    std::vector<std::string> log;
    {
        HostOptions options;
        options.windowSize = {800, 480};
        options.androidSdkLevel = 22;
        Host host(options);
        EXPECT_TRUE(host.launch(std::make_unique<RecordingApp>(&log)));
        host.step();
        ASSERT_NE(host.director().getRunningScene(), nullptr);
        EXPECT_EQ(host.director().getWinSize(), (Size{800, 480}));
        host.enterBackground();
        // Taken after entering the background, so ten requested steps must leave it unchanged and
        // the one step after the foreground call must add exactly one.
        const unsigned frames = host.director().getTotalFrames();
        host.step(10);
        EXPECT_EQ(host.director().getTotalFrames(), frames) << "no frames run in the background";
        host.enterForeground();
        host.step();
        EXPECT_EQ(host.director().getTotalFrames(), frames + 1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"attrs", "launch sdk 22", "background", "foreground", "destroyed"}));
}

TEST_F(HostTest, SetsTheWritableDirectoryAndThePackOnTheSearchPath) {
    EXPECT_EQ(FileUtils::getInstance().getWritablePath(), writablePath());
    const std::vector<std::string> paths = FileUtils::getInstance().getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_NE(paths.front().find(PIMBORA_PACK_DIR), std::string::npos);
}

TEST_F(HostTest, AdvanceRunsWholeFramesOfTheFixedStep) {
    runEmptyScene();
    const std::uint64_t before = host().getFrameCount();
    advance(1.f);
    EXPECT_EQ(host().getFrameCount() - before, 60u);
    // 0.01 s is only 0.6 of a 1/60 s frame, yet it counts as one whole frame, which brings the
    // total to 61.
    advance(0.01f);
    EXPECT_EQ(host().getFrameCount() - before, 61u);
}

TEST_F(HostTest, TouchesAndBackReachTheDispatcherInTheNextFrame) {
    auto* dispatcher = new RecordingDispatcher();
    host().director().setEventDispatcher(dispatcher);
    runEmptyScene();
    host().touchDown(3, 10, 20);
    host().touchMove(3, 15, 25);
    EXPECT_TRUE(dispatcher->received.empty()) << "delivered by the frame, not the call";
    step();
    // No step follows these helpers, so the expectations below hold only if the helpers run the
    // delivering frames themselves.
    tap(100, 200, 1);
    cancel(5, 5, 2);
    back();
    using K = InputEvent::Kind;
    // A tap yields a began and an ended event, a cancel only the cancelled one, and back a key
    // press and release, both with id 0.
    const std::vector<std::pair<K, int>> expected = {{K::TouchBegan, 3},     {K::TouchMoved, 3}, {K::TouchBegan, 1},
                                                     {K::TouchEnded, 1},     {K::TouchCancelled, 2},
                                                     {K::KeyPressed, 0},     {K::KeyReleased, 0}};
    ASSERT_EQ(dispatcher->received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dispatcher->received[i].kind, expected[i].first) << i;
        EXPECT_EQ(dispatcher->received[i].id, expected[i].second) << i;
    }
    EXPECT_EQ(dispatcher->received[2].location, (Vec2{100, 200}));
    EXPECT_EQ(dispatcher->received.back().keyCode, 6);
}

TEST_F(HostTest, ScreenshotWritesTheRunningSceneAsTheWindowShowsIt) {
    const std::string path = writablePath() + "shot.png";
    {
        test::LogCapture log;
        EXPECT_FALSE(host().saveScreenshot(path));   // nothing runs yet
    }
    Scene* scene = runEmptyScene();
    LayerColor* box = LayerColor::create({255, 0, 0, 255}, 100, 50);
    box->setPosition(20, 10);
    scene->addChild(box);
    struct Case {
        const char* name;
        bool design;          // 640 × 360 design resolution on the 1280 × 720 window: scale 2
        Vec2 inside, outside; // window pixels, y up
    };
    // The box's left edge is at x = 20, so 25 is inside and 19 just outside. At scale 2 the edge
    // moves to 40, which puts 45 inside and 39 outside. The y values lie within the box's height
    // in both cases, so only the left edge is probed.
    const Case cases[] = {{"window", false, {25, 15}, {19, 15}}, {"design", true, {45, 25}, {39, 25}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.design) Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 360, ResolutionPolicy::NO_BORDER);
        ASSERT_TRUE(host().saveScreenshot(path));
        Image shot;
        ASSERT_TRUE(shot.initWithImageFile(path));
        ASSERT_EQ(shot.getWidth(), 1280);
        ASSERT_EQ(shot.getHeight(), 720);
        // Image rows count from the top while the points count from the bottom: y = 15 reads row
        // 719 - 15 = 704.
        auto at = [&](Vec2 p) { return shot.getPixel(static_cast<int>(p.x), 719 - static_cast<int>(p.y)); };
        EXPECT_EQ(at(c.inside), (Color4B{255, 0, 0, 255}));
        EXPECT_EQ(at(c.outside), (Color4B{0, 0, 0, 255}));
    }
}

TEST_F(HostTest, CaptureFrameHandsBackTheUprightPictureAtTheCurrentWindowSize) {
    {
        test::LogCapture log;
        EXPECT_FALSE(host().captureFrame());
    }
    Scene* scene = runEmptyScene();
    LayerColor* box = LayerColor::create({0, 0, 255, 255}, 10, 10);
    // At the origin the box touches the same corner at either window size, so the same two pixels
    // can be checked for both.
    scene->addChild(box); // the bottom-left corner of the window
    for (const Size size : {Size{1280, 720}, Size{200, 100}}) {
        host().setWindowSize(size.width, size.height);
        const RefPtr<Image> frame = host().captureFrame();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->getWidth(), static_cast<int>(size.width));
        ASSERT_EQ(frame->getHeight(), static_cast<int>(size.height));
        // Blue in the last row and black in row 0 shows the picture is upright; a flipped one
        // would swap them. The box is 10 high, well short of the top even in the 100 pixel window.
        const int bottom = frame->getHeight() - 1;
        EXPECT_EQ(frame->getPixel(0, bottom), (Color4B{0, 0, 255, 255}));
        EXPECT_EQ(frame->getPixel(0, 0), (Color4B{0, 0, 0, 255}));
    }
}

} // namespace
