/*
 * Drives the Director one frame at a time through mainLoop() and compares a string log with the
 * exact order expected. Scenes, an action, a dispatcher and a pooled object append to the same
 * log, so one comparison shows both what ran and in which order. Scene changes and the end of the
 * run are only requested by a call and take effect in a later frame, so tests look at the log
 * before and after running one.
 */
#include "Action.h"
#include "Application.h"
#include "Director.h"
#include "EngineReset.h"
#include "EventDispatcher.h"
#include "GLView.h"
#include "MainThreadQueue.h"
#include "Scene.h"
#include "TransitionScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace engine;

namespace {

// A sixtieth of a second, so that durations turn into whole frame counts: 0.5 s is 30 frames.
constexpr float kDt = 1.f / 60.f;

class DirectorTest : public ::testing::Test {
protected:
    // Resets before the test as well as after it, so that nothing left by other tests in the same
    // process counts here.
    void SetUp() override {
        resetEngineState();
        m_view = GLView::createWithRect("test", Rect{0, 0, 800, 600});
        director()->setOpenGLView(m_view);
    }
    void TearDown() override { resetEngineState(); }
    static Director* director() { return Director::getInstance(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) director()->mainLoop(kDt);
    }

    GLView* m_view = nullptr;
    std::vector<std::string> m_log; // outlives the reset in TearDown, which destroys the scenes
};

/// A scene that logs its life-cycle callbacks under a name.
class LoggingScene : public Scene {
public:
    // Sets the log and the label before init(). The caller gets no reference of its own: the scene
    // lives on only if something retains it before the pool drains. The log must outlive the
    // scene, because the destructor writes to it.
    static LoggingScene* create(std::vector<std::string>* log, std::string name) {
        auto* s = new LoggingScene();
        s->m_log = log;
        s->m_label = std::move(name);
        s->init();
        s->autorelease();
        return s;
    }
    ~LoggingScene() override { m_log->push_back(m_label + ".destroyed"); }
    void onEnter() override {
        // Logged ahead of the base call, so the scene's own line comes before anything that call
        // sets off.
        m_log->push_back(m_label + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back(m_label + ".entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log->push_back(m_label + ".exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back(m_label + ".exit");
        Scene::onExit();
    }
    void update(float) override { m_log->push_back("update"); }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
};

// An action that is not done until it is destroyed, so it logs once for each frame in which it is
// stepped.
class LoggingAction : public FiniteTimeAction {
public:
    explicit LoggingAction(std::vector<std::string>* log) : m_log(log) { autorelease(); }
    void step(float) override { m_log->push_back("action"); }
    bool isDone() const override { return false; }

private:
    std::vector<std::string>* m_log;
};

class LoggingDispatcher : public EventDispatcher {
public:
    explicit LoggingDispatcher(std::vector<std::string>* log) : m_log(log) { autorelease(); }
    // Takes the place of real dispatch: an event is logged with its x cut to an int and reaches no
    // listener.
    void dispatchInput(const std::vector<InputEvent>& events) override {
        for (const InputEvent& e : events) {
            m_log->push_back("input " + std::to_string(static_cast<int>(e.location.x)));
        }
    }

private:
    std::vector<std::string>* m_log;
};

// Marks the moment the autorelease pool drains. The constructor leaves autorelease() to the
// caller, so that the pool holds the only reference and the drain destroys the object.
class Dying : public Ref {
public:
    explicit Dying(std::vector<std::string>* log) : m_log(log) {}
    ~Dying() override { m_log->push_back("pool"); }

private:
    std::vector<std::string>* m_log;
};

TEST_F(DirectorTest, FrameRunsSwapInputActionsUpdatesTimersQueueDrawPoolInOrder) {
    std::vector<std::string>& log = m_log;
    director()->setEventDispatcher(new LoggingDispatcher(&log));
    director()->setDrawFunction([&log](Scene&) { log.push_back("draw"); });
    LoggingScene* scene = LoggingScene::create(&log, "scene");
    scene->runAction(new LoggingAction(&log)); // waits until the scene enters
    scene->scheduleUpdate();
    scene->schedule([&log](float) { log.push_back("timer"); }, "timer");
    director()->runWithScene(scene);
    EXPECT_TRUE(log.empty()) << "nothing happens inside runWithScene";

    m_view->queueInput(InputEvent{InputEvent::Kind::TouchBegan, 1, Vec2{12, 5}, 0});
    MainThreadQueue::shared().post([&log] { log.push_back("queue"); });
    (new Dying(&log))->autorelease();
    director()->requestDraw();
    // This one frame both swaps the scene in and runs its action, update and timer, so the scene's
    // enter lines must come first.
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"scene.enter", "scene.entered", "input 12", "action", "update", "timer",
                                             "queue", "draw", "pool"}));
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"action", "update", "timer"})) << "drawing only when asked";
    // The frame that brought the scene in counts too.
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, ReplaceTakesEffectAtTheNextFrame) {
    std::vector<std::string>& log = m_log;
    director()->runWithScene(LoggingScene::create(&log, "a"));
    frames(1);
    log.clear();
    LoggingScene* b = LoggingScene::create(&log, "b");
    director()->replaceScene(b);
    EXPECT_TRUE(log.empty());
    EXPECT_NE(director()->getRunningScene(), b);
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    // Without a transition the scenes do not overlap: the old one is destroyed before the new one
    // enters.
    EXPECT_EQ(log, (std::vector<std::string>{"a.exitStart", "a.exit", "a.destroyed", "b.enter", "b.entered"}));
}

