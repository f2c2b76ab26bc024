#pragma once

#include "Scene.h"

namespace engine {

/// A timed wrapper that swaps two scenes with the callbacks a real transition gives:
/// on entering, the outgoing scene's exit-transition-started and the incoming scene's enter;
/// at the end, the outgoing scene's exit (then it is released) and, at the next frame, once the
/// incoming scene runs in the transition's place, its entry-transition-finished.
/// Both scenes keep running (actions, timers) while it lasts. Run it with Director::replaceScene.
class TransitionScene : public Scene {
public:
    enum class Orientation { LEFT_OVER, RIGHT_OVER, UP_OVER, DOWN_OVER };

    static TransitionScene* create(float durationSeconds, Scene* inScene);
    virtual bool initWithDuration(float durationSeconds, Scene* inScene);

    [[nodiscard]] Scene* getInScene() const { return m_inScene.get(); }
    [[nodiscard]] Scene* getOutScene() const { return m_outScene.get(); }
    [[nodiscard]] float getDuration() const { return m_duration; }
    [[nodiscard]] float getProgress() const;                   ///< 0 at the start, 1 at the end
    [[nodiscard]] bool isFinished() const { return m_finished; }
    void setOutScene(Scene* outScene);                         ///< the Director, at the swap
    /// The Director, when the incoming scene takes the transition's place: from then on the
    /// transition's exit leaves it alone. A transition replaced before that exits it too.
    void handOverInScene() { m_handedOver = true; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;                            ///< drives the picture, not the timing
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionScene() = default;
    /// The picture at progress t: subclasses move or scale the incoming scene; restored at the end.
    virtual void applyProgress(float t);
    /// Which scene is drawn last (on top) at progress t.
    [[nodiscard]] virtual bool drawsInSceneOnTop(float t) const;

private:
    void finish();

    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0.f;
    double m_elapsed = 0.0;
    bool m_finished = false;
    bool m_handedOver = false;
};

/// Through a colour: the outgoing scene shows for the first half, the incoming one for the second.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float durationSeconds, Scene* inScene, const Color3B& color = Color3B::BLACK);
    [[nodiscard]] const Color3B& getFadeColor() const { return m_fadeColor; }

protected:
    bool drawsInSceneOnTop(float t) const override { return t >= 0.5f; }

private:
    Color3B m_fadeColor = Color3B::BLACK;
};

/// A flip around an angled axis: the outgoing scene turns away, then the incoming one turns in.
class TransitionFlipAngular : public TransitionScene {
public:
    static TransitionFlipAngular* create(float durationSeconds, Scene* inScene,
                                         Orientation orientation = Orientation::RIGHT_OVER);
    [[nodiscard]] Orientation getOrientation() const { return m_orientation; }

protected:
    void applyProgress(float t) override;
    bool drawsInSceneOnTop(float t) const override { return t >= 0.5f; }

private:
    Orientation m_orientation = Orientation::RIGHT_OVER;
};

/// The incoming scene grows from nothing while turning.
class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float durationSeconds, Scene* inScene);

protected:
    void applyProgress(float t) override;
};

/// The incoming scene slides in from one side over the outgoing one.
class TransitionSlideIn : public TransitionScene {
public:
    enum class Side { LEFT, RIGHT, BOTTOM, TOP };
    static TransitionSlideIn* create(float durationSeconds, Scene* inScene, Side from);
    [[nodiscard]] Side getSide() const { return m_side; }

protected:
    void applyProgress(float t) override;

private:
    Side m_side = Side::LEFT;
};

/// The conventional names of the four slides.
struct TransitionSlideInL {
    static TransitionSlideIn* create(float d, Scene* s) { return TransitionSlideIn::create(d, s, TransitionSlideIn::Side::LEFT); }
};
struct TransitionSlideInR {
    static TransitionSlideIn* create(float d, Scene* s) { return TransitionSlideIn::create(d, s, TransitionSlideIn::Side::RIGHT); }
};
struct TransitionSlideInB {
    static TransitionSlideIn* create(float d, Scene* s) { return TransitionSlideIn::create(d, s, TransitionSlideIn::Side::BOTTOM); }
};
struct TransitionSlideInT {
    static TransitionSlideIn* create(float d, Scene* s) { return TransitionSlideIn::create(d, s, TransitionSlideIn::Side::TOP); }
};

} // namespace engine
