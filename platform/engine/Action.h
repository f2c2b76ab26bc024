#pragma once

#include "PoolAllocated.h"
#include "Ref.h"

namespace engine {

class Node;

/// Base of every action: something that changes a node over frames. Run with `Node::runAction`;
/// the ActionManager retains it while it runs. An action starts (reads its start values) at its
/// first step, so one run on a node that is not yet running reads the node as it is when it enters.
class Action : public Ref, public detail::PoolAllocated {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    /// Also when stopped early; clears the target. Inline: a composite's stop calls its base's.
    virtual void stop() { m_target = nullptr; }
    /// Advances by dt seconds of virtual time.
    virtual void step(float dt);
    /// Applies progress t in [0, 1]; the heart of each action.
    virtual void update(float t);
    [[nodiscard]] virtual bool isDone() const;
    /// A new action doing the reverse, or null (with a warning) when this kind has none.
    [[nodiscard]] virtual Action* reverse() const;

    [[nodiscard]] Node* getTarget() const { return m_target; }
    [[nodiscard]] Node* getOriginalTarget() const { return m_originalTarget; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] int getTag() const { return m_tag; }

protected:
    Action() = default;

    Node* m_target = nullptr;          // not retained: a node's actions end with it
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
};

/// An action with a duration in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }
    [[nodiscard]] FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;

    float m_duration = 0.f;
};

} // namespace engine
