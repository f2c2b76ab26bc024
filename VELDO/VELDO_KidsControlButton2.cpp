/*
 * Puts a parental gate between the release of a button and its action. The gated setters store the
 * action in m_kidsSelector; a click then runs the pre-open selector, climbs to the nearest
 * VELDO_Layer above the button and adds a popup there, which calls back to run the stored action
 * or the close selector. The direct setters hand the action to the base button instead, and
 * m_direct makes the release return before the gate. Options must be set before the click, because
 * the popup takes them while it is being built.
 */
#include "VELDO_KidsControlButton2.h"

#include "VELDO_Bridge.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_Layer.h"

#include "Log.h"

// ---- creation ----

VELDO_KidsControlButton2* VELDO_KidsControlButton2::create(const std::string& file) { return create(file, "", ""); }

VELDO_KidsControlButton2* VELDO_KidsControlButton2::create(const std::string& normalFile,
                                                           const std::string& pressedFile,
                                                           const std::string& soundFile) {
    auto* button = new VELDO_KidsControlButton2();
    return engine::finishCreate(button, button->initWithFiles(normalFile, pressedFile, soundFile));
}

VELDO_KidsControlButton2* VELDO_KidsControlButton2::createWithSpriteFrameName(const std::string& frame) {
    return createWithSpriteFrameName(frame, "", "");
}

VELDO_KidsControlButton2* VELDO_KidsControlButton2::createWithSpriteFrameName(const std::string& normalFrame,
                                                                              const std::string& pressedFrame,
                                                                              const std::string& soundFile) {
    auto* button = new VELDO_KidsControlButton2();
    return engine::finishCreate(button, button->initWithSpritesFrameName(normalFrame, pressedFrame, soundFile));
}

// ---- selectors ----

void VELDO_KidsControlButton2::setSelectorPressed(engine::Ref* target, SelectorFunction function) {
    // This overrides the base form, so a caller that holds only a VELDO_Button pointer also gets
    // the gated action.
    setSelectorPressed(target, function, false);
}

void VELDO_KidsControlButton2::setSelectorRelease(engine::Ref* target, SelectorFunction function) {
    setSelectorRelease(target, function, false);
}

void VELDO_KidsControlButton2::setSelectorPressed(engine::Ref* target, SelectorFunction function, bool isDirect) {
    // One flag serves press and release alike, so the last setter called decides whether a click
    // reaches the gate.
    m_direct = isDirect;
    if (isDirect) {
        VELDO_Button::setSelectorPressed(target, function);
        return;
    }
    // NOTE: a press selector set earlier as direct would otherwise still act, past the gate.
    VELDO_Button::setSelectorPressed(nullptr, nullptr);
    // Both gated setters share this slot: the later call replaces the earlier one, and even an
    // action set as "pressed" runs after a release, once the gate is passed.
    m_kidsSelector.set(target, function);
}

void VELDO_KidsControlButton2::setSelectorRelease(engine::Ref* target, SelectorFunction function, bool isDirect) {
    VELDO_Button::setSelectorRelease(nullptr, nullptr);
    m_direct = isDirect;
    if (isDirect) {
        VELDO_Button::setSelectorRelease(target, function);
        return;
    }
    m_kidsSelector.set(target, function);
}

// ---- the gate ----

void VELDO_KidsControlButton2::eventReleasedInternal(engine::Touch* touch) {
    VELDO_Button::eventReleasedInternal(touch);
    // With the inside check disabled each release counts as a click; otherwise the button must
    // still report itself pressed after the base has handled the release.
    const bool click = getDisableCheckTouchInside() || getIsPressed();
    if (!click || m_direct) return;
    engine::RefPtr<VELDO_KidsControlButton2> keep(this);   // the selector may remove the button
    m_preOpenKidsSelector.call(this);

    VELDO_Layer* layer = nullptr;
    // The search stops at the first layer: for a button in a sprite in layer A, itself inside
    // layer B, the gate opens on A. A button without a parent yields null and ends in the error
    // event below.
    for (engine::Node* node = getParent(); node && !layer; node = node->getParent()) {
        layer = dynamic_cast<VELDO_Layer*>(node);
    }
    if (!layer) {
        VELDO_Bridge::sharedBridge()->trackEvent("Error", "KidsControl", "eventReleasedInternal", 0);
        return;
    }
    // The flag only permits the simplified form; the popup still compares the configuration's code
    // before using it.
    VELDO_KidsControlPopUp* popup = VELDO_KidsControlPopUp::create(m_enableSemplifiedKidsControl);
    if (!popup) {
        // Without a gate nothing opens: the action stays locked.
        VELDO_Bridge::sharedBridge()->trackEvent("Error", "KidsControl", "eventReleasedInternal", 0);
        return;
    }
    popup->setTag(VELDO_KidsControlPopUp::kTag);
    popup->setEnabledManageKeyBackOnExit(m_enabledManageKeyBackOnExit);
    popup->setPlayButtonPressedSelector(this, &VELDO_KidsControlButton2::eventUnlocked);
    popup->setClosePanelSelector(this, &VELDO_KidsControlButton2::eventClosePopup);
    // The open gate calls this button back; it keeps the button even if its owner lets go meanwhile.
    popup->holdOwner(this);
    // Added last, so the gate enters the layer with its callbacks and its hold on this button
    // already in place.
    layer->addChild(popup, VELDO_KidsControlPopUp::kZOrder);
}

void VELDO_KidsControlButton2::eventUnlocked(engine::Ref*) {
    // The action may remove the button and the popup that holds it; this reference lets the call
    // finish on a live object.
    engine::RefPtr<VELDO_KidsControlButton2> keep(this);
    m_kidsSelector.call(this);
}

void VELDO_KidsControlButton2::eventClosePopup(engine::Ref*) {
    engine::RefPtr<VELDO_KidsControlButton2> keep(this);
    m_closePopupSelector.call(this);
}
