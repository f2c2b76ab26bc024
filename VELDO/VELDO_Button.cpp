/*
 * Builds an image button, gives it an optional label and turns touches into sounds and looks.
 * Creation loads the normal image first and then attaches the pressed image and the sound. A press
 * or release goes through showPressedLook or showReleasedLook, which swap to the pressed image if
 * there is one and otherwise run the chosen effect. In switch mode the look follows the on/off
 * state instead of the finger, and a radio group is kept exclusive by the button that is pressed.
 * Scale effects start from the scale recorded in onEnter, so a button should get its resting scale
 * before it enters the scene.
 */
#include "VELDO_Button.h"

#include "VELDO_AudioEngine.h"

#include "ActionEase.h"
#include "ActionInterval.h"
#include "Director.h"
#include "Log.h"
#include "Sprite.h"

#include <algorithm>

namespace {

constexpr float kPressSeconds = 0.05f;
// Used by the scale effect only; the tint and elastic effects take as long to release as to press.
constexpr float kReleaseSeconds = 0.1f;
constexpr float kElasticSeconds = 0.1f;
constexpr float kElasticPeriod = 0.3f;
// Taken from each colour channel on a press and added back on a release, so both directions must
// use the same amount.
constexpr int16_t kTintDelta = 100;
constexpr float kShrink = 0.95f;
constexpr float kBigShrink = 0.985f;          // big buttons shrink less
constexpr float kBigButtonWindowShare = 0.25f;
constexpr float kLabelWidthShare = 0.94f;
constexpr int kLabelZOrder = 1;
constexpr engine::Color4B kLabelShadowColor{0, 0, 0, 100};
constexpr engine::Size kLabelShadowOffset{-2.f, -2.f};
} // namespace

VELDO_Button* VELDO_Button::create(const std::string& file) {
    return create(file, "", "");
}

VELDO_Button* VELDO_Button::create(const std::string& normalFile, const std::string& pressedFile,
                                   const std::string& soundFile) {
    auto* button = new VELDO_Button();
    return engine::finishCreate(button, button->initWithFiles(normalFile, pressedFile, soundFile));
}

VELDO_Button* VELDO_Button::createWithSpriteFrameName(const std::string& frame) {
    return createWithSpriteFrameName(frame, "", "");
}

VELDO_Button* VELDO_Button::createWithSpriteFrameName(const std::string& normalFrame, const std::string& pressedFrame,
                                                      const std::string& soundFile) {
    auto* button = new VELDO_Button();
    return engine::finishCreate(button, button->initWithSpritesFrameName(normalFrame, pressedFrame, soundFile));
}

// A pressed image that cannot be loaded reaches finishInit as null, the same as none requested, so
// the button is still created and uses its effect.
bool VELDO_Button::initWithFiles(const std::string& normalFile, const std::string& pressedFile,
                                 const std::string& soundFile) {
    if (!initWithFile(normalFile)) return false;   // also stores the file name
    finishInit(pressedFile.empty() ? nullptr : engine::Sprite::create(pressedFile), soundFile);
    return true;
}

bool VELDO_Button::initWithSpritesFrameName(const std::string& normalFrame, const std::string& pressedFrame,
                                            const std::string& soundFile) {
    if (!initWithSpriteFrameName(normalFrame)) return false;
    // Initialising from a frame takes a different path from a file, so the name is recorded here;
    // setText uses it in its warning.
    setfilename(normalFrame);
    setFromSpriteFrame(true);
    finishInit(pressedFrame.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(pressedFrame), soundFile);
    return true;
}

void VELDO_Button::finishInit(engine::Sprite* pressedImage, const std::string& soundFile) {
    // Stored before the early return, so a button without a pressed image keeps its own sound.
    m_soundTap = soundFile;
    if (!pressedImage) return;
    // With anchor and position both at zero, the image's lower-left corner lies on the button's
    // origin.
    pressedImage->setAnchorPoint(engine::Vec2::ZERO);
    pressedImage->setPosition(0.f, 0.f);
    pressedImage->setVisible(false);
    addChild(pressedImage);
    // Set only when the image exists: a null pointer is what makes the look functions choose the
    // effect.
    m_pressedImage = pressedImage;
}

