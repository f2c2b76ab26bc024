/*
 * Shows a container node through a fixed-size view and scrolls it by moving the container's
 * position, which is the content offset. Touches go from the listener to the handlers, which drag
 * the container and note its last movement; lifting the finger either starts a glide with that
 * movement or springs the content back into range. A timer runs the glide or the timed animation
 * each frame, the animation first if both flags are set. The limits are worked out afresh from the
 * view size and the container's scaled size, so nothing has to be updated when either changes.
 */
#include "ScrollView.h"

#include "ActionEase.h"
#include "EventDispatcher.h"
#include "Renderer.h"
#include "ScrollViewDelegate.h"
#include "Touch.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The scheduler finds a timer by target and name, so scheduling another callback on this view
// under this name would replace the step and stop all gliding and springing.
constexpr const char* kStepKey = "engine.ScrollView.step";
// Glide speed is kept as distance per 1/60 second; this turns a frame's real length into that
// unit.
constexpr float kFramesPerSecond = 60.f;

} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    return finishCreate(view, view->initWithViewSize(viewSize, container));
}

ScrollView::~ScrollView() {
    // A listener moved to a fixed priority by a subclass belongs to no node, so clean-up misses it.
    if (m_touchListener) getEventDispatcher()->removeEventListener(m_touchListener.get());
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) container = Node::create();
    if (!container) return false;
    setViewSize(viewSize);
    setContainer(container);
    // This overrides whatever size a supplied container had. At scale 1 both offset limits are
    // then zero, so there is nothing to scroll through until a larger content size is set.
    m_container->setContentSize(viewSize);

    m_touchListener.reset(createBoundTouchListener());
    m_touchListener->setSwallowTouches(true);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    // NOTE: a named timer rather than `update`, so subclasses keep their own per-frame update.
    schedule([this](float dt) { step(dt); }, kStepKey);
    return true;
}

EventListenerTouchOneByOne* ScrollView::createBoundTouchListener() {
    auto* listener = EventListenerTouchOneByOne::create();
    // The handlers are virtual, so subclasses' overrides receive the touches.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    return listener;
}

// ---- children and sizes ----

void ScrollView::addChild(Node* child, int localZOrder) {
    // Children go into the container so that they scroll with it; only the container itself, or a
    // child added before it exists, is attached to the view.
    if (m_container && child != m_container) {
        m_container->addChild(child, localZOrder);
        return;
    }
    Layer::addChild(child, localZOrder);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_container) {
        m_container->removeAllChildrenWithCleanup(cleanup);
        return;
    }
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setContentSize(const Size& size) {
    // Before the container exists (the layer's initialisation) the size is the node's own.
    if (!m_container) {
        Layer::setContentSize(size);
        return;
    }
    m_container->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    return m_container ? m_container->getContentSize() : Node::getContentSize();
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    // The call is qualified because this class's own setContentSize would resize the container
    // instead of the view.
    Layer::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    // Keeps the new container alive until the view has it as a child, even if removing the old one
    // drops its last other reference.
    RefPtr<Node> keep(container);
    if (m_container) m_container->removeFromParentAndCleanup(true);
    m_container = container;
    m_container->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the bottom-left corner, the container's position equals the content
    // offset and the limits below need no anchor correction.
    m_container->setAnchorPoint(Vec2::ZERO);
    m_container->setPosition(Vec2::ZERO);
    Layer::addChild(m_container, 0);
}

// ---- offsets ----

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2::ZERO; }

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

// The offset at which the content's top right corner meets the view's. A view 100 wide over
// content 300 wide gives -200, so x runs from -200 to 0; content shorter than the view gives a
// positive value, above the maximum.
Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2::ZERO;
    const Size& content = m_container->getContentSize();
    return {m_viewSize.width - content.width * m_container->getScaleX(),
            m_viewSize.height - content.height * m_container->getScaleY()};
}

// For a 100 by 100 view over 60 by 60 content, the lower limit is (40, 40) and the upper (0, 0),
// so the result is (0, 40): the content's top edge lies at 40 + 60 = 100, level with the view's.
Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    // Short content: x keeps the highest offset (left edges together), y the lowest (top edges together).
    offset.x = lo.x <= hi.x ? std::clamp(offset.x, lo.x, hi.x) : hi.x;
    offset.y = lo.y <= hi.y ? std::clamp(offset.y, lo.y, hi.y) : lo.y;
    return offset;
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceSeconds);
        return;
    }
    m_decelerating = false;
    m_animating = false;
    // With bouncing on, an offset out of range is kept as given, and no spring is started here to
    // bring it back.
    if (!m_bounceable) offset = clampOffset(offset);
    if (m_container) m_container->setPosition(offset);
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!m_bounceable) offset = clampOffset(offset);
    // Written as a negation so that NaN is caught along with zero and negative times; step divides
    // by this duration.
    if (!(seconds > 0.f)) {
        setContentOffset(offset, false);
        return;
    }
    m_decelerating = false;
    m_animating = true;
    m_animationFrom = getContentOffset();
    m_animationTo = offset;
    m_animationElapsed = 0.f;
    m_animationSeconds = seconds;
}

