/*
 * Makes a two-state box from a background image and a tick laid over it as a child. The creators
 * initialise the background, add the tick hidden, and then let finish apply the starting state to
 * both the flag and the tick. After that each press flips the flag and redraws the tick from it. A
 * missing background makes creation fail, while a missing tick is only logged.
 */
#include "VELDO_CheckBox.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_Button.h"

#include "Log.h"
#include "Sprite.h"
#include "SpriteFrameCache.h"

namespace {

VELDO_CheckBox* finish(VELDO_CheckBox* box, bool ok, bool checked) {
    if (ok) {
        // setChecked changes the flag alone, so the tick has to be shown separately below.
        box->setChecked(checked);
        // The tick was made hidden; it shows only for a box created checked.
        if (engine::Sprite* tick = box->getImageCheck()) tick->setVisible(checked);
    }
    return engine::finishCreate(box, ok);
}

} // namespace

VELDO_CheckBox* VELDO_CheckBox::create(const std::string& imageFile, const std::string& tickFile, bool checked) {
    auto* box = new VELDO_CheckBox();
    return finish(box, box->initWithFile(imageFile, tickFile), checked);
}

VELDO_CheckBox* VELDO_CheckBox::createWithSpriteFrame(engine::SpriteFrame* frame, engine::SpriteFrame* tickFrame,
                                                      bool checked) {
    auto* box = new VELDO_CheckBox();
    return finish(box, box->initWithSpriteFrame(frame, tickFrame), checked);
}

VELDO_CheckBox* VELDO_CheckBox::createWithSpriteFrameName(const std::string& frameName,
                                                          const std::string& tickFrameName, bool checked) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(frameName);
    // Logged here because the name is known; the null frame is then refused by
    // initWithSpriteFrame, and creation fails.
    if (!frame) engine::logWarning("CHECKBOX: no sprite frame named " + frameName);
    return createWithSpriteFrame(frame, cache.getSpriteFrameByName(tickFrameName), checked);
}

bool VELDO_CheckBox::initWithFile(const std::string& imageFile, const std::string& tickFile) {
    if (!VELDO_TouchObject::initWithFile(imageFile)) return false;
    engine::Sprite* tick = engine::Sprite::create(tickFile);
    if (!tick) engine::logWarning("CHECKBOX: no tick image " + tickFile + "; the box shows no state");
    addTick(tick);
    return true;
}

bool VELDO_CheckBox::initWithSpriteFrame(engine::SpriteFrame* frame, engine::SpriteFrame* tickFrame) {
    if (!frame || !VELDO_TouchObject::initWithSpriteFrame(frame)) return false;
    setFromSpriteFrame(true);
    engine::Sprite* tick = tickFrame ? engine::Sprite::createWithSpriteFrame(tickFrame) : nullptr;
    if (!tick) engine::logWarning("CHECKBOX: no tick frame; the box shows no state");
    addTick(tick);
    return true;
}

void VELDO_CheckBox::addTick(engine::Sprite* tick) {
    // Without a tick m_imageCheck stays empty, which showState allows for.
    if (!tick) return;
    tick->setAnchorPoint(engine::Vec2::ZERO);
    tick->setPosition(0.f, 0.f);
    tick->setVisible(false);
    // Held here as well as by the child list, so the pointer stays valid even if the tick is
    // removed from the box.
    m_imageCheck.reset(tick);
    addChild(tick);
}

void VELDO_CheckBox::eventPressedInternal(engine::Touch*) {
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(VELDO_Button::kPressSound);
    m_checked = !m_checked;
    showState();
}

void VELDO_CheckBox::showState() {
    // Set from the flag, not flipped, so a press brings the two back in step: after
    // setChecked(true) on an unchecked box the tick is still hidden, and the next press makes the
    // flag false and leaves it hidden.
    if (m_imageCheck) m_imageCheck->setVisible(m_checked);
}