// ---- label ----

VELDO_LabelTTF* VELDO_Button::getLabel() const {
    // Gives null both when no child has the tag and when the tagged child is of another type.
    return dynamic_cast<VELDO_LabelTTF*>(getChildByTag(kLabelTag));
}

void VELDO_Button::setText(VELDO_LabelTTF* label, engine::TextHAlignment alignment) {
    if (!label) {
        engine::logWarning("BUTTON: no label to show on " + getfilename());
        return;
    }
    // Keep the label alive while the old one (possibly the same object) is removed.
    engine::RefPtr<VELDO_LabelTTF> keep(label);
    // Whatever child carries the tag is removed, so the button never gathers a second label
    // through this method.
    if (getChildByTag(kLabelTag)) removeChildByTag(kLabelTag);
    const engine::Size& size = getContentSize();
    const float y = size.height * 0.5f + label->getVerticalOffset();
    // For a width of 198, LEFT gives x = 110, CENTER 99 and RIGHT 90, so the side alignments move
    // the label slightly off the middle.
    switch (alignment) {
    case engine::TextHAlignment::LEFT: label->setPosition(size.width / 1.8f, y); break;
    case engine::TextHAlignment::CENTER: label->setPosition(size.width * 0.5f, y); break;
    case engine::TextHAlignment::RIGHT: label->setPosition(size.width / 2.2f, y); break;
    }
    label->setTag(kLabelTag);
    label->toUpper();
    label->enableShadow(kLabelShadowColor, kLabelShadowOffset, 0);
    addChild(label, kLabelZOrder);
}

void VELDO_Button::setText(const std::string& text, const _csFont& font, float size,
                           engine::TextHAlignment alignment) {
    // A button 200 wide gives its label a width of 188.
    VELDO_LabelTTF* label = VELDO_LabelTTF::create(text, font, size, true,
                                                   {kLabelWidthShare * getContentSize().width, 0.f}, alignment);
    if (!label) return;   // the font is missing: logged by the label; the button keeps what it had
    // The stored colour is applied only to labels made here from text; a ready-made label passed
    // to the other overload keeps its own.
    label->setColor(m_labelColor);
    setText(label, alignment);
}

void VELDO_Button::setLabelColor(const engine::Color3B& color) {
    m_labelColor = color;
    if (VELDO_LabelTTF* label = getLabel()) label->setColor(color);
}

// ---- effects ----

float VELDO_Button::shrinkFactor() const {
    const engine::Size& size = getContentSize();
    // Pairs the longer side with the larger scale, even if they belong to different axes. In a
    // window 1000 wide the limit is 250: a 200 × 100 button at scale 1.5 counts as 300 and shrinks
    // to 0.985, while at scale 1 it counts as 200 and shrinks to 0.95.
    const float extent = std::max(size.width, size.height) * std::max(m_initialScaleX, m_initialScaleY);
    const float windowWidth = engine::Director::getInstance()->getWinSize().width;
    return extent > kBigButtonWindowShare * windowWidth ? kBigShrink : kShrink;
}

void VELDO_Button::animPressed() {
    // The press and release effects share one tag, so stopping by tag ends whichever is running
    // before the next one starts.
    stopActionByTag(kEffectActionTag);
    engine::Action* action = nullptr;
    switch (m_effect) {
    case PRESS_EFFECT_TINT:
        action = engine::TintBy::create(kPressSeconds, -kTintDelta, -kTintDelta, -kTintDelta);
        break;
    case PRESS_EFFECT_SCALE:
        // Worked out again at each press, replacing any value set through setPercScale.
        m_percScale = shrinkFactor();
        // The target is absolute and based on the recorded scale, so repeated presses do not
        // shrink the button further: a scale of 2 goes to 1.9 each time.
        action = engine::ScaleTo::create(kPressSeconds, m_initialScaleX * m_percScale, m_initialScaleY * m_percScale);
        break;
    case PRESS_EFFECT_ELASTIC:
        m_percScale = shrinkFactor();
        action = engine::EaseElasticOut::create(
            engine::ScaleTo::create(kElasticSeconds, m_initialScaleX * m_percScale, m_initialScaleY * m_percScale),
            kElasticPeriod);
        break;
    default: return;
    }
    // The tag is also how eventPressedInternal notices that an effect is still running.
    action->setTag(kEffectActionTag);
    runAction(action);
}

