#pragma once

#include "Selector.h"
#include "VELDO_PanelLayer.h"
#include "VELDO_ScrollViewLayer.h"

#include "Types.h"

#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class Node;
} // namespace engine

class VELDO_CheckBox;
class VELDO_LabelTTF;
struct _csFont;

/// The parents' settings and help panel: a portrait column of vertically scrolling pages that slide
/// sideways over a back stack: the main page (help, settings, rate the app), the help page (seven
/// questions and a contact row), the question page and the game-settings page (sound and music
/// switches, and a map reset that a setting shows). Closing it turns the device back. Main thread only.
/// Usage: `if (auto* panel = VELDO_Vyra_Settings_Panel::create()) page->addChild(panel, 93);`
class VELDO_Vyra_Settings_Panel : public VELDO_PanelLayer {
public:
    /// Sizes that depend on the window: phones, and tablets ("_ipad", aspect below 1.45).
    struct Layout {
        const char* layoutSuffix;
        float wideButtonPercent;    // of the row width: contact and reset buttons
        float crownHeightOnCloud;   // fraction of the cloud's height
        float crownPercent;
        float rowArrowPercent;
        float backArrowPercent;
        float questionArrowPercent;
        float switchPercent;
    };
    static constexpr Layout kPhoneLayout{"", 80.f, 0.65f, 35.f, 4.5f, 6.f, 3.f, 13.f};
    static constexpr Layout kTabletLayout{"_ipad", 45.f, 0.75f, 20.f, 3.f, 4.f, 2.f, 10.f};

    static constexpr int kQuestionCount = 7;
    static constexpr int kMessageBoxZOrder = 103;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kNoConnectionSeconds = 4.f;
    static constexpr int kMinutesToNextVote = 40320;   // 28 days
    static constexpr const char* kMusicFile = "maintheme.mp3";
    static constexpr float kMusicVolume = 0.2f;
    static constexpr const char* kMapFile = "found_file.xml";
    static constexpr engine::Color3B kTextColor{0, 83, 123};

    static VELDO_Vyra_Settings_Panel* create();   ///< null when initialisation fails

    /// The panel's base, the content node, the page size (a portrait column on a wide window), the
    /// layout table and every page.
    bool init() override;
    /// Turns the device back, then closes; once.
    void onBtnCloseClick(engine::Ref* sender) override;
    void onKeyReleased(KeyCode code, engine::Event* event) override;   ///< Back closes from any page

    void createAllMenu();
    VELDO_ScrollViewLayer* createMainPageScroll();
    VELDO_ScrollViewLayer* createHelpPageScroll();
    VELDO_ScrollViewLayer* createHelpDetailPageScroll();
    VELDO_ScrollViewLayer* createGameSettingsPageScroll();
    // Rows, each a node of the page's width whose height is its content's; null only when the node
    // itself cannot be made. A missing picture or font leaves that piece out (logged).
    engine::Node* createPanelStart();
    engine::Node* createPanelHelp();
    engine::Node* createPanelImpostazioni();
    engine::Node* createPanelVoto();
    engine::Node* createPanelEnd();
    engine::Node* createPanelHelpStart();
    engine::Node* createPanelFAQ(int n);
    engine::Node* createPanelHelpEnd();
    engine::Node* createPanelHelpDetailStart();
    engine::Node* createPanelGameSettingsStart();

    // Handlers; each takes the sender.
    void onBtnHelpClick(engine::Ref* sender);
    void onBtnGameSettingsClick(engine::Ref* sender);
    void onBtnVoteClick(engine::Ref* sender);
    void onBtnFAQClick(engine::Ref* sender);           ///< the sender's tag is the question's number
    void onBtnContactUsClick(engine::Ref* sender);     ///< nothing
    void onBtnBackMenuClick(engine::Ref* sender);
    void onBtnResetMapClick(engine::Ref* sender);
    void messageBox_ResetMap_result(engine::Ref* sender);
    void switchEffettiSonoriChanged(engine::Ref* sender);   ///< press selector: reads the state before it
    void switchMusicaChanged(engine::Ref* sender);

