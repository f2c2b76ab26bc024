#pragma once

#include "VELDO_PanelLayer.h"

#include <string>

class VELDO_Button;
class VELDO_KidsControlButton2;

/// The maker's current promotion banner as a modal panel: tapping the picture, after the parental
/// gate (simplified form allowed), opens the advertised app's store link and closes the box; a cross
/// at the banner's top-right corner, kept on screen, closes it on touch down. Main thread only.
/// Usage: `if (auto* box = VELDO_PromoBox::create(path, 80)) page->addChild(box, 93);`
class VELDO_PromoBox : public VELDO_PanelLayer {
public:
    static constexpr const char* kCloseImage = "X_banner.png";

    /// Null when the banner picture or the cross cannot be made. The path is copied.
    static VELDO_PromoBox* create(const std::string& imageFile, float scalePercent);

    /// After the gate: records the click when online and opens the current banner's store link.
    void onBannerClick(engine::Ref* sender);
    void onEnter() override;

    /// Links the box may hand to the platform: store links and secure web pages only.
    [[nodiscard]] static bool isOpenableLink(const std::string& link);

    [[nodiscard]] VELDO_KidsControlButton2* getBannerButton() const { return m_bannerButton; }
    [[nodiscard]] VELDO_Button* getCloseButton() const { return m_closeButton; }

protected:
    VELDO_PromoBox() = default;
    [[nodiscard]] bool initWithArguments(const std::string& imageFile, float scalePercent);

private:
    std::string m_imageFile;
    float m_scalePercent = 80.f;
    VELDO_KidsControlButton2* m_bannerButton = nullptr;   // children of the panel node, which holds them
    VELDO_Button* m_closeButton = nullptr;
};