void VELDO_Button::animReleased() {
    stopActionByTag(kEffectActionTag);
    engine::Action* action = nullptr;
    switch (m_effect) {
    case PRESS_EFFECT_TINT:
        action = engine::TintBy::create(kPressSeconds, kTintDelta, kTintDelta, kTintDelta);
        break;
    case PRESS_EFFECT_SCALE:
        action = engine::ScaleTo::create(kReleaseSeconds, m_initialScaleX, m_initialScaleY);
        break;
    case PRESS_EFFECT_ELASTIC:
        action = engine::EaseElasticOut::create(engine::ScaleTo::create(kElasticSeconds, m_initialScaleX, m_initialScaleY),
                                                kElasticPeriod);
        break;
    default: return;
    }
    action->setTag(kEffectActionTag);
    runAction(action);
}

void VELDO_Button::showPressedLook() {
    // A pressed image takes precedence, and the chosen effect is then ignored.
    if (m_pressedImage) {
        m_pressedImage->setVisible(true);
        setOpacity(0);   // opacity does not cascade, so the pressed image stays visible
        return;
    }
    animPressed();
}

void VELDO_Button::showReleasedLook() {
    if (m_pressedImage) {
        m_pressedImage->setVisible(false);
        setOpacity(255);
        return;
    }
    animReleased();
}

// ---- touches ----

void VELDO_Button::onEnter() {
    // Releases return to these values, so a scale set while the button is in the scene lasts only
    // until the next scale or elastic release. Before the first entry both are 1.
    m_initialScaleX = getScaleX();
    m_initialScaleY = getScaleY();
    VELDO_TouchObject::onEnter();
}

// The early return also leaves the switch state and the radio group untouched, so a quick second
// tap does not toggle twice.
void VELDO_Button::eventPressedInternal(engine::Touch*) {
    if (getActionByTag(kEffectActionTag)) return;   // a press during a running effect: no sound, no look
    if (!m_noSound) VELDO_AudioEngine::sharedInstance()->playEffect(m_soundTap.empty() ? kPressSound : m_soundTap);
    if (!m_switchModality) {
        showPressedLook();
        return;
    }
    if (m_radioButtons.empty()) {
        setSwitchState(!m_switchState);
        return;
    }
    // A radio group: the pressed button turns on (staying on if it was) and the others turn off.
    if (m_switchState) return;
    setSwitchState(true);
    // The list may include this button, which is skipped. The others change through
    // setSwitchState, which plays no sound and does not walk their own groups, so the calls cannot
    // loop.
    for (engine::Ref* other : m_radioButtons) {
        auto* button = dynamic_cast<VELDO_Button*>(other);
        if (button && button != this) button->setSwitchState(false);
    }
}

void VELDO_Button::eventReleasedInternal(engine::Touch*) {
    // The release sound belongs to the default pair; a button with its own sound plays just that
    // one, on the press.
    if (!m_noSound && m_soundTap.empty()) VELDO_AudioEngine::sharedInstance()->playEffect(kReleaseSound);
    // A switch keeps its look when the finger lifts, since only a change of state may alter it.
    if (!m_switchModality) showReleasedLook();
}

void VELDO_Button::eventCancelledInternal(engine::Touch*) {
    if (!m_switchModality) showReleasedLook();
}

void VELDO_Button::setSwitchState(bool state) {
    // An unchanged state is not redrawn. Turn switch mode on before setting the state: a state set
    // earlier changes no look, and setting it again stops here.
    if (state == m_switchState) return;
    if (m_switchModality) {
        if (state) showPressedLook();
        else showReleasedLook();
    }
    m_switchState = state;
}
