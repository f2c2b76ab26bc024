#pragma once

#include "EventListenerTouchOneByOne.h"
#include "Node.h"
#include "Ref.h"

#include <functional>

namespace engine {

class Event;
class Touch;

/// Tells quick sideways (or up and down) swipes that begin inside its box: a touch that ends within
/// `kMaxSeconds` of its start, having travelled at least `kMinDistance` along an axis, is reported with
/// its direction. It watches without claiming the touch for itself alone: it never swallows and never
/// cancels, so whatever lies below still hears every touch (after it: add it after the nodes it
/// covers). Time is the frames' time while a touch is tracked. Main thread only.
/// Usage: `auto* swipe = SwipeGestureRecognizer::create(); swipe->setContentSize(size);
///         swipe->setDirectionMask(SwipeGestureRecognizer::RIGHT | SwipeGestureRecognizer::LEFT);
///         swipe->setOnSwipe([this](SwipeGestureRecognizer* g) { didSwipe(g); }); pager->addChild(swipe);`
class SwipeGestureRecognizer : public Node {
public:
    enum Direction : int { NONE = 0, RIGHT = 1, LEFT = 2, UP = 4, DOWN = 8 };
    using SwipeCallback = std::function<void(SwipeGestureRecognizer*)>;

    static constexpr float kMaxSeconds = 0.301f;   ///< a swipe lasts less than this
    static constexpr float kMinDistance = 60.f;    ///< window units along the swipe's axis

    static SwipeGestureRecognizer* create();
    ~SwipeGestureRecognizer() override;
    bool init() override;

    /// The directions reported (bits of `Direction`); others are ignored. Default: all four.
    void setDirectionMask(int mask) { m_directionMask = mask; }
    [[nodiscard]] int getDirectionMask() const { return m_directionMask; }
    /// Stored for callers that ask; touches are never cancelled here.
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    [[nodiscard]] bool getCancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setOnSwipe(SwipeCallback callback) { m_onSwipe = std::move(callback); }
    /// The direction of the swipe being reported (or last reported); NONE before any.
    [[nodiscard]] Direction getDirection() const { return m_direction; }
    /// Begin to end of the reported swipe, window units.
    [[nodiscard]] Vec2 getTranslation() const { return m_translation; }

private:
    SwipeGestureRecognizer() = default;
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    void tick(float dt);

    RefPtr<EventListenerTouchOneByOne> m_listener;
    SwipeCallback m_onSwipe;
    int m_directionMask = RIGHT | LEFT | UP | DOWN;
    bool m_cancelsTouchesInView = false;
    int m_touchId = -1;
    Vec2 m_start;
    float m_elapsed = 0.f;
    Direction m_direction = NONE;
    Vec2 m_translation;
};

} // namespace engine
