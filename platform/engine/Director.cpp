/*
 * Drives the frame and decides when scenes enter and leave. Scene requests only fill m_nextScene;
 * mainLoop() carries them out at the start of a frame through swapScene(), then handles input,
 * actions, timers, sounds, queued tasks and drawing in that order. m_nextSceneAlreadyEntered tells
 * a scene coming out of a finished transition from a fresh one, so its onEnter() is not sent
 * twice. end() also only sets a flag, and the next mainLoop() call does the teardown.
 */
#include "Director.h"

#include "ActionManager.h"
#include "AudioEngine.h"
#include "EventDispatcher.h"
#include "GLView.h"
#include "Log.h"
#include "MainThreadQueue.h"
#include "Scene.h"
#include "Scheduler.h"
#include "TransitionScene.h"

namespace engine {

Director* Director::getInstance() {
    static Director* director = new Director; // never destroyed: nodes may be released at exit
    return director;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_eventDispatcher(EventDispatcher::create()) {}

void Director::setOpenGLView(GLView* view) { m_openGLView = view; }

GLView* Director::getOpenGLView() const { return m_openGLView.get(); }

Size Director::getWinSize() const { return m_openGLView ? m_openGLView->getDesignResolutionSize() : Size::ZERO; }

Size Director::getVisibleSize() const { return m_openGLView ? m_openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return m_openGLView ? m_openGLView->getVisibleOrigin() : Vec2::ZERO; }

void Director::setAnimationInterval(double seconds) {
    // Zero, negative and NaN values fail the test and leave the interval as it was.
    if (seconds > 0.0) m_animationInterval = seconds;
}

EventDispatcher* Director::getEventDispatcher() const { return m_eventDispatcher.get(); }

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    // Null is ignored because mainLoop() and reset() use the dispatcher without testing it.
    if (dispatcher) m_eventDispatcher = dispatcher;
}

void Director::runWithScene(Scene* scene) {
    if (m_runningScene) logWarning("DIRECTOR: runWithScene while a scene runs; replacing it");
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("DIRECTOR: replaceScene given no scene; ignored");
        return;
    }
    // The last request before the swap wins: after replacing with A and then B in one frame, A
    // never enters.
    m_nextScene = scene;
    m_nextSceneAlreadyEntered = false;
}

// For a scene that has already had its onEnter(): swapScene() then sends it only
// onEnterTransitionDidFinish().
void Director::replaceSceneAfterTransition(Scene* scene) {
    // A replace asked for meanwhile wins: the swap then exits the transition with its incoming scene.
    if (!scene || m_nextScene) return;
    m_nextScene = scene;
    m_nextSceneAlreadyEntered = true;
}

Scene* Director::getRunningScene() const { return m_runningScene.get(); }

void Director::end() { m_endRequested = true; }

void Director::swapScene() {
    // Both fields are emptied before any callback runs, so a replaceScene() made from onExit() or
    // onEnter() is kept for the next frame.
    RefPtr<Scene> next = std::move(m_nextScene);
    const bool alreadyEntered = std::exchange(m_nextSceneAlreadyEntered, false);
    auto* transition = dynamic_cast<TransitionScene*>(next.get());
    if (transition && !alreadyEntered && transition->getInScene() == m_runningScene.get()) {
        logWarning("DIRECTOR: a transition to the scene that already runs; ignored");
        return;
    }
    RefPtr<Scene> old = std::move(m_runningScene);
    // Replacing the running scene with itself sends neither exit nor enter calls, and no cleanup
    // that would strip a scene still in use.
    const bool sameScene = old == next;
    if (old && !sameScene) {
        if (transition && !alreadyEntered) {
            transition->setOutScene(old.get()); // the transition exits it when it ends
        } else if (alreadyEntered) {
            if (auto* finished = dynamic_cast<TransitionScene*>(old.get())) finished->handOverInScene();
            old->onExit(); // the finished transition wrapper; its scenes are already settled
            old->cleanup();
        } else {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
        }
    }
    // The outgoing scene goes before the new one enters, unless a transition holds it.
    old.reset();
    // Set before onEnter(), so getRunningScene() already answers with the new scene there. As
    // onEnter() may reach reset(), which takes the scene away again, the code checks that it still
    // runs before reporting the transition as finished.
    m_runningScene = next;
    if (alreadyEntered) {
        next->onEnterTransitionDidFinish();
    } else if (!sameScene) {
        next->onEnter();
        // A plain replace has no transition to wait for.
        if (!transition && m_runningScene == next) next->onEnterTransitionDidFinish();
    }
}

void Director::tearDownRunningScene() {
    m_nextScene.reset();
    m_nextSceneAlreadyEntered = false;
    if (RefPtr<Scene> old = std::move(m_runningScene)) {
        // A scene that is not running gets no exit calls, only the cleanup.
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
}

void Director::mainLoop(float dt) {
    if (m_ended) {
        AutoreleasePool::shared().drain();
        return;
    }
    if (m_endRequested) {
        tearDownRunningScene();
        if (m_openGLView) m_openGLView->end();
        m_ended = true;
        AutoreleasePool::shared().drain();
        return;
    }
    // While not animating, no input is taken, no time passes and no frame is counted; only the
    // pool is emptied, so autoreleased objects do not pile up.
    if (!m_animating) {
        AutoreleasePool::shared().drain();
        return;
    }

    // Swapping first lets the whole frame, from input to drawing, run with the new scene in place.
    if (m_nextScene) swapScene();
    if (m_openGLView) {
        std::vector<InputEvent> events = m_openGLView->takeQueuedInput();
        if (!events.empty()) {
            // Holds the dispatcher through the call, as a listener may install another one with
            // setEventDispatcher().
            RefPtr<EventDispatcher> dispatcher = m_eventDispatcher;
            dispatcher->dispatchInput(events);
        }
    }
    m_actionManager->update(dt);
    m_scheduler->update(dt);
    // Sounds advance on the same virtual clock; their finish callbacks run here, on the main thread.
    AudioEngine::shared().update(dt);
    MainThreadQueue::shared().drain();
    if (m_drawRequested && m_drawFunction && m_runningScene) {
        // Cleared before drawing, so a request made by the draw function counts for the next
        // frame. Without a scene or draw function the request stays pending.
        m_drawRequested = false;
        RefPtr<Scene> scene = m_runningScene;
        m_drawFunction(*scene);
    }
    ++m_totalFrames;
    // Comes last, so objects autoreleased during the frame stay alive until its end.
    AutoreleasePool::shared().drain();
}

// The scene goes first, while the action manager, scheduler and dispatcher its exit calls may use
// are still there. The final drain is limited to 8 rounds, so objects that keep autoreleasing
// others cannot hold it forever.
void Director::reset() {
    tearDownRunningScene();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    if (m_openGLView) m_openGLView->clearQueuedInput();
    m_openGLView.reset();
    m_eventDispatcher->reset();
    m_eventDispatcher = EventDispatcher::create(); // drops a replacement installed by a test
    m_drawFunction = {};
    MainThreadQueue::shared().clear();
    m_projection = Projection::TwoD;
    m_animationInterval = 1.0 / 60.0;
    m_totalFrames = 0;
    m_animating = true;
    m_endRequested = false;
    m_ended = false;
    m_drawRequested = false;
    // Releasing objects may autorelease others (a destructor creating a node); drain until quiet.
    for (int round = 0; round < 8 && AutoreleasePool::shared().size() > 0; ++round) AutoreleasePool::shared().drain();
}

} // namespace engine
