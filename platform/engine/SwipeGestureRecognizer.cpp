/*
 * Follows one touch at a time from a press inside the node's box to its lift, and judges by
 * elapsed time and distance whether it was a swipe. init wires the touch handlers to a listener
 * tied to this node; a press starts a per-frame clock, and a lift or cancel stops it and frees the
 * slot for the next touch. Only a lift can report: it stores direction and travel first, so the
 * callback can read both from the recogniser.
 */
#include "SwipeGestureRecognizer.h"

#include "EventDispatcher.h"
#include "Touch.h"

#include <cmath>

namespace engine {
namespace {
constexpr const char* kClockKey = "engine.SwipeGestureRecognizer.clock";
} // namespace

SwipeGestureRecognizer* SwipeGestureRecognizer::create() {
    auto* recognizer = new SwipeGestureRecognizer();
    return finishCreate(recognizer, recognizer->init());
}

SwipeGestureRecognizer::~SwipeGestureRecognizer() {
    // The handlers capture a bare this, so the listener has to leave the dispatcher before the
    // node is gone. It is null when Node::init failed.
    if (m_listener) getEventDispatcher()->removeEventListener(m_listener.get());
}

bool SwipeGestureRecognizer::init() {
    if (!Node::init()) return false;
    m_listener.reset(EventListenerTouchOneByOne::create());
    m_listener->setSwallowTouches(false);
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    return true;
}

void SwipeGestureRecognizer::tick(float dt) { m_elapsed += dt; }

bool SwipeGestureRecognizer::onTouchBegan(Touch* touch, Event*) {
    // -1 means no touch is tracked; a second finger is refused until the first lifts or is
    // cancelled.
    if (m_touchId != -1) return false;
    const Size& size = getContentSize();
    // The box is tested in the node's own space, but travel is measured between unconverted
    // locations.
    if (!Rect(0.f, 0.f, size.width, size.height).containsPoint(convertToNodeSpace(touch->getLocation()))) return false;
    m_touchId = touch->getId();
    m_start = touch->getLocation();
    m_elapsed = 0.f;
    schedule([this](float dt) { tick(dt); }, kClockKey);
    return true;
}

void SwipeGestureRecognizer::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() != m_touchId) return;
    m_touchId = -1;
    unschedule(kClockKey);
    if (!(m_elapsed < kMaxSeconds)) return;
    const Vec2 travel = touch->getLocation() - m_start;
    // Sideways first, as the pagers that use it read x alone; then up and down.
    Direction direction = NONE;
    // The mask applies to each candidate in turn: travel (80, -70) reports RIGHT with all
    // directions on, but DOWN when the mask holds only UP and DOWN.
    for (Direction candidate : {travel.x >= kMinDistance    ? RIGHT
                                : travel.x <= -kMinDistance ? LEFT
                                                            : NONE,
                                travel.y >= kMinDistance    ? UP
                                : travel.y <= -kMinDistance ? DOWN
                                                            : NONE}) {
        if (candidate != NONE && (m_directionMask & candidate)) {
            direction = candidate;
            break;
        }
    }
    if (direction == NONE) return;
    m_direction = direction;
    m_translation = travel;
    RefPtr<SwipeGestureRecognizer> keep(this);   // the callback may remove the recogniser
    if (m_onSwipe) m_onSwipe(this);
}

void SwipeGestureRecognizer::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != m_touchId) return;
    m_touchId = -1;
    unschedule(kClockKey);
}

} // namespace engine