void ScrollView::moveContainer(Vec2 offset) {
    // The delegate hears only of real movement here, whereas setContentOffset notifies it even
    // when the position stays the same.
    if (!m_container || m_container->getPosition() == offset) return;
    m_container->setPosition(offset);
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::relocateContainer() {
    const Vec2 offset = getContentOffset();
    const Vec2 target = clampOffset(offset);
    if (target == offset) return;
    setContentOffsetInDuration(target, kBounceSeconds);
}

// ---- per frame: glide and spring ----

void ScrollView::step(float dt) {
    if (m_animating) {
        m_animationElapsed += dt;
        const float t = std::min(1.f, m_animationElapsed / m_animationSeconds);
        const float eased = easing::sineOut(t);
        // The last step uses the target itself, so rounding leaves no remainder.
        moveContainer(t >= 1.f ? m_animationTo : m_animationFrom + (m_animationTo - m_animationFrom) * eased);
        if (t >= 1.f) m_animating = false;
        return;
    }
    if (!m_decelerating) return;
    const float frames = dt * kFramesPerSecond;
    // A frame of 1/30 second counts as two: the content moves twice the stored distance, and the
    // speed is then multiplied by the deceleration factor squared.
    Vec2 offset = getContentOffset() + m_scrollDistance * frames;
    m_scrollDistance *= std::pow(kDecelerationPerFrame, frames);
    const Vec2 inside = clampOffset(offset);
    if (!m_bounceable) {
        // Gliding into an end stops there along that axis.
        if (inside.x != offset.x) m_scrollDistance.x = 0.f;
        if (inside.y != offset.y) m_scrollDistance.y = 0.f;
        offset = inside;
    }
    moveContainer(offset);
    const bool past = inside != offset;
    const bool slow = std::fabs(m_scrollDistance.x) < kStopSpeed && std::fabs(m_scrollDistance.y) < kStopSpeed;
    // With bouncing on, the first step beyond a limit ends the glide and the spring takes over.
    // With it off, the offset was already clamped, so only low speed on both axes ends it.
    if (past || slow) {
        m_decelerating = false;
        relocateContainer();
    }
}

// ---- touches ----

bool ScrollView::isShownInScene() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

Vec2 ScrollView::alongAxes(Vec2 delta) const {
    switch (m_direction) {
    case Direction::HORIZONTAL: return {delta.x, 0.f};
    case Direction::VERTICAL: return {0.f, delta.y};
    case Direction::BOTH: return delta;
    // With NONE a drag is still tracked, but its movement comes out as zero, so it neither shifts
    // the content nor starts a glide.
    case Direction::NONE: break;
    }
    return Vec2::ZERO;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // An id of -1 means no finger is held; a second finger is refused until the first is released.
    if (!m_touchEnabled || m_touchId != -1 || !isShownInScene()) return false;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    // Tested against the view size, since getContentSize reports the container's.
    if (!Rect(0.f, 0.f, m_viewSize.width, m_viewSize.height).containsPoint(point)) return false;
    // A finger on gliding content catches it where it is.
    m_decelerating = false;
    m_animating = false;
    m_touchId = touch->getId();
    m_touchStart = point;
    m_touchPoint = point;
    m_dragging = false;
    m_scrollDistance = Vec2::ZERO;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    // Events of other fingers must not disturb the drag in progress.
    if (touch->getId() != m_touchId) return;
    // NOTE: in the view's own space, so the content follows the finger whatever the view's scale.
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!m_dragging) {
        if (point.distance(m_touchStart) < kDragThreshold) return;
        // The dead zone is not made up for, so the content does not jump when it starts to follow.
        m_dragging = true;
        m_touchPoint = point;
        return;
    }
    const Vec2 delta = alongAxes(point - m_touchPoint);
    m_touchPoint = point;
    // A finger that stopped before lifting leaves no speed to glide on.
    m_scrollDistance = delta;
    if (delta == Vec2::ZERO) return;
    Vec2 offset = getContentOffset() + delta;
    if (!m_bounceable) offset = clampOffset(offset);
    moveContainer(offset);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() != m_touchId) return;
    endDrag();
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != m_touchId) return;
    endDrag();
}

void ScrollView::endDrag() {
    // A tap, or a finger that had come to rest, does not glide.
    const bool glide = m_dragging && m_scrollDistance != Vec2::ZERO;
    m_touchId = -1;
    m_dragging = false;
    if (glide) {
        m_decelerating = true;
        return;
    }
    // Also covers a finger that caught the content beyond a limit and lifted without dragging: it
    // springs back. After a glide, step makes this call instead.
    relocateContainer();
}

void ScrollView::setTouchEnabled(bool enabled) {
    m_touchEnabled = enabled;
    if (m_touchListener) m_touchListener->setEnabled(enabled);
    if (!enabled && m_touchId != -1) {
        // Switching touches off in mid-drag drops the speed, so endDrag brings the content into
        // range rather than letting it glide, and frees the id for a later touch.
        m_scrollDistance = Vec2::ZERO;
        endDrag();
    }
}

void ScrollView::setSwallowTouches(bool swallow) {
    if (m_touchListener) m_touchListener->setSwallowTouches(swallow);
}

bool ScrollView::isSwallowTouches() const { return m_touchListener && m_touchListener->isSwallowTouches(); }

// ---- drawing ----

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!m_clippingToBounds) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    // The clip rectangle needs this node's own transform included, while Layer::visit is still
    // given the parent's.
    const AffineTransform world = parentToWorld.concat(getNodeToParentTransform());
    renderer.pushClipRect(world.apply(Rect(0.f, 0.f, m_viewSize.width, m_viewSize.height)));
    Layer::visit(renderer, parentToWorld);
    // Each push needs its pop, or the clip would carry over to nodes drawn later.
    renderer.popClipRect();
}

} // namespace engine