TEST_F(DirectorTest, TransitionsFireTheCallbacksOfARealOne) {
    using Make = std::function<Scene*(Scene*)>;
    // The last column is the duration in frames at 60 a second: 0.1 s is 6, 0.5 s is 30 and 1.5 s
    // is 90.
    const std::vector<std::tuple<std::string, Make, int>> kinds = {
        {"fade", [](Scene* s) { return TransitionFade::create(0.5f, s, Color3B::WHITE); }, 30},
        {"angular flip", [](Scene* s) { return TransitionFlipAngular::create(0.1f, s); }, 6},
        {"rotate and zoom", [](Scene* s) { return TransitionRotoZoom::create(0.5f, s); }, 30},
        {"slide from the left", [](Scene* s) { return TransitionSlideInL::create(1.5f, s); }, 90},
        {"slide from the right", [](Scene* s) { return TransitionSlideInR::create(1.5f, s); }, 90},
        {"slide from the bottom", [](Scene* s) { return TransitionSlideInB::create(1.5f, s); }, 90},
        {"slide from the top", [](Scene* s) { return TransitionSlideInT::create(1.5f, s); }, 90},
    };
    for (const auto& [name, make, frameCount] : kinds) {
        SCOPED_TRACE(name);
        std::vector<std::string>& log = m_log;
        // On the first pass no scene is running yet; on later ones this replaces the previous
        // pass's "b", whose closing lines the clear below drops.
        director()->replaceScene(LoggingScene::create(&log, "a"));
        frames(1);
        log.clear();
        LoggingScene* b = LoggingScene::create(&log, "b");
        director()->replaceScene(make(b));
        frames(1);
        EXPECT_EQ(log, (std::vector<std::string>{"a.exitStart", "b.enter"}));
        // One frame has run and one is kept for the end. For the 6-frame flip that is 1 + 4 + 1,
        // so the log must stay unchanged through frame 5.
        frames(frameCount - 2);
        EXPECT_EQ(log.size(), 2u) << "still under way";
        frames(1); // the last frame of the duration ends it
        EXPECT_EQ(log, (std::vector<std::string>{"a.exitStart", "b.enter", "a.exit", "a.destroyed"}));
        frames(1); // the next frame puts the new scene in its place
        EXPECT_EQ(director()->getRunningScene(), b);
        EXPECT_EQ(log, (std::vector<std::string>{"a.exitStart", "b.enter", "a.exit", "a.destroyed", "b.entered"}));
        // Slides move the incoming scene and other kinds scale it, so both must be back at their
        // resting values once it runs alone.
        EXPECT_EQ(b->getPosition(), Vec2::ZERO);
        EXPECT_EQ(b->getScaleX(), 1.f);
    }
}

