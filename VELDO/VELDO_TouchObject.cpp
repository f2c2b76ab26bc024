#include "VELDO_TouchObject.h"

#include "ActionInstant.h"
#include "EventDispatcher.h"
#include "Image.h"
#include "NotificationCenter.h"
#include "RenderTexture.h"
#include "Touch.h"

namespace {

// What a failed read-back counts as: opaque, so the touch is not let through.
constexpr engine::Color4B kOpaqueFallback{1, 1, 1, 1};
} // namespace

VELDO_TouchObject::VELDO_TouchObject() : m_touchListener(engine::EventListenerTouchOneByOne::create()) {
    // The handlers are virtual, so subclasses' overrides receive the touches.
    m_touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    m_touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    m_touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    m_touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
}

VELDO_TouchObject::~VELDO_TouchObject() {
    engine::NotificationCenter::getInstance().removeObserver(this, kDisablePropagateNotification);
    // A fixed-priority listener is not tied to the node, so the node's clean-up misses it
    // (a removed listener is never called again, even by a dispatch in progress).
    getEventDispatcher()->removeEventListener(m_touchListener.get());
}

VELDO_TouchObject* VELDO_TouchObject::create(const std::string& file) {
    auto* object = new VELDO_TouchObject();
    return engine::finishCreate(object, object->initWithFile(file));
}

VELDO_TouchObject* VELDO_TouchObject::createWithSpriteFrame(engine::SpriteFrame* frame) {
    auto* object = new VELDO_TouchObject();
    const bool ok = frame && object->initWithSpriteFrame(frame);
    if (ok) object->m_fromSpriteFrame = true;
    return engine::finishCreate(object, ok);
}

VELDO_TouchObject* VELDO_TouchObject::createWithTexture(engine::Texture2D* texture) {
    auto* object = new VELDO_TouchObject();
    return engine::finishCreate(object, texture && object->initWithTexture(texture));
}

bool VELDO_TouchObject::initWithFile(const std::string& file) {
    if (!engine::Sprite::initWithFile(file)) return false;
    m_filename = file;
    return true;
}

// ---- life cycle ----

void VELDO_TouchObject::registerListener() {
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    // NOTE: a scene-graph listener stays registered when the object leaves the scene, so an object
    // that comes back keeps its one registration instead of being refused a second one.
    if (!m_touchListener->isRegistered()) {
        if (m_priorityTouch == 0) {
            dispatcher->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
        } else {
            dispatcher->addEventListenerWithFixedPriority(m_touchListener.get(), m_priorityTouch);
        }
    }
    m_touchListener->setSwallowTouches(m_notPassThrough);
}

void VELDO_TouchObject::onEnter() {
    if (!m_disableDispatcher) registerListener();
    // The centre ignores a second registration, so entering again adds no second observer.
    engine::NotificationCenter::getInstance().addObserver(this, &VELDO_TouchObject::disablePropagateEvent,
                                                          kDisablePropagateNotification);
    engine::Sprite::onEnter();
}

void VELDO_TouchObject::onExit() {
    engine::Sprite::onExit();
    if (m_priorityTouch != 0) getEventDispatcher()->removeEventListener(m_touchListener.get());
    // A listener off the scene hears nothing more of the touch it holds: let it go, or the object
    // would refuse every touch once it is back.
    resetTouchState();
}

void VELDO_TouchObject::resetTouchState() {
    m_isPressed = false;
    m_currTouchId = -1;
    stopActionByTag(kHoldActionTag);
}

// ---- dispatcher ----

