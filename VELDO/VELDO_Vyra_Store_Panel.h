#pragma once

#include "VELDO_PanelLayer.h"
#include "VELDO_Vyra_Store_Config.h"

#include "Types.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
} // namespace engine

class StoreVyraSection;
class VELDO_Button;
class VELDO_ScrollTouchObject;
class VELDO_ScrollViewLayer;
class VELDO_TouchObject;

/// The catalogue of the maker's apps in the newer layout: a full-screen picture with a vertically
/// scrolling page (logo, close button, then one block per catalogue section: a heading over a row of
/// app tiles, scrolled or swiped, with rank, "top" and "new" badges). The first tap on a tile passes
/// the parental gate, once per panel; then taps open the app's store page. Main thread only.
/// Usage: `if (auto* panel = VELDO_Vyra_Store_Panel::create()) page->addChild(panel, 103);`
class VELDO_Vyra_Store_Panel : public VELDO_PanelLayer {
public:
    static constexpr int kTag = 8249;
    static constexpr int kGateZOrder = 101;
    static constexpr int kPageZOrder = 1;
    static constexpr int kCloseZOrder = 2;
    static constexpr float kHeadingFontSize = 60.f;
    static constexpr engine::Color3B kHeadingColor{0, 83, 123};

    static VELDO_Vyra_Store_Panel* create();   ///< null when initialisation fails

    /// The panel's base, the catalogue (cached when complete, else the packaged one), the page.
    bool init() override;

    /// Release action of every tile: nothing during a drag of the page; the gate the first time;
    /// then the app's store page (store and https links only).
    void onAppClick(engine::Ref* sender);
    void onKidsControlUnlock(engine::Ref* sender);   ///< the gate's success: the waiting tap goes on

    /// Row height as a share of the background's height, by section type and window shape.
    [[nodiscard]] static float rowHeightShare(const std::string& type, bool landscape);
    /// A section icon's name reduced to [A-Za-z0-9_-], so it can only name a picture of the pack.
    [[nodiscard]] static std::string safeIconName(const std::string& icon);

    [[nodiscard]] VELDO_ScrollViewLayer* getPageList() const { return m_pageList; }
    [[nodiscard]] engine::Sprite* getLogo() const { return m_logo; }
    [[nodiscard]] VELDO_Button* getBtnClose() const { return m_btnClose; }
    [[nodiscard]] const VELDO_Vyra_Store_Config& getStoreConfig() const { return *m_storeConfig; }
    [[nodiscard]] bool getDefaultCatalogue() const { return m_defaultCatalogue; }
    [[nodiscard]] bool getGatePassed() const { return m_gatePassed; }
    /// The rows (pickers or pagers) from the top section down.
    [[nodiscard]] const std::vector<engine::Node*>& getRows() const { return m_rows; }

protected:
    VELDO_Vyra_Store_Panel() = default;

private:
    [[nodiscard]] std::vector<VELDO_ScrollTouchObject*> makeTiles(const StoreVyraSection& section);
    void addBadges(VELDO_ScrollTouchObject* tile, int rank, bool ranking, bool top, bool fresh) const;
    float addSection(const StoreVyraSection& section, float h);   // the new content height

    engine::Sprite* m_logo = nullptr;               // children of the page
    VELDO_Button* m_btnClose = nullptr;
    VELDO_ScrollViewLayer* m_pageList = nullptr;    // a child of the background
    VELDO_ScrollTouchObject* m_pendingSender = nullptr;   // a tile of the page
    std::unique_ptr<VELDO_Vyra_Store_Config> m_storeConfig;
    bool m_defaultCatalogue = false;
    bool m_gatePassed = false;
    engine::Size m_backgroundSize;                  // Bw × Bh, the background's own units
    float m_gap = 0.f;                              // G
    float m_left = 0.f;                             // x0
    std::vector<engine::Node*> m_rows;
};
