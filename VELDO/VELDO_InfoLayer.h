#pragma once

#include "EditBoxDelegate.h"
#include "Selector.h"
#include "VELDO_PanelLayer.h"

#include <string>
#include <type_traits>

namespace engine {
class EditBox;
class Node;
class ScrollView;
class Sprite;
} // namespace engine
class VELDO_Button;
class VELDO_CheckBox;

/// The parents' info layer: a modal panel with a framed, vertically scrolling list of four cells:
/// rate the app, the newsletter sign-up (an e-mail field over the panel, checked, then handed to
/// `VELDO_NewsletterProvider`), settings (sound effects, music and analytics consent switches, and
/// the map reset when "INFORESET_ENABLED" is set) and information (the maker's pages, contact and
/// version lines). The page base adds it at tag 8314, z 93. Main thread only.
class VELDO_InfoLayer : public VELDO_PanelLayer, public engine::EditBoxDelegate {
public:
    static constexpr int kCloseMailActionTag = 1145;
    static constexpr float kCloseMailDelay = 2.f;
    static constexpr int kNoConnectionSeconds = 4;
    static constexpr int kResultMessageSeconds = 3;
    static constexpr int kMailMaxLength = 100;
    static constexpr std::size_t kMailMaxCharacters = 150;
    static constexpr int kMailBackgroundZOrder = 99;
    static constexpr int kMailEditBoxZOrder = 100;
    static constexpr const char* kScreenName = "InfoLayer";

    static VELDO_InfoLayer* create();   ///< autoreleased; null when it cannot be built
    ~VELDO_InfoLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;   ///< claims every touch
    /// Back closes the e-mail field when it is open, else the layer.
    void onKeyReleased(KeyCode code, engine::Event* event) override;

    virtual void onResponseNotified(engine::Ref* sender);
    void editBoxEditingDidBegin(engine::EditBox* editBox) override;
    void editBoxEditingDidEnd(engine::EditBox* editBox) override;
    void editBoxTextChanged(engine::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(engine::EditBox* editBox) override;

    void buttonGoToInstagramPage(engine::Ref* sender);
    void buttonGoToFacebookPage(engine::Ref* sender);
    void buttonGoToPrivacy(engine::Ref* sender);
    void buttonGoToSite(engine::Ref* sender);
    void buttonResetClick(engine::Ref* sender);
    void messageBox_ResetMap_result(engine::Ref* sender);
    void switchEffettiSonoriChanged(engine::Ref* sender);
    void switchMusicaChanged(engine::Ref* sender);
    /// The analytics consent: "UDEF_USER_ENABLE_TRACK" and the bridge's automatic tracking follow it.
    void switchTrackingChanged(engine::Ref* sender);
    void buttonMailClick(engine::Ref* sender);
    void buttonMailSend(engine::Ref* sender);
    void buttonReview(engine::Ref* sender);

    /// At most 150 characters, an at sign that is not the first character, a '.' after it, more
    /// than 4 characters from it to the end, and none of the characters the provider refuses.
    [[nodiscard]] static bool checkMail(const char* text);
    void postMail(const char* text);
    void closeEditboxMail();

    void setSelectorMoreGamesChanged(engine::Ref* target, SelectorFunction function) { m_moreGamesSelector.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorMoreGamesChanged(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorMoreGamesChanged(static_cast<engine::Ref*>(target), selectorOf(function));
    }
    void setSelectorButtonResetMapClicked(engine::Ref* target, SelectorFunction function) { m_resetMapSelector.set(target, function); }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorButtonResetMapClicked(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorButtonResetMapClicked(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    // For tests and the page.
    [[nodiscard]] engine::ScrollView* getScrollView() const { return m_scrollView; }
    [[nodiscard]] engine::EditBox* getMailEditBox() const { return m_mailEditBox; }
    [[nodiscard]] engine::Sprite* getMailBackground() const { return m_mailBackground; }
    [[nodiscard]] engine::Sprite* getMailOkIcon() const { return m_mailOkIcon; }
    [[nodiscard]] engine::Sprite* getMailErrorIcon() const { return m_mailErrorIcon; }
    [[nodiscard]] VELDO_Button* getNewsletterButton() const { return m_newsletterButton; }
    [[nodiscard]] VELDO_Button* getVoteButton() const { return m_voteButton; }
    [[nodiscard]] VELDO_CheckBox* getSfxSwitch() const { return m_sfxSwitch; }
    [[nodiscard]] VELDO_CheckBox* getMusicSwitch() const { return m_musicSwitch; }
    [[nodiscard]] VELDO_CheckBox* getTrackingSwitch() const { return m_trackingSwitch; }
    [[nodiscard]] bool isEditingMail() const { return m_editingMail; }
    /// A cell by name: "rate", "newsletter", "settings", "information".
    [[nodiscard]] engine::Node* getCell(const std::string& name) const;
    [[nodiscard]] float getCellGap() const { return m_cellGap; }

protected:
    VELDO_InfoLayer() = default;

private:
    engine::Node* makeCell(const char* name, const char* buttonKey, const char* descriptionKey, const char* icon,
                           const char* titleKey, SelectorFunction action, VELDO_Button** buttonOut);
    engine::Node* makeSettingsCell();
    engine::Node* makeInformationCell();
    float addHeader(engine::Node* cell, float y, const char* icon, const std::string& title);
    VELDO_Button* makeWideButton(const std::string& normal, const std::string& pressed, const std::string& text,
                                 float widthShare);
    engine::Node* finishCell(engine::Node* content, const char* name, float height);
    void buildMailField();
    void setListLocked(bool locked);

    float m_textSize = 36.f;
    float m_titleSize = 44.f;
    float m_marginX = 0.f;
    float m_cellGap = 0.f;
    float m_cellWidth = 0.f;
    engine::ScrollView* m_scrollView = nullptr;   // children of the layer or the panel node
    engine::Sprite* m_mailOkIcon = nullptr;
    engine::Sprite* m_mailErrorIcon = nullptr;
    engine::Sprite* m_mailBackground = nullptr;
    engine::EditBox* m_mailEditBox = nullptr;
    VELDO_Button* m_newsletterButton = nullptr;
    VELDO_Button* m_voteButton = nullptr;
    VELDO_CheckBox* m_sfxSwitch = nullptr;
    VELDO_CheckBox* m_musicSwitch = nullptr;
    VELDO_CheckBox* m_trackingSwitch = nullptr;
    bool m_editingMail = false;
    Selector m_resetMapSelector;
    Selector m_moreGamesSelector;
};
