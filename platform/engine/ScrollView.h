#pragma once

#include "EventListenerTouchOneByOne.h"
#include "Layer.h"
#include "Ref.h"
#include "Types.h"

namespace engine {

class Event;
class Renderer;
class ScrollViewDelegate;
class Touch;

/// A window onto content larger than itself. Children added to the view go into its container, whose
/// position is the content offset (0, 0 = the content's bottom-left at the view's bottom-left). One
/// finger drags the container along the allowed axes; on lifting it glides on and slows down, and
/// content pulled past an end springs back (with bounce on) or stops at the end (bounce off). Drawing
/// is cut to the view rectangle. Placed by its bottom-left corner, like every layer. Main thread only.
/// Usage: `auto* v = ScrollView::create({300, 400}); v->setDirection(ScrollView::Direction::VERTICAL);
///         v->addChild(row); v->setContentSize({300, 1200}); v->setContentOffset({0, 400 - 1200});`
class ScrollView : public Layer {
public:
    enum class Direction : int { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    /// A finger must travel this far (view units) before the content follows it; below it a touch is
    /// still a tap for the content's buttons.
    static constexpr float kDragThreshold = 7.f;
    /// Share of the last move's speed kept per 1/60 s once the finger has lifted.
    static constexpr float kDecelerationPerFrame = 0.95f;
    /// Below this speed (view units per 1/60 s) the glide stops.
    static constexpr float kStopSpeed = 0.5f;
    /// The spring back to the nearest end, and an animated `setContentOffset`.
    static constexpr float kBounceSeconds = 0.15f;

    /// `container`: the node to scroll, or null for a new empty one. Null when initialisation fails.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    /// Direction both, bounce and clipping on, touch on (swallowing), no delegate; the container's
    /// content size starts as the view's.
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    using Node::addChild;
    /// Into the container (the container itself goes into the view).
    void addChild(Node* child, int localZOrder) override;
    /// Empties the container; the container stays.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    /// NOTE: a scroll view's content size is its container's (the scrollable extent); the node's own box
    /// is the view rectangle, which `Node::getContentSize` and `getBoundingBox` keep reporting.
    void setContentSize(const Size& size) override;
    [[nodiscard]] const Size& getContentSize() const;

    [[nodiscard]] const Size& getViewSize() const { return m_viewSize; }
    virtual void setViewSize(const Size& size);
    [[nodiscard]] Node* getContainer() const { return m_container; }
    /// Replaces the container (the old one leaves the view, with its children); offset (0, 0).
    void setContainer(Node* container);

    [[nodiscard]] Vec2 getContentOffset() const;
    /// Moves the content at once (stopping a glide or spring), or over `kBounceSeconds` when
    /// `animated`. With bounce off the offset is kept within the ends first. Tells the delegate.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    /// The lowest and highest offsets that keep the content over the view; when the content is the
    /// shorter of the two along an axis, the lowest exceeds the highest (see `clampOffset`).
    [[nodiscard]] Vec2 minContainerOffset() const;
    [[nodiscard]] Vec2 maxContainerOffset() const;
    /// The nearest offset within the ends. Content shorter than the view keeps its left edge at the
    /// view's left and its top edge at the view's top.
    [[nodiscard]] Vec2 clampOffset(Vec2 offset) const;

    [[nodiscard]] Direction getDirection() const { return m_direction; }
    virtual void setDirection(Direction direction) { m_direction = direction; }
    [[nodiscard]] bool isBounceable() const { return m_bounceable; }
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    [[nodiscard]] bool isClippingToBounds() const { return m_clippingToBounds; }
    void setClippingToBounds(bool clipping) { m_clippingToBounds = clipping; }
    /// Off: touches pass by and a drag in progress ends where it is (then springs back if needed).
    void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool swallow);
    [[nodiscard]] bool isSwallowTouches() const;
    /// The view's own listener (scene-graph priority, registered at initialisation).
    [[nodiscard]] EventListenerTouchOneByOne* getTouchListener() const { return m_touchListener.get(); }

    /// True from the first move past `kDragThreshold` until that touch ends or is cancelled; still true
    /// while the content's own listeners hear the end (they come first).
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    /// The content glides or springs after a lift, or an animated offset runs.
    [[nodiscard]] bool isScrolling() const { return m_decelerating || m_animating; }

    [[nodiscard]] ScrollViewDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }

    // The listener's handlers; subclasses override them and call these.
    virtual bool onTouchBegan(Touch* touch, Event* event);   ///< claims one touch inside the view
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ScrollView() = default;
    /// A new listener (autoreleased, not registered) whose callbacks are this view's virtual handlers.
    [[nodiscard]] EventListenerTouchOneByOne* createBoundTouchListener();

private:
    void step(float dt);
    void endDrag();
    void relocateContainer();                 // springs back to the nearest end, when past one
    void moveContainer(Vec2 offset);          // no clamping; tells the delegate when it moved
    [[nodiscard]] bool isShownInScene() const;
    [[nodiscard]] Vec2 alongAxes(Vec2 delta) const;

    Size m_viewSize;
    Node* m_container = nullptr;              // a child of the view
    Direction m_direction = Direction::BOTH;
    bool m_bounceable = true;
    bool m_clippingToBounds = true;
    bool m_touchEnabled = true;
    ScrollViewDelegate* m_delegate = nullptr; // not owned
    RefPtr<EventListenerTouchOneByOne> m_touchListener;

    int m_touchId = -1;                       // the claimed touch, -1 when none
    Vec2 m_touchStart;                        // view space
    Vec2 m_touchPoint;                        // view space, where the content last followed the finger
    bool m_dragging = false;
    Vec2 m_scrollDistance;                    // the last move, view units; the glide's speed per 1/60 s
    bool m_decelerating = false;
    bool m_animating = false;
    Vec2 m_animationFrom;
    Vec2 m_animationTo;
    float m_animationElapsed = 0.f;
    float m_animationSeconds = 0.f;
};

} // namespace engine
