#pragma once

#include "Ref.h"
#include "Types.h"

#include <functional>
#include <memory>

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

/// Runs the frame and owns the running scene, the scheduler, the action manager and the event
/// dispatcher. Singleton (never destroyed); main thread only.
/// The frame, `mainLoop(dt)`: the pending scene swap; the queued input; actions; per-frame updates
/// by priority; timers; the run-on-main-thread queue; drawing, when a picture was asked for; the
/// autorelease pool. Time is virtual: the host passes dt.
class Director {
public:
    enum class Projection { TwoD, ThreeD };
    using DrawFunction = std::function<void(Scene& runningScene)>;

    static Director* getInstance();

    // The view and sizes. Without a view every size is zero.
    void setOpenGLView(GLView* view);                          ///< retained
    [[nodiscard]] GLView* getOpenGLView() const;
    [[nodiscard]] Size getWinSize() const;                     ///< the design size, else the frame size
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;
    void setProjection(Projection projection) { m_projection = projection; }
    [[nodiscard]] Projection getProjection() const { return m_projection; }
    void setAnimationInterval(double seconds);                 ///< the platform's frame period
    [[nodiscard]] double getAnimationInterval() const { return m_animationInterval; }

    // Scenes. Both take effect at the start of the next frame, never inside the call.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);                           ///< a scene or a transition wrapping one
    [[nodiscard]] Scene* getRunningScene() const;
    /// Ends the run: the next frame tears the scene down and later frames do nothing.
    void end();
    [[nodiscard]] bool isEndRequested() const { return m_endRequested; }
    [[nodiscard]] bool hasEnded() const { return m_ended; }
    /// While stopped (the app is in the background) frames only drain the autorelease pool.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    [[nodiscard]] bool isAnimating() const { return m_animating; }

    // The frame.
    void mainLoop(float dt);
    [[nodiscard]] unsigned getTotalFrames() const { return m_totalFrames; }

    [[nodiscard]] Scheduler* getScheduler() const { return m_scheduler.get(); }
    [[nodiscard]] ActionManager* getActionManager() const { return m_actionManager.get(); }
    [[nodiscard]] EventDispatcher* getEventDispatcher() const;
    /// Replaces the dispatcher (retained), e.g. with one that records what it is given.
    void setEventDispatcher(EventDispatcher* dispatcher);

    /// Drawing is on demand: the renderer installs the function, whoever wants a picture asks for one,
    /// and the frame's drawing step calls it once with the running scene.
    void setDrawFunction(DrawFunction draw) { m_drawFunction = std::move(draw); }
    void requestDraw() { m_drawRequested = true; }
    [[nodiscard]] bool isDrawRequested() const { return m_drawRequested; }

    /// For transitions: at the next frame `scene`, already entered, replaces the transition and
    /// gets its entry-transition-finished callback.
    void replaceSceneAfterTransition(Scene* scene);

    /// Ends the running scene and clears actions, timers, the input queue, the dispatcher (a fresh
    /// one) and the draw function (whoever draws installs it again).
    /// Part of `engine::resetEngineState()`, which also runs the other facilities' reset hooks.
    void reset();

private:
    Director();
    void swapScene();
    void tearDownRunningScene();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    RefPtr<EventDispatcher> m_eventDispatcher;
    RefPtr<GLView> m_openGLView;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    bool m_nextSceneAlreadyEntered = false;
    Projection m_projection = Projection::TwoD;
    double m_animationInterval = 1.0 / 60.0;
    unsigned m_totalFrames = 0;
    bool m_animating = true;
    bool m_endRequested = false;
    bool m_ended = false;
    bool m_drawRequested = false;
    DrawFunction m_drawFunction;
};

} // namespace engine