TEST_F(DirectorTest, ReplacingATransitionUnderWayEndsBothOfItsScenes) {
    std::vector<std::string>& log = m_log;
    director()->runWithScene(LoggingScene::create(&log, "a"));
    frames(1);
    director()->replaceScene(TransitionSlideInL::create(1.5f, LoggingScene::create(&log, "b")));
    // Two of the slide's 90 frames, so both scenes are on stage. "a" has already had its exitStart
    // and "b" its enter, which the clear removes; "b" gets its exitStart later without ever having
    // logged "entered".
    frames(2);
    log.clear();
    director()->replaceScene(LoggingScene::create(&log, "c"));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.exit", "a.destroyed", "b.exitStart", "b.exit", "b.destroyed", "c.enter",
                                             "c.entered"}));
}

TEST_F(DirectorTest, ReplacingAFinishedTransitionBeforeItsHandOverEndsTheIncomingScene) {
    std::vector<std::string>& log = m_log;
    director()->runWithScene(LoggingScene::create(&log, "a"));
    frames(1);
    LoggingScene* b = LoggingScene::create(&log, "b");
    // In the frame the transition ends, a later timer of the incoming scene replaces it again.
    b->scheduleOnce([&log](float) { director()->replaceScene(LoggingScene::create(&log, "c")); }, 0.1f, "again");
    director()->replaceScene(TransitionFlipAngular::create(0.1f, b));
    // Six frames make 0.1 s, so the flip ends and the timer fires in the same frame. The request
    // for "c" then waits for the seventh, which would otherwise hand over to "b".
    frames(6);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b.exitStart", "b.exit", "b.destroyed", "c.enter", "c.entered"}));
    EXPECT_NE(director()->getRunningScene(), b);
}

TEST_F(DirectorTest, ATransitionToTheRunningSceneIsIgnored) {
    std::vector<std::string>& log = m_log;
    LoggingScene* a = LoggingScene::create(&log, "a");
    director()->runWithScene(a);
    frames(1);
    log.clear();
    director()->replaceScene(TransitionFade::create(0.5f, a));
    // More than the 30 frames the fade would take, so a transition that had started would show in
    // the log by now.
    frames(40);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(a->isRunning());
}

TEST_F(DirectorTest, EndTearsTheSceneDownAtTheNextFrame) {
    std::vector<std::string>& log = m_log;
    director()->runWithScene(LoggingScene::create(&log, "a"));
    frames(1);
    // Only a request; the scene stays until the next frame, which then leaves no running scene.
    director()->end();
    EXPECT_TRUE(director()->isEndRequested());
    frames(1);
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "a.destroyed");
}

TEST_F(DirectorTest, DesignResolutionWithNoBorderCropsAndConvertsTouches) {
    m_view->setFrameSize(1600, 900);
    // The larger of 1600 / 800 = 2 and 900 / 600 = 1.5 is the scale, so 900 / 2 = 450 units of
    // height are visible. The other 150 are cut off equally, 75 at the bottom and 75 at the top.
    m_view->setDesignResolutionSize(800, 600, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(director()->getWinSize(), (Size{800, 600}));
    EXPECT_EQ(director()->getVisibleSize(), (Size{800, 450}));
    EXPECT_EQ(director()->getVisibleOrigin(), (Vec2{0, 75}));
    m_view->queueInput(InputEvent{InputEvent::Kind::TouchBegan, 0, Vec2{800, 450}, 0});
    const std::vector<InputEvent> queued = m_view->takeQueuedInput();
    ASSERT_EQ(queued.size(), 1u);
    // Divided by the scale of 2, (800, 450) is (400, 225); adding the visible origin (0, 75) gives
    // (400, 300), the middle of the design area.
    EXPECT_EQ(queued[0].location, (Vec2{400, 300}));
}

TEST_F(DirectorTest, ResetRestoresTheSdkLevelAndEmptiesTheFrame) {
    Application::setAndroidSdkLevel(22);
    MainThreadQueue::shared().post([] { FAIL() << "a reset drops queued work"; });
    resetEngineState();
    EXPECT_EQ(Application::getAndroidSdkLevel(), Application::DEFAULT_ANDROID_SDK_LEVEL);
    // Were the posted work still queued, this frame would run it and fail the test.
    director()->mainLoop(kDt);
}

} // namespace
