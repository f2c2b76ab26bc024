#pragma once

#include "VELDO_PanelLayer.h"
#include "VELDO_Store_Config.h"

#include "Types.h"

#include <memory>

namespace engine {
class Sprite;
} // namespace engine

class VELDO_Button;
class VELDO_Store_GridScrollViewLayer;
class VELDO_Store_LoopScroll;
class VELDO_TouchObject;

/// The catalogue of the maker's apps in the classic layout: a header band (logo, close button), a
/// band with the self-moving banner carousel and, below, the vertically scrolling icon grid by
/// sections. The first tap on an icon or banner passes the parental gate, once per panel; then taps
/// open the app's store page or web page at once (store and https links only). Offline a tap shows
/// the "no connection" box instead. Main thread only.
/// Usage: `if (auto* panel = VELDO_Store_Panel::create()) page->addChild(panel, 103);`
class VELDO_Store_Panel : public VELDO_PanelLayer {
public:
    static constexpr int kTag = 8249;
    static constexpr const char* kBackground = "store_sfondo.jpg";
    static constexpr const char* kIconsBackground = "store_sfondo_icons.jpg";
    static constexpr const char* kBannersBackground = "store_sfondo_banners.jpg";
    static constexpr const char* kHeaderBackground = "store_sfondo_header.jpg";
    static constexpr const char* kLogoStandard = "store_logo_header_standard.png";
    static constexpr const char* kLogoSmall = "store_logo_header_small.png";
    static constexpr const char* kCloseLandscape = "store_btn_close_landscape.png";
    static constexpr const char* kClosePortrait = "store_btn_close_portrait.png";
    static constexpr float kHeaderShare = 0.1f;
    static constexpr int kNoConnectionSeconds = 4;

    /// The shares of the screen's height the banner band and the grid take for a window.
    struct Proportions {
        float bannerShare;
        float gridShare;
        const char* closeImage;
        const char* logoImage;
    };
    [[nodiscard]] static Proportions proportionsFor(const engine::Size& window);

    static VELDO_Store_Panel* create();   ///< null when initialisation fails
    ~VELDO_Store_Panel() override;

    bool init() override;
    void onEnter() override;

    /// Release actions of the grid's icons and the carousel's banners: the gate the first time,
    /// then (for a tap that still counts) the entry's store or web page.
    void onIconClick(engine::Ref* sender);
    void onBannerClick(engine::Ref* sender);
    /// The gate is passed: every icon and banner acts at once from now on.
    void disableAllKidsControls();

    [[nodiscard]] VELDO_Store_GridScrollViewLayer* getGrid() const { return m_grid; }
    [[nodiscard]] VELDO_Store_LoopScroll* getLoop() const { return m_loop; }
    [[nodiscard]] const engine::Rect& getBannerArea() const { return m_bannerArea; }
    [[nodiscard]] const engine::Rect& getGridArea() const { return m_gridArea; }
    [[nodiscard]] engine::Sprite* getLogo() const { return m_logo; }
    [[nodiscard]] VELDO_Button* getBtnClose() const { return m_btnClose; }
    [[nodiscard]] const VELDO_Store_Config& getStoreConfig() const { return *m_storeConfig; }
    [[nodiscard]] bool getDefaultCatalogue() const { return m_defaultCatalogue; }
    [[nodiscard]] bool getKidsControlsDisabled() const { return m_kidsControlsDisabled; }

protected:
    VELDO_Store_Panel() = default;

private:
    template <class Item>
    void onItemClick(engine::Ref* sender, const char* kind);

    VELDO_TouchObject* m_bannersBackground = nullptr;   // children of the panel node
    VELDO_Store_LoopScroll* m_loop = nullptr;
    engine::Rect m_bannerArea;
    engine::Sprite* m_iconsBackground = nullptr;
    VELDO_Store_GridScrollViewLayer* m_grid = nullptr;
    engine::Rect m_gridArea;
    VELDO_TouchObject* m_header = nullptr;
    engine::Sprite* m_logo = nullptr;
    VELDO_Button* m_btnClose = nullptr;
    std::unique_ptr<VELDO_Store_Config> m_storeConfig;
    bool m_defaultCatalogue = false;
    bool m_kidsControlsDisabled = false;
};