    /// Called with the panel after a confirmed map reset; the target is not retained.
    void setSelectorButtonResetMapClicked(engine::Ref* target, SelectorFunction function) {
        m_resetMapSelector.set(target, function);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void setSelectorButtonResetMapClicked(T* target, void (U::*function)(engine::Ref*)) {
        setSelectorButtonResetMapClicked(static_cast<engine::Ref*>(target), selectorOf(function));
    }

    // What tests and callers may look at.
    [[nodiscard]] const std::vector<VELDO_ScrollViewLayer*>& getBackStack() const { return m_backStack; }
    [[nodiscard]] VELDO_ScrollViewLayer* getMainPage() const { return m_mainPage; }
    [[nodiscard]] VELDO_ScrollViewLayer* getHelpPage() const { return m_helpPage; }
    [[nodiscard]] VELDO_ScrollViewLayer* getHelpDetailPage() const { return m_helpDetailPage; }
    [[nodiscard]] VELDO_ScrollViewLayer* getGameSettingsPage() const { return m_gameSettingsPage; }
    [[nodiscard]] VELDO_LabelTTF* getFaqTitleLabel() const { return m_faqTitleLabel; }
    [[nodiscard]] VELDO_LabelTTF* getFaqDescLabel() const { return m_faqDescLabel; }
    [[nodiscard]] VELDO_CheckBox* getSfxSwitch() const { return m_sfxSwitch; }
    [[nodiscard]] VELDO_CheckBox* getMusicSwitch() const { return m_musicSwitch; }
    [[nodiscard]] float getPageWidth() const { return m_pageWidth; }
    [[nodiscard]] float getPageHeight() const { return m_pageHeight; }
    [[nodiscard]] const std::string& getLayoutSuffix() const { return m_layoutSuffix; }
    [[nodiscard]] const Layout& getLayout() const { return m_layout; }
    [[nodiscard]] float getDescFontSize() const { return m_descFontSize; }
    [[nodiscard]] float getTitleFontSize() const { return m_titleFontSize; }

protected:
    VELDO_Vyra_Settings_Panel() = default;

private:
    [[nodiscard]] VELDO_ScrollViewLayer* createPage();
    void stackRows(VELDO_ScrollViewLayer* page, const std::vector<engine::Node*>& bottomToTop);
    [[nodiscard]] engine::Node* createRow(const char* name);
    [[nodiscard]] engine::Node* createTextRow(const char* name, const char* divider, const char* titleKey,
                                              const char* descKey, SelectorFunction action);
    [[nodiscard]] VELDO_LabelTTF* createLabel(const char* text, const _csFont& font, float size) const;
    void addRowAction(engine::Node* row, SelectorFunction action, int tag = -1);   // over the whole row
    void addRowAction(engine::Node* row, const engine::Rect& area, SelectorFunction action, int tag = -1);
    float addDivider(engine::Node* row, const char* file) const;   // at the bottom; its height, 0 without it
    void addArrow(engine::Node* row, const char* file, float percent, float heightShare) const;
    [[nodiscard]] bool canSlide(VELDO_ScrollViewLayer* from, VELDO_ScrollViewLayer* to) const;
    void slideForward(VELDO_ScrollViewLayer* target);
    void layoutQuestionRow();
    [[nodiscard]] float percentOfRow(float percent) const { return m_pageWidth * percent / 100.f; }

    Selector m_resetMapSelector;
    std::vector<VELDO_ScrollViewLayer*> m_backStack;   // children of the content node; the top last
    VELDO_ScrollViewLayer* m_mainPage = nullptr;
    VELDO_ScrollViewLayer* m_helpPage = nullptr;
    VELDO_ScrollViewLayer* m_helpDetailPage = nullptr;
    VELDO_ScrollViewLayer* m_gameSettingsPage = nullptr;
    VELDO_LabelTTF* m_faqTitleLabel = nullptr;   // children of the question row; null without the font
    VELDO_LabelTTF* m_faqDescLabel = nullptr;
    engine::Node* m_questionRow = nullptr;
    engine::Node* m_questionBackArrow = nullptr;
    VELDO_CheckBox* m_sfxSwitch = nullptr;       // children of the game-settings row
    VELDO_CheckBox* m_musicSwitch = nullptr;
    float m_pageWidth = 0.f;
    float m_pageHeight = 0.f;
    std::string m_layoutSuffix;
    float m_marginX = 0.f;
    float m_marginY = 0.f;
    Layout m_layout = kPhoneLayout;
    float m_descFontSize = 36.f;
    float m_titleFontSize = 44.f;
};
