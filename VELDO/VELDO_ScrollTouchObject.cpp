/*
 * Builds touch items from a file, a sprite frame or a texture, and tints them while they are
 * pressed. Each factory passes its new object and the init result to engine::finishCreate; the two
 * with a listener flag reuse the plain ones and set the flag on what comes back. Release and
 * cancel share one animation, and both animations use the same action tag, through which each
 * finds a tint left running by the other.
 */
#include "VELDO_ScrollTouchObject.h"

#include "ActionInterval.h"
#include "Log.h"
#include "SpriteFrameCache.h"

VELDO_ScrollTouchObject* VELDO_ScrollTouchObject::create(const std::string& file) {
    auto* item = new VELDO_ScrollTouchObject();
    return engine::finishCreate(item, item->initWithFile(file));
}

VELDO_ScrollTouchObject* VELDO_ScrollTouchObject::createWithSpriteFrame(engine::SpriteFrame* frame) {
    auto* item = new VELDO_ScrollTouchObject();
    // A null frame skips the init call, but the allocated object still goes to finishCreate, with
    // false.
    const bool ok = frame && item->initWithSpriteFrame(frame);
    if (ok) item->setFromSpriteFrame(true);
    return engine::finishCreate(item, ok);
}

VELDO_ScrollTouchObject* VELDO_ScrollTouchObject::createWithTexture(engine::Texture2D* texture) {
    auto* item = new VELDO_ScrollTouchObject();
    return engine::finishCreate(item, texture && item->initWithTexture(texture));
}

VELDO_ScrollTouchObject* VELDO_ScrollTouchObject::create(const std::string& file, bool registerListener) {
    VELDO_ScrollTouchObject* item = create(file);
    if (item) item->setDisableDispatcher(!registerListener);
    return item;
}

VELDO_ScrollTouchObject* VELDO_ScrollTouchObject::createWithSpriteFrameName(const std::string& name,
                                                                          bool registerListener) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) engine::logWarning("VELDO_ScrollTouchObject: no sprite frame named " + name);
    VELDO_ScrollTouchObject* item = createWithSpriteFrame(frame);
    if (item) item->setDisableDispatcher(!registerListener);
    return item;
}

void VELDO_ScrollTouchObject::animPressed() {
    // A press that comes while the release tint is still running (0.1 s) finds its tag and starts
    // nothing, so that press is not darkened.
    if (getActionByTag(kPressTintTag) || !m_pressEffectEnabled) return;
    engine::Action* tint = engine::TintTo::create(kPressTintSeconds, kPressedShade, kPressedShade, kPressedShade);
    tint->setTag(kPressTintTag);
    runAction(tint);
}

void VELDO_ScrollTouchObject::animReleased() {
    if (!m_pressEffectEnabled) return;
    // The release tint takes over from a press tint still running.
    stopActionByTag(kPressTintTag);
    engine::Action* tint = engine::TintTo::create(kPressTintSeconds, 255, 255, 255);
    tint->setTag(kPressTintTag);
    runAction(tint);
}

void VELDO_ScrollTouchObject::eventPressedInternal(engine::Touch*) { animPressed(); }
void VELDO_ScrollTouchObject::eventReleasedInternal(engine::Touch*) { animReleased(); }
// A cancelled touch must brighten the item as well, or it would keep the pressed shade of 155.
void VELDO_ScrollTouchObject::eventCancelledInternal(engine::Touch*) { animReleased(); }
