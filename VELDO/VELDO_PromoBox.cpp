/*
 * Builds a scaled banner button and a corner cross on one panel node, which VELDO_PanelLayer then
 * slides in and out. The current banner is looked up at the tap, not when the box is made, and its
 * link is checked before it goes to the bridge. A tap that finds a banner ends in
 * runCloseAnimationAndRemove, the same way out that the cross takes through onBtnCloseClick.
 */
#include "VELDO_PromoBox.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Banner.h"
#include "VELDO_Bridge.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_Network.h"
#include "VELDO_SettingsKeys.h"

#include "Log.h"
#include "Node.h"
#include "UserDefault.h"

VELDO_PromoBox* VELDO_PromoBox::create(const std::string& imageFile, float scalePercent) {
    auto* box = new VELDO_PromoBox();
    // A box that fails is deleted here because autorelease has not taken it over yet; one that
    // succeeds must not be deleted by the caller.
    if (!box->initWithArguments(imageFile, scalePercent)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool VELDO_PromoBox::initWithArguments(const std::string& imageFile, float scalePercent) {
    if (!VELDO_PanelLayer::init()) return false;
    m_imageFile = imageFile;
    m_scalePercent = scalePercent;
    const engine::Size screen = getScreenSize();
    const engine::Vec2 middle = getscreenMiddle();

    m_bannerButton = VELDO_KidsControlButton2::create(m_imageFile);
    // A picture under one unit counts as not loaded, which also keeps the divisions by its size
    // below away from zero.
    if (!m_bannerButton || m_bannerButton->getContentSize().width < 1.f ||
        m_bannerButton->getContentSize().height < 1.f) {
        engine::logError("VELDO_PromoBox: the banner picture " + m_imageFile + " does not load");
        return false;
    }
    m_closeButton = VELDO_Button::create(kCloseImage);
    if (!m_closeButton || m_closeButton->getContentSize().width < 1.f || m_closeButton->getContentSize().height < 1.f) {
        engine::logError(std::string("VELDO_PromoBox: the close picture ") + kCloseImage + " does not load");
        return false;
    }

    engine::Node* panel = engine::Node::create();
    panel->setAnchorPoint({0.5f, 0.5f});

    const engine::Size banner = m_bannerButton->getContentSize();
    m_bannerButton->setEnableSemplifiedKidsControl(true);
    m_bannerButton->setAnchorPoint({0.f, 0.f});
    m_bannerButton->setSelectorRelease(this, &VELDO_PromoBox::onBannerClick);
    // The side that fills the screen first sets the scale, so the whole banner fits. A 1000x500
    // banner on an 800x600 screen has ratio 2 against 1.33, so width decides: 800 / 1000 * 80 /
    // 100 = 0.64.
    const bool fitHeight = banner.width / banner.height <= screen.width / screen.height;
    const float scale = (fitHeight ? screen.height / banner.height : screen.width / banner.width) * m_scalePercent / 100.f;
    m_bannerButton->setScale(scale);
    // The panel itself stays unscaled and takes the button's scaled size, 640x320 in that example,
    // so its corner is the banner's visible corner.
    panel->setContentSize({banner.width * scale, banner.height * scale});
    panel->addChild(m_bannerButton);

    const engine::Size cross = m_closeButton->getContentSize();
    const engine::Size panelSize = panel->getContentSize();
    m_closeButton->setAnchorPoint({0.5f, 0.5f});
    m_closeButton->setPosition(panelSize.width, panelSize.height);
    m_closeButton->setSelectorPressed(this, &VELDO_PanelLayer::onBtnCloseClick);
    // Makes the cross a tenth of the screen's shorter side: a 100x100 cross on 800x600 gets scale
    // 0.6 and covers 60x60.
    m_closeButton->setScale(screen.width <= screen.height ? screen.width / cross.width * 0.1f
                                                          : screen.height / cross.height * 0.1f);
    panel->addChild(m_closeButton);

    // The cross must stay reachable: pull it back by exactly what would stick out of the screen.
    const float p = panel->getScale();
    const engine::Rect panelBox = panel->getBoundingBox();
    const engine::Rect crossBox = m_closeButton->getBoundingBox();
    // Measured for the panel at rest in the screen's middle, not where it is now. The cross is
    // centred on the corner, so half of it sticks out, and its box is in panel units, hence the
    // factor p.
    const float top = middle.y + panelBox.size.height * 0.5f + crossBox.size.height * p * 0.5f;
    const float right = middle.x + panelBox.size.width * 0.5f + crossBox.size.width * p * 0.5f;
    engine::Vec2 at = m_closeButton->getPosition();
    // Dividing by p turns the screen overshoot back into panel units. At 100 percent the example
    // panel is 800 wide, right is 400 + 400 + 30 = 830, and the cross moves 30 to the left.
    if (top > screen.height) at.y -= (top - screen.height) / p;
    if (right > screen.width) at.x -= (right - screen.width) / p;
    m_closeButton->setPosition(at);

    // VELDO_PanelLayer places and animates this node in onEnter, so it has to be set before the
    // box enters a scene.
    m_panelNode = panel;
    addChild(panel);
    VELDO_Bridge::sharedBridge()->trackScreen("Promo Banner");
    return true;
}

void VELDO_PromoBox::onEnter() { VELDO_PanelLayer::onEnter(); }

bool VELDO_PromoBox::isOpenableLink(const std::string& link) {
    return link.starts_with("market://") || link.starts_with("https://");
}

void VELDO_PromoBox::onBannerClick(engine::Ref*) {
    std::shared_ptr<VELDO_Banner> banner = VELDO_AdvManager::sharedInstance()->getCurrentBanner();
    if (!banner) return;
    const std::string link = banner->getLinkAndroid();
    // Being offline skips only the stored click; the link is still handled and the box still
    // closes.
    if (VELDO_Network::sharedInstance()->checkConnection()) {
        auto& store = engine::UserDefault::getInstance();
        store.setBoolForKey(VELDO_SettingsKeys::BANNER_CLICKED, true);
        store.flush();
    }
    if (!link.empty()) {
        if (isOpenableLink(link)) {
            VELDO_Bridge::sharedBridge()->trackEvent("Banner", "Tap", banner->getName().c_str(), 0);
            VELDO_Bridge::sharedBridge()->openURL(link.c_str());
        } else {
            // The link comes from the content server: a child must never be sent to an arbitrary address.
            engine::logError("VELDO_PromoBox: refused to open the banner link " + link);
            VELDO_Bridge::sharedBridge()->trackEvent("Error", "Banner", "onBannerClick", 0);
        }
    }
    // Reached for an opened, a refused and an empty link alike; a repeated tap while closing
    // changes nothing here.
    runCloseAnimationAndRemove();
}
