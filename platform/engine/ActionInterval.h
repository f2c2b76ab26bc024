#pragma once

#include "Action.h"
#include "Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ProgressTarget;

/// An action spread over its duration: each step adds the frame's dt and applies elapsed/duration.
/// A 0-second one completes on its first step, never inside runAction.
/// Usage: `node->runAction(Sequence::create(MoveTo::create(1.f, {10, 20}), CallFunc::create(fn), nullptr));`
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float seconds);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] ActionInterval* reverse() const override;
    [[nodiscard]] double getElapsed() const { return m_elapsed; }

protected:
    ActionInterval() = default;

    double m_elapsed = 0.0;
};

/// Actions one after another. Arguments may end with a conventional nullptr, which is ignored.
/// A sequence stopped from inside one of its steps (stop by tag in a call step) goes no further.
class Sequence : public ActionInterval {
public:
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        return create(std::vector<FiniteTimeAction*>{toAction(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);   ///< null entries are skipped
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] Sequence* reverse() const override;

private:
    static FiniteTimeAction* toAction(FiniteTimeAction* action) { return action; }
    static FiniteTimeAction* toAction(std::nullptr_t) { return nullptr; }

    std::vector<FiniteTimeAction*> m_actions;                  // retained
    std::vector<double> m_starts;                              // start time of each, seconds
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

/// Actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... Actions>
    static Spawn* create(Actions... actions) {
        return create(std::vector<FiniteTimeAction*>{toAction(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);      ///< null entries are skipped
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] Spawn* reverse() const override;

private:
    static FiniteTimeAction* toAction(FiniteTimeAction* action) { return action; }
    static FiniteTimeAction* toAction(std::nullptr_t) { return nullptr; }

    std::vector<FiniteTimeAction*> m_actions;                  // retained
    std::vector<bool> m_finished;                              // each instant step runs once
};

/// An action `times` times over (a 32-bit unsigned count).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, std::uint32_t times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] Repeat* reverse() const override;

private:
    FiniteTimeAction* m_inner = nullptr;                       // retained
    std::uint32_t m_times = 0;
    std::uint32_t m_completed = 0;
    bool m_innerStarted = false;
};

/// An action over and over until stopped; the time past each end carries into the next round.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override { return false; }
    [[nodiscard]] RepeatForever* reverse() const override;

private:
    ActionInterval* m_inner = nullptr;                         // retained
};

/// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    void update(float) override {}
    [[nodiscard]] DelayTime* reverse() const override { return create(m_duration); }
};

/// Moves by a vector from where the node is when it starts. A node moved by something else meanwhile
/// (another move, a pager recycling it) keeps that move: the two add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] MoveBy* reverse() const override { return create(m_duration, -m_delta); }

protected:
    Vec2 m_delta;
    Vec2 m_start;
    Vec2 m_lastSet;         // where the last update put the node
    bool m_stacking = true; // MoveTo: off, the last update wins
};

/// Moves to a point; the last update wins when two run at once.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    [[nodiscard]] MoveBy* reverse() const override;

private:
    Vec2 m_end;
};

/// Moves by a vector in `jumps` arcs of the given height.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float seconds, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] JumpBy* reverse() const override { return create(m_duration, -m_delta, m_height, m_jumps); }

protected:
    Vec2 m_delta;
    Vec2 m_start;
    float m_height = 0.f;
    int m_jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float seconds, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    [[nodiscard]] JumpBy* reverse() const override;

private:
    Vec2 m_end;
};

/// Scales to x and y factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1.f, m_endY = 1.f;
    float m_startX = 1.f, m_startY = 1.f;
    float m_deltaX = 0.f, m_deltaY = 0.f;
};

/// Multiplies the scale the node has when it starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float scale);
    static ScaleBy* create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    [[nodiscard]] ScaleBy* reverse() const override;
};

/// Turns to an angle (degrees, clockwise) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_end = 0.f, m_start = 0.f, m_delta = 0.f;
};

/// Turns by an angle in degrees, clockwise positive.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] RotateBy* reverse() const override { return create(m_duration, -m_delta); }

private:
    float m_delta = 0.f, m_start = 0.f;
};

/// Skews to angles in degrees.
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float seconds, float skewX, float skewY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 0.f, m_endY = 0.f;
    float m_startX = 0.f, m_startY = 0.f;
    float m_deltaX = 0.f, m_deltaY = 0.f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float seconds, float deltaX, float deltaY);
    void startWithTarget(Node* target) override;
    [[nodiscard]] SkewBy* reverse() const override;

private:
    float m_byX = 0.f, m_byY = 0.f;
};

/// Fades from the opacity the node has when it starts to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

/// Fades to 255 from the current opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    [[nodiscard]] FadeTo* reverse() const override;
};

/// Fades to 0 from the current opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    [[nodiscard]] FadeTo* reverse() const override;
};

/// Tints to a colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float seconds, const Color3B& color) { return create(seconds, color.r, color.g, color.b); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_to;
    Color3B m_from;
};

/// Tints by signed amounts per channel from the colour at the start, clamped to 0..255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float seconds, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] TintBy* reverse() const override;

private:
    int16_t m_deltaR = 0, m_deltaG = 0, m_deltaB = 0;
    Color3B m_from;
};

/// Drives a progress node's percentage from its current value.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float seconds, float percentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTarget* m_progress = nullptr;
    float m_from = 0.f;
    float m_to = 0.f;
};

/// Drives a progress node's percentage between two values.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float seconds, float fromPercentage, float toPercentage);
    void startWithTarget(Node* target) override;
    [[nodiscard]] ProgressFromTo* reverse() const override { return create(m_duration, m_fixedTo, m_fixedFrom); }

private:
    float m_fixedFrom = 0.f;
    float m_fixedTo = 0.f;
};

} // namespace engine
