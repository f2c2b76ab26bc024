#pragma once

#include "Selector.h"
#include "VELDO_Button.h"

#include <string>
#include <type_traits>

/// A button for parents: its release opens the parental gate on the nearest layer above it, and its
/// action runs only when the gate is passed. A selector set as direct acts at once, without the gate.
/// Main thread only.
/// Usage: `auto* b = VELDO_KidsControlButton2::create("home_btn_cfg.png");
///         b->setSelectorRelease(this, &Page::openSettings);   // after the gate`
class VELDO_KidsControlButton2 : public VELDO_Button {
public:
    // Like the button's factories; null when the button's initialisation fails.
    static VELDO_KidsControlButton2* create(const std::string& file);
    static VELDO_KidsControlButton2* create(const std::string& normalFile, const std::string& pressedFile,
                                            const std::string& soundFile);
    static VELDO_KidsControlButton2* createWithSpriteFrameName(const std::string& frame);
    static VELDO_KidsControlButton2* createWithSpriteFrameName(const std::string& normalFrame,
                                                               const std::string& pressedFrame,
                                                               const std::string& soundFile);

    /// The gated action (either form): runs only after the gate. Any earlier direct selector of the
    /// same kind is dropped, so it cannot act past the gate.
    void setSelectorPressed(engine::Ref* target, SelectorFunction function) override;
    void setSelectorRelease(engine::Ref* target, SelectorFunction function) override;
    /// `isDirect`: the pair becomes the button's own press (release) selector and acts without the gate.
    void setSelectorPressed(engine::Ref* target, SelectorFunction function, bool isDirect);
    void setSelectorRelease(engine::Ref* target, SelectorFunction function, bool isDirect);
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorPressed(T* target, void (U::*function)(engine::Ref*), bool isDirect = false) {
        setSelectorPressed(static_cast<engine::Ref*>(target), selectorOf(function), isDirect);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorRelease(T* target, void (U::*function)(engine::Ref*), bool isDirect = false) {
        setSelectorRelease(static_cast<engine::Ref*>(target), selectorOf(function), isDirect);
    }

    // Targets are not retained. Called with the button.
    void setSelectorKids(engine::Ref* target, SelectorFunction function) { m_kidsSelector.set(target, function); }
    void setSelectorClosePopup(engine::Ref* target, SelectorFunction function) {
        m_closePopupSelector.set(target, function);
    }
    void setSelectorPreOpenKids(engine::Ref* target, SelectorFunction function) {
        m_preOpenKidsSelector.set(target, function);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorKids(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorKids(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorClosePopup(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorClosePopup(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorPreOpenKids(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorPreOpenKids(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// The button's release; then, for a click that is not direct, the gate on the nearest layer.
    void eventReleasedInternal(engine::Touch* touch) override;
    /// The gate's success selector: the gated action.
    void eventUnlocked(engine::Ref* sender);
    /// The gate's close selector (passed or not).
    void eventClosePopup(engine::Ref* sender);

    [[nodiscard]] virtual bool getEnabledManageKeyBackOnExit() const { return m_enabledManageKeyBackOnExit; }
    virtual void setEnabledManageKeyBackOnExit(bool manage) { m_enabledManageKeyBackOnExit = manage; }
    [[nodiscard]] virtual bool getEnableSemplifiedKidsControl() const { return m_enableSemplifiedKidsControl; }
    virtual void setEnableSemplifiedKidsControl(bool enable) { m_enableSemplifiedKidsControl = enable; }

    [[nodiscard]] bool getDirect() const { return m_direct; }

protected:
    VELDO_KidsControlButton2() = default;

private:
    bool m_direct = false;
    Selector m_kidsSelector;
    Selector m_closePopupSelector;
    Selector m_preOpenKidsSelector;
    bool m_enabledManageKeyBackOnExit = true;
    bool m_enableSemplifiedKidsControl = false;
};
