/*
 * Runs two scenes together for a set time, then passes the incoming one to the Director. onEnter
 * starts the incoming scene, a per-frame update that advances the picture, and a one-shot timer
 * that calls finish. finish settles the effect, retires the outgoing scene and requests the swap.
 * Until m_handedOver is set, onExit and cleanup still have the incoming scene to stop. setOutScene
 * must come before onEnter for the outgoing scene to be told that its exit has begun.
 */
#include "TransitionScene.h"

#include "Director.h"
#include "Log.h"

#include <algorithm>

namespace engine {

namespace {
constexpr const char* kFinishKey = "TransitionScene.finish";

template <class T, class... Args>
T* make(float duration, Scene* inScene, Args&&... args) {
    auto* t = new T(std::forward<Args>(args)...);
    if (!t->initWithDuration(duration, inScene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}
} // namespace

// Repeats the steps of make, which cannot reach this class's protected constructor.
TransitionScene* TransitionScene::create(float durationSeconds, Scene* inScene) {
    auto* t = new TransitionScene();
    if (!t->initWithDuration(durationSeconds, inScene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionScene::initWithDuration(float durationSeconds, Scene* inScene) {
    // A transition is refused as the incoming scene, so transitions never nest.
    if (!inScene || dynamic_cast<TransitionScene*>(inScene)) {
        logWarning("TRANSITION: needs a plain scene to bring in");
        return false;
    }
    if (!Scene::init()) return false;
    m_inScene = inScene;
    m_duration = std::max(0.f, durationSeconds);
    return true;
}

float TransitionScene::getProgress() const {
    // A zero duration skips the division and reads 0 until finish, then 1.
    if (m_finished || m_duration <= 0.f) return m_finished ? 1.f : 0.f;
    return static_cast<float>(std::min(1.0, m_elapsed / m_duration));
}

void TransitionScene::setOutScene(Scene* outScene) { m_outScene = outScene; }

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (m_outScene) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    // Sets the starting picture before the first update, so the incoming scene is not drawn in its
    // final place for a frame.
    applyProgress(0.f);
    scheduleUpdate();
    scheduleOnce([this](float) { finish(); }, m_duration, kFinishKey);
}

void TransitionScene::finish() {
    if (m_finished) return;
    // Set first, so getProgress reads 1 and a later update or finish does nothing.
    m_finished = true;
    unscheduleUpdate();
    applyProgress(1.f);
    // Restore what the effect changed on the incoming scene.
    m_inScene->setPosition(Vec2::ZERO);
    m_inScene->setScale(1.f);
    m_inScene->setRotation(0.f);
    // Moving the reference out empties m_outScene, so onExit and cleanup cannot end the scene a
    // second time; the local holds it through both calls.
    if (RefPtr<Scene> out = std::move(m_outScene)) {
        out->onExit();
        out->cleanup();
    }
    Director::getInstance()->replaceSceneAfterTransition(m_inScene.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Handover comes after finish, so a transition replaced between the two still stops the
    // incoming scene below.
    if (m_handedOver) return;
    // Replaced before the incoming scene took its place: neither scene stays.
    if (RefPtr<Scene> out = std::move(m_outScene)) {
        out->onExit();
        out->cleanup();
    }
    if (m_inScene->isRunning()) {
        m_inScene->onExitTransitionDidStart();
        m_inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // Still set only if neither finish nor onExit has ended it.
    if (m_outScene) m_outScene->cleanup();
    if (!m_handedOver) m_inScene->cleanup();
}

void TransitionScene::applyProgress(float) {}

bool TransitionScene::drawsInSceneOnTop(float) const { return true; }

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    const float t = getProgress();
    const bool inOnTop = drawsInSceneOnTop(t);
    // The scene visited second covers the first; a missing outgoing scene is skipped.
    Scene* first = inOnTop ? m_outScene.get() : m_inScene.get();
    Scene* second = inOnTop ? m_inScene.get() : m_outScene.get();
    if (first) first->visit(renderer, parentToWorld);
    if (second) second->visit(renderer, parentToWorld);
}

void TransitionScene::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    applyProgress(getProgress());
}

TransitionFade* TransitionFade::create(float durationSeconds, Scene* inScene, const Color3B& color) {
    auto* t = make<TransitionFade>(durationSeconds, inScene);
    if (t) t->m_fadeColor = color;
    return t;
}

TransitionFlipAngular* TransitionFlipAngular::create(float durationSeconds, Scene* inScene, Orientation orientation) {
    auto* t = make<TransitionFlipAngular>(durationSeconds, inScene);
    if (t) t->m_orientation = orientation;
    return t;
}

// The x scale stays 0 until t = 0.5, while the outgoing scene is on top; it is 0.5 at t = 0.75 and
// 1 at the end.
void TransitionFlipAngular::applyProgress(float t) {
    // The incoming scene narrows to nothing during the first half and widens back in the second.
    getInScene()->setScaleX(t < 0.5f ? 0.f : (t - 0.5f) * 2.f);
}

TransitionRotoZoom* TransitionRotoZoom::create(float durationSeconds, Scene* inScene) {
    return make<TransitionRotoZoom>(durationSeconds, inScene);
}

void TransitionRotoZoom::applyProgress(float t) {
    Scene* in = getInScene();
    // The middle anchor makes the scene grow and turn about its centre.
    in->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    in->setScale(t);
    // Two full turns, unwinding to upright: 720 degrees at t = 0, 360 at 0.5, 0 at 1.
    in->setRotation(720.f * (1.f - t));
}

TransitionSlideIn* TransitionSlideIn::create(float durationSeconds, Scene* inScene, Side from) {
    auto* t = make<TransitionSlideIn>(durationSeconds, inScene);
    if (t) t->m_side = from;
    return t;
}

void TransitionSlideIn::applyProgress(float t) {
    const Size win = Director::getInstance()->getWinSize();
    // The share of the way still to go, not a side: from TOP with a height of 640, y is 640 at t =
    // 0, 160 at 0.75 and 0 at 1.
    const float left = 1.f - t;
    Vec2 start;
    switch (m_side) {
    case Side::LEFT: start = {-win.width, 0.f}; break;
    case Side::RIGHT: start = {win.width, 0.f}; break;
    case Side::BOTTOM: start = {0.f, -win.height}; break;
    case Side::TOP: start = {0.f, win.height}; break;
    }
    getInScene()->setPosition(start * left);
}

} // namespace engine
