#pragma once

#include "Selector.h"
#include "VELDO_Layer.h"

#include "Types.h"

#include <string>
#include <type_traits>

namespace engine {
class Scale9Sprite;
class Sprite;
} // namespace engine
class VELDO_Button;
class VELDO_LabelTTF;

/// The framework's modal message: a stretchable panel with a centred white text and no button, an OK
/// button or yes and no buttons, sliding in from below over a grey backdrop that swallows every touch.
/// It takes the Back key from the layer it is added to and gives it back when it leaves. A timed box
/// closes itself, or shows a follow-up text and then waits for OK or closes 4 s later. Main thread only.
/// Usage: `auto* box = VELDO_MessageBox::create(text, "popupmessage.png", 40, "btnok.png", "btncancel.png");
///         box->setYesButtonPressedSelector(this, &Page::onQuit); page->addChild(box, 103);`
class VELDO_MessageBox : public VELDO_Layer {
public:
    static constexpr int kTag = 8416;
    static constexpr int kZOrder = 103;
    static constexpr const char* kBackdropImage = "ui_bckgrayalpha.png";
    static constexpr const char* kOkImage = "btnok.png";
    static constexpr const char* kBoingSound = "boing.mp3";
    static constexpr float kFontSize = 36.f;
    static constexpr float kLabelWidthShare = 0.85f;   // of the panel's box
    static constexpr float kEntrySeconds = 1.0f;
    static constexpr float kEntryElasticPeriod = 0.4f;
    static constexpr float kExitSeconds = 0.3f;
    static constexpr float kExitElasticPeriod = 10.0f;
    static constexpr float kBounceDropSeconds = 0.1f;
    static constexpr float kBounceReturnSeconds = 0.8f;
    static constexpr float kBounceDrop = 48.f;
    static constexpr int kFollowTextCloseSeconds = 4;

    // Null (logged) when the panel image, a button image or the font cannot be used. Texts are copied;
    // a null `yesImage` means no buttons, a null `noImage` only an OK (yes) button.
    static VELDO_MessageBox* create(const char* text, const char* panelImage, float widthPercent, const char* yesImage,
                                    const char* noImage, float textPositionXPercent, float textPositionYPercent);
    static VELDO_MessageBox* create(const char* text, const char* panelImage, float widthPercent, const char* yesImage,
                                    const char* noImage);
    static VELDO_MessageBox* create(const char* text, const char* panelImage, float widthPercent);
    static VELDO_MessageBox* create(const char* text, const char* panelImage, float widthPercent,
                                    float textPositionXPercent, float textPositionYPercent);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void setMessage(const char* text);   ///< replaces the label's text
    /// After `seconds` the box closes (no `followText`) or shows `followText` with a small bounce.
    void setAutoCloseDelay(int seconds, const char* followText, bool okAfterFollowText);

    // Selectors (target, member function); targets are not retained. Called with the box.
    void setYesButtonPressedSelector(engine::Ref* target, SelectorFunction function) { m_yesSelector.set(target, function); }
    void setNoButtonPressedSelector(engine::Ref* target, SelectorFunction function) { m_noSelector.set(target, function); }
    void setTimeoutSelector(engine::Ref* target, SelectorFunction function) { m_timeoutSelector.set(target, function); }
    void setClosePanelSelector(engine::Ref* target, SelectorFunction function) { m_closePanelSelector.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setYesButtonPressedSelector(T* target, void (U::*function)(engine::Ref*)) {
        setYesButtonPressedSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setNoButtonPressedSelector(T* target, void (U::*function)(engine::Ref*)) {
        setNoButtonPressedSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setTimeoutSelector(T* target, void (U::*function)(engine::Ref*)) {
        setTimeoutSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setClosePanelSelector(T* target, void (U::*function)(engine::Ref*)) {
        setClosePanelSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// The yes/OK button: the yes selector, then the close.
    virtual void onBtnYesClick(engine::Ref* sender);
    /// The no button and the Back key: the no selector, then the close.
    virtual void onBtnNoClick(engine::Ref* sender);
    /// Buttons off, slide out and leave; the close selector runs at once, before the slide ends.
    void runCloseAnimationAndRemove();
    /// The end of the delay set by `setAutoCloseDelay`.
    void closeTimeout();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;   ///< swallows every touch
    /// Back acts as the no button when `manageKeyBack`, unless the panel is still moving.
    void onKeyReleased(KeyCode code, engine::Event* event) override;

    [[nodiscard]] virtual bool getClosePanelNeeded() const { return m_closePanelNeeded; }
    virtual void setClosePanelNeeded(bool needed) { m_closePanelNeeded = needed; }
    [[nodiscard]] virtual bool getManageKeyBack() const { return m_manageKeyBack; }
    virtual void setManageKeyBack(bool manage) { m_manageKeyBack = manage; }

    [[nodiscard]] engine::Scale9Sprite* getPanelNode() const { return m_panelNode; }
    [[nodiscard]] VELDO_LabelTTF* getLabel() const { return m_label; }
    [[nodiscard]] engine::Sprite* getBackdrop() const { return m_backdrop; }
    [[nodiscard]] VELDO_Button* getYesButton() const { return m_yesButton; }   ///< null when none
    [[nodiscard]] VELDO_Button* getNoButton() const { return m_noButton; }
    [[nodiscard]] const engine::Size& getPanelSize() const { return m_panelSize; }
    [[nodiscard]] const engine::Vec2& getPanelIn() const { return m_panelIn; }
    [[nodiscard]] const engine::Vec2& getPanelOut() const { return m_panelOut; }
    [[nodiscard]] const std::string& getText() const { return m_text; }

protected:
    VELDO_MessageBox() = default;
    /// What `create` does before autoreleasing: stores the arguments (copies) and initialises.
    [[nodiscard]] bool initWithArguments(const char* text, const char* panelImage, float widthPercent,
                                         const char* yesImage, const char* noImage, float textPositionXPercent,
                                         float textPositionYPercent);

private:
    /// Grows the panel by an OK/yes button of `m_yesImage`, lifts the label and centres the button below it.
    [[nodiscard]] bool addYesButton();
    void applyPanelSize(const engine::Size& size);
    [[nodiscard]] float labelY(float panelHeight) const;

    engine::Scale9Sprite* m_panelNode = nullptr;   // children of the box: it holds them
    engine::Vec2 m_panelIn;
    engine::Vec2 m_panelOut;
    Selector m_yesSelector;
    Selector m_noSelector;
    Selector m_timeoutSelector;
    Selector m_closePanelSelector;
    // Copies: callers pass localised texts and literals, and the follow-up is read seconds later.
    std::string m_panelImage;
    std::string m_yesImage;
    bool m_hasYesImage = false;
    std::string m_noImage;
    bool m_hasNoImage = false;
    std::string m_text;
    std::string m_followText;
    bool m_hasFollowText = false;
    float m_widthPercent = 0.f;
    bool m_okAfterFollowText = false;
    VELDO_LabelTTF* m_label = nullptr;
    engine::Size m_panelSize;
    float m_textPositionXPercent = 50.f;
    float m_textPositionYPercent = 50.f;
    bool m_closePanelNeeded = false;
    bool m_manageKeyBack = false;
    bool m_closing = false;   // set once: the close runs one time
    engine::Sprite* m_backdrop = nullptr;
    VELDO_Button* m_yesButton = nullptr;
    VELDO_Button* m_noButton = nullptr;
};