void VELDO_TouchObject::addToDispatcher() {
    m_disableDispatcher = false;
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    // One registration only: a fixed-priority one gives way to the scene-graph one.
    if (m_touchListener->isRegistered() && m_touchListener->getSceneGraphNode() != this) {
        dispatcher->removeEventListener(m_touchListener.get());
    }
    if (!m_touchListener->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    m_touchListener->setSwallowTouches(m_notPassThrough);
}

void VELDO_TouchObject::removeFromDispatcher() {
    m_disableDispatcher = true;
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    dispatcher->removeEventListenersForTarget(this, true);
    // A fixed-priority listener belongs to no node, so the call above does not find it.
    dispatcher->removeEventListener(m_touchListener.get());
}

void VELDO_TouchObject::updatePriorityTouch(int priority) {
    m_priorityTouch = priority;
    // Only a fixed-priority registration has a priority to change; 0 is the scene graph's.
    if (priority != 0) getEventDispatcher()->setPriority(m_touchListener.get(), priority);
}

// ---- selectors ----

void VELDO_TouchObject::setSelectorPressed(engine::Ref* target, SelectorFunction function) {
    m_selectorPressed.set(target, function);
}

void VELDO_TouchObject::setSelectorHold(engine::Ref* target, SelectorFunction function, float delaySeconds) {
    m_selectorHold.set(target, function);
    m_holdDelay = delaySeconds;
}

void VELDO_TouchObject::setSelectorHold(engine::Ref* target, SelectorFunction function) {
    setSelectorHold(target, function, kDefaultHoldDelaySeconds);
}

void VELDO_TouchObject::setSelectorRelease(engine::Ref* target, SelectorFunction function) {
    m_selectorRelease.set(target, function);
}

void VELDO_TouchObject::setSelectorCancelled(engine::Ref* target, SelectorFunction function) {
    m_selectorCancelled.set(target, function);
}

void VELDO_TouchObject::eventPressedInternal(engine::Touch*) {}
void VELDO_TouchObject::eventReleasedInternal(engine::Touch*) {}
void VELDO_TouchObject::eventCancelledInternal(engine::Touch*) {}

// ---- hit tests ----

bool VELDO_TouchObject::containsTouchLocation(const engine::Vec2& location) {
    const engine::Vec2 p = convertToNodeSpace(location);
    const engine::Size& size = getContentSize();
    const bool inside = engine::Rect(0.f, 0.f, size.width, size.height).containsPoint(p);
    m_isLastTouchOnAlphaChannel = false;
    if (inside && m_discardTouchOnAlphaChannel) {
        m_isLastTouchOnAlphaChannel = getColorForPoint(p) == engine::Color4B{0, 0, 0, 0};
    }
    return inside;
}

engine::Color4B VELDO_TouchObject::getColorForPoint(const engine::Vec2& point) {
    engine::RefPtr<engine::RenderTexture> texture = engine::RenderTexture::create(1, 1);
    if (!texture) return kOpaqueFallback;
    texture->beginWithClear(0.f, 0.f, 0.f, 0.f);

    // Draw the object untransformed, moved so that the point falls on the texture's only pixel.
    const engine::Vec2 position = getPosition();
    const engine::Vec2 anchor = getAnchorPoint();
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    const float rotation = getRotation();
    const float skewX = getSkewX();
    const float skewY = getSkewY();
    setAnchorPoint(engine::Vec2::ZERO);
    setScale(1.f);
    setRotation(0.f);
    setSkewX(0.f);
    setSkewY(0.f);
    setPosition(-point.x, -point.y);
    texture->visit(this);
    setPosition(position);
    setAnchorPoint(anchor);
    setScaleX(scaleX);
    setScaleY(scaleY);
    setRotation(rotation);
    setSkewX(skewX);
    setSkewY(skewY);
    texture->end();

    // The software renderer draws at once, so the picture is complete here.
    engine::Image* image = texture->newImage();
    engine::Color4B color = kOpaqueFallback;
    if (image && image->getDataLen() >= 4) {
        const uint8_t* data = image->getData();
        color = {data[0], data[1], data[2], data[3]};
    }
    if (image) image->release();
    return color;
}

// ---- touches ----

bool VELDO_TouchObject::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible()) return false;
    const bool inside = containsTouchLocation(touch->getLocation());
    m_propagate = true;
    if (!inside || m_currTouchId != -1) return false;
    if (m_isLastTouchOnAlphaChannel) return false;
    if (!m_enabled) {
        // A disabled opaque object may still take the touch so that nothing below acts on it.
        m_propagate = false;
        return m_notPassThrough;
    }
    // Selectors may remove this object from its parent; keep it alive until the handler is done.
    engine::RefPtr<VELDO_TouchObject> keep(this);
    m_currTouchId = touch->getId();
    m_selectorPressed.call(this);
    eventPressedInternal(touch);
    if (m_selectorHold.isSet()) holdEventManagment();
    m_isPressed = true;
    return true;
}

void VELDO_TouchObject::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (touch->getId() != m_currTouchId) return;
    if (!containsTouchLocation(touch->getLocation())) m_isPressed = false;
}

void VELDO_TouchObject::onTouchEnded(engine::Touch* touch, engine::Event*) {
    engine::RefPtr<VELDO_TouchObject> keep(this);
    if (m_propagate) {
        if (touch->getId() != m_currTouchId) return;
        if (containsTouchLocation(touch->getLocation()) || m_disableCheckTouchInside) m_selectorRelease.call(this);
        eventReleasedInternal(touch);
    }
    resetTouchState();
}

void VELDO_TouchObject::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    engine::RefPtr<VELDO_TouchObject> keep(this);
    if (m_propagate) {
        if (touch->getId() != m_currTouchId) return;
        m_selectorCancelled.call(this);
        eventCancelledInternal(touch);
    }
    resetTouchState();
}

// ---- propagation and hold ----

void VELDO_TouchObject::disablePropagateEvent(engine::Ref*) {
    m_propagate = false;
}

void VELDO_TouchObject::holdEventManagment() {
    if (getActionByTag(kHoldActionTag)) return;
    engine::Action* hold = engine::Sequence::create(engine::DelayTime::create(m_holdDelay),
                                                    engine::CallFunc::create(this, &VELDO_TouchObject::holdEventOccur));
    hold->setTag(kHoldActionTag);
    runAction(hold);
}

void VELDO_TouchObject::holdEventOccur() {
    if (m_selectorHold.isSet() && m_isPressed) m_selectorHold.call(this);
}
