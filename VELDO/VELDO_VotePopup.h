#pragma once

#include "Selector.h"
#include "VELDO_PanelLayer.h"

#include <string>
#include <type_traits>

namespace engine {
class Sprite;
}
class VELDO_KidsControlButton2;
class VELDO_Button;
class VELDO_LabelTTF;

/// The panel that asks parents to rate the app: a picture (the panel node) carrying a message, a
/// vote button behind the parental gate and a close button that acts on touch down. The owner handles
/// the vote (vote selector) and the closing (the panel's close selector). Main thread only.
/// Usage: `auto* p = VELDO_VotePopup::create(text, "popup_voto_img1.png", 60);
///         p->setVoteButtonPressedSelector(page, &Page::voteAppOnStore); page->addChild(p, 93);`
class VELDO_VotePopup : public VELDO_PanelLayer {
public:
    static constexpr const char* kVoteButtonImage = "popup_voto_button.png";
    static constexpr const char* kCloseButtonImage = "popup_voto_btn_close.png";
    static constexpr float kVoteLabelSize = 30.f;
    static constexpr float kMessageSize = 23.f;

    /// Null when the picture, a button or the message cannot be made. The texts are copied.
    static VELDO_VotePopup* create(const std::string& text, const std::string& imageFile, float scalePercent);

    /// Called with the vote button after the gate is passed and the finger lifted; not retained.
    void setVoteButtonPressedSelector(engine::Ref* target, SelectorFunction function) { m_voteSelector.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setVoteButtonPressedSelector(T* target, void (U::*function)(engine::Ref*)) {
        setVoteButtonPressedSelector(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    /// The vote selector, then the closing animation.
    virtual void onBtnVoteClick(engine::Ref* sender);
    void onBtnCloseClick(engine::Ref* sender) override;
    void onEnter() override;

    [[nodiscard]] VELDO_KidsControlButton2* getVoteButton() const { return m_voteButton; }
    [[nodiscard]] VELDO_Button* getCloseButton() const { return m_closeButton; }
    [[nodiscard]] VELDO_LabelTTF* getMessageLabel() const { return m_messageLabel; }

protected:
    VELDO_VotePopup() = default;
    [[nodiscard]] bool initWithArguments(const std::string& text, const std::string& imageFile, float scalePercent);

private:
    Selector m_voteSelector;
    // Copies: callers pass localised texts that may not outlive the call.
    std::string m_imageFile;
    std::string m_text;
    float m_scalePercent = 60.f;
    VELDO_KidsControlButton2* m_voteButton = nullptr;   // children of the picture, which holds them
    VELDO_Button* m_closeButton = nullptr;
    VELDO_LabelTTF* m_messageLabel = nullptr;
};
