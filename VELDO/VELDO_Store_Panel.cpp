/*
 * Builds the store screen in one init pass and then routes taps on it. The catalogue is loaded
 * first, since the grid and the carousel both fill themselves from it; the bands are then added
 * back to front, so the header, logo and close button lie above the rest. Grid icons and carousel
 * banners share one path, a template that checks gate, drag, connection and link in that order
 * before anything opens. One flag records that the gate was passed, and it decides both how the
 * buttons are wired and how a tap is judged.
 */
#include "VELDO_Store_Panel.h"

#include "VELDO_AdvManager.h"
#include "VELDO_AspectBand.h"
#include "VELDO_Bridge.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_Network.h"
#include "VELDO_PromoBox.h"
#include "VELDO_Store_GridScrollViewLayer.h"
#include "VELDO_Store_LoopScroll.h"
#include "VELDO_TouchObject.h"

#include "FileUtils.h"
#include "Log.h"
#include "Sprite.h"

#include <string>

namespace {

// A picture the panel shows, or null (logged) when it cannot be loaded or has no size.
template <class Picture>
Picture* usable(Picture* picture, const char* file) {
    // A picture with a zero side is refused like a missing one, because the callers divide by its
    // width or height to scale it.
    if (!picture || picture->getContentSize().width <= 0.f || picture->getContentSize().height <= 0.f) {
        engine::logWarning(std::string("VELDO_Store_Panel: no picture ") + file + ", left out");
        return nullptr;
    }
    return picture;
}

// Stretches a node over a rectangle's size in x and y.
void stretchTo(engine::Node* node, const engine::Size& size) {
    // Needs a node with a non-zero size. The axes scale apart, so the picture's proportions are
    // not kept: 200 x 100 stretched over 800 x 300 gets the scales 4 and 3.
    const engine::Size& own = node->getContentSize();
    node->setScaleX(size.width / own.width);
    node->setScaleY(size.height / own.height);
}

} // namespace

VELDO_Store_Panel* VELDO_Store_Panel::create() {
    auto* panel = new VELDO_Store_Panel();
    return engine::finishCreate(panel, panel->init());
}

VELDO_Store_Panel::~VELDO_Store_Panel() = default;

// In all four cases the banner and grid shares add up to 0.9, which with the header's 0.1 fills
// the height exactly. Change one share and its partner must change too, or the bands overlap or
// leave a gap. A square window counts as portrait, as the comparison is strict.
VELDO_Store_Panel::Proportions VELDO_Store_Panel::proportionsFor(const engine::Size& window) {
    const bool landscape = window.width > window.height;
    const bool squarish = static_cast<double>(VELDO_AspectBand::ratioOf(window)) < VELDO_AspectBand::kLimitAB;
    const char* logo = landscape || squarish ? kLogoStandard : kLogoSmall;
    if (landscape) return squarish ? Proportions{0.40f, 0.50f, kCloseLandscape, logo} : Proportions{0.45f, 0.45f, kCloseLandscape, logo};
    return squarish ? Proportions{0.30f, 0.60f, kClosePortrait, logo} : Proportions{0.25f, 0.65f, kClosePortrait, logo};
}

bool VELDO_Store_Panel::init() {
    if (!VELDO_PanelLayer::init()) return false;
    setTag(kTag);
    // Both flags must be settled before the buttons are wired below, because they are passed on to
    // the grid, the carousel and the release selectors.
    m_defaultCatalogue = false;
    m_kidsControlsDisabled = false;
    setTurnDownVolume(true);

    // The cached catalogue only when all its pictures are on disk, else the packaged one.
    m_storeConfig = std::make_unique<VELDO_Store_Config>();
    std::string path;
    if (VELDO_AdvManager::sharedInstance()->checkStoreImagesAndSetUDEF()) {
        std::string name = VELDO_Store_Config::kCachedFileFormat;
        // The format has to contain "%s": without it find returns npos and replace throws.
        name.replace(name.find("%s"), 2, VELDO_LocalizedString("codicelingua"));
        path = engine::FileUtils::getInstance().getWritablePath() + name;
    } else {
        path = VELDO_Store_Config::kDefaultFile;
        m_defaultCatalogue = true;
    }
    // A failed load is not fatal: the panel still opens, and the config object exists for the
    // grid, the carousel and getStoreConfig.
    if (!m_storeConfig->deserialize(path.c_str())) {
        engine::logWarning("VELDO_Store_Panel: no catalogue in " + path + "; the grid stays empty");
    }

    const Proportions shares = proportionsFor(getScreenSize());
    auto* panel = engine::Node::create();
    panel->setContentSize(getScreenSize());
    panel->setAnchorPoint({0.5f, 0.5f});
    addChild(panel);
    m_panelNode = panel;
    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;
    const float bannerHeight = shares.bannerShare * h;
    // The bands are measured down from the header's lower edge. With h = 1000 and shares 0.25 and
    // 0.65, the banners span 900 down to 650 and the grid 650 down to 0.
    const float bannerTop = 0.9f * h;

    if (engine::Sprite* background = usable(engine::Sprite::create(kBackground), kBackground)) {
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(w * 0.5f, h * 0.5f);
        stretchTo(background, {w, h});
        panel->addChild(background);
    }

    m_gridArea = {0.f, bannerTop - bannerHeight - shares.gridShare * h, w, shares.gridShare * h};
    // Fallback corner for when the icons' background is left out; otherwise the corner is read
    // from the stretched picture, so that grid and picture coincide.
    engine::Vec2 gridCorner{0.f, m_gridArea.origin.y};
    m_iconsBackground = usable(engine::Sprite::create(kIconsBackground), kIconsBackground);
    if (m_iconsBackground) {
        m_iconsBackground->setAnchorPoint({0.f, 1.f});
        m_iconsBackground->setPosition(0.f, bannerTop - bannerHeight);
        stretchTo(m_iconsBackground, m_gridArea.size);
        panel->addChild(m_iconsBackground);
        gridCorner = m_iconsBackground->getBoundingBox().origin;
    }
    m_grid = VELDO_Store_GridScrollViewLayer::create(m_gridArea, engine::ScrollView::Direction::VERTICAL);
    // Unlike the pictures and the carousel, the grid is required: without it init fails and create
    // gives null.
    if (!m_grid) return false;
    m_grid->setAnchorPoint(engine::Vec2::ZERO);
    m_grid->setPosition(gridCorner);
    panel->addChild(m_grid);
    // Must come before the loop below, which wires the pictures this call creates.
    m_grid->loadObjects(m_storeConfig.get(), m_defaultCatalogue);
    for (VELDO_KidsControlButton2* picture : m_grid->getImages()) {
        picture->setNotPassThrough(false);
        picture->setDiscardTouchOnAlphaChannel(true);
        if (!picture->getUserData()) {
            picture->removeFromDispatcher();   // a section's title bar
        } else {
            // The flag is still false here, so the first tap goes through the gate;
            // disableAllKidsControls later repeats this call with true.
            picture->setSelectorRelease(this, &VELDO_Store_Panel::onIconClick, m_kidsControlsDisabled);
        }
    }

    m_bannerArea = {0.f, bannerTop - bannerHeight, w, bannerHeight};
    m_bannersBackground = usable(VELDO_TouchObject::create(kBannersBackground), kBannersBackground);
    if (m_bannersBackground) {
        m_bannersBackground->setAnchorPoint(engine::Vec2::ZERO);
        m_bannersBackground->setPosition(m_bannerArea.origin);
        stretchTo(m_bannersBackground, m_bannerArea.size);
        panel->addChild(m_bannersBackground);
    }
    m_loop = VELDO_Store_LoopScroll::create(m_bannerArea, m_storeConfig.get(), m_defaultCatalogue);
    if (m_loop) {
        for (VELDO_KidsControlButton2* banner : m_loop->getObjects()) {
            banner->setSelectorRelease(this, &VELDO_Store_Panel::onBannerClick, m_kidsControlsDisabled);
        }
        m_loop->setPosition(m_bannerArea.origin);
        panel->addChild(m_loop);
    } else {
        engine::logInfo("VELDO_Store_Panel: no banner to show; the band shows its background only");
    }

    m_header = usable(VELDO_TouchObject::create(kHeaderBackground), kHeaderBackground);
    if (m_header) {
        m_header->setAnchorPoint({0.f, 1.f});
        m_header->setPosition(0.f, h);
        stretchTo(m_header, {w, kHeaderShare * h});
        panel->addChild(m_header);
    }
    m_logo = usable(engine::Sprite::create(shares.logoImage), shares.logoImage);
    if (m_logo) {
        m_logo->setAnchorPoint({0.f, 1.f});
        m_logo->setPosition(0.f, h);
        // One scale for both axes keeps the logo's proportions: at h = 1000 a logo 200 high is
        // scaled by 0.5 to fill the header's 100.
        m_logo->setScale(kHeaderShare * h / m_logo->getContentSize().height);
        panel->addChild(m_logo);
    }
    m_btnClose = usable(VELDO_Button::create(shares.closeImage, "", ""), shares.closeImage);
    if (m_btnClose) {
        m_btnClose->setEffect(PRESS_EFFECT_ELASTIC);
        // The scale comes first because the bounding box read next must already be the shown size.
        // The button takes 9% of the height; the factor 1.1 leaves a small margin to the corner,
        // so a 90 x 90 box has its position 49.5 in from both edges.
        m_btnClose->setScale(h / m_btnClose->getContentSize().height * 0.09f);
        const engine::Rect box = m_btnClose->getBoundingBox();
        m_btnClose->setPosition(w - box.size.width * 0.5f * 1.1f, h - box.size.height * 0.5f * 1.1f);
        m_btnClose->setSelectorPressed(this, &VELDO_PanelLayer::onBtnCloseClick);
        panel->addChild(m_btnClose);
    } else {
        engine::logWarning("VELDO_Store_Panel: without its close button the panel closes with Back");
    }

    VELDO_Bridge::sharedBridge()->trackScreen("OrvendiApp Store");
    return true;
}

void VELDO_Store_Panel::onEnter() { VELDO_PanelLayer::onEnter(); }

// ---- taps ----

void VELDO_Store_Panel::onIconClick(engine::Ref* sender) { onItemClick<Icon>(sender, "Icon"); }

void VELDO_Store_Panel::onBannerClick(engine::Ref* sender) { onItemClick<Banner>(sender, "Banner"); }

// Item must be the type stored as the sender's user data, Icon for the grid and Banner for the
// carousel, since the cast from void* below is unchecked.
template <class Item>
void VELDO_Store_Panel::onItemClick(engine::Ref* sender, const char* kind) {
    auto* button = dynamic_cast<VELDO_KidsControlButton2*>(sender);
    if (!button) return;
    // The tap that passed the gate goes on to open its entry without the drag test; later taps
    // must still count as pressed unless their button has that check disabled.
    if (!m_kidsControlsDisabled) {
        // Called by the gate, passed: from now on every tap acts at once.
        disableAllKidsControls();
    } else if (!button->getDisableCheckTouchInside() && !button->getIsPressed()) {
        return;   // the end of a drag or a swipe
    }
    // Tested after the gate, so a first tap made offline still uses up the gate and the next one
    // acts at once.
    if (!VELDO_Network::sharedInstance()->checkConnection()) {
        showMessageBox(VELDO_LocalizedString("noconnessione"), kNoConnectionSeconds, nullptr, false, false, 0);
        return;
    }
    const auto* item = static_cast<const Item*>(button->getUserData());
    if (!item) return;
    const std::string link = item->getDataUrl();
    // The link comes from the content server: only store pages and secure web pages are opened.
    if (!VELDO_PromoBox::isOpenableLink(link)) {
        engine::logWarning("VELDO_Store_Panel: refused the link of " + item->getDataName());
        VELDO_Bridge::sharedBridge()->trackEvent("Error", "Store", kind, 0);
        return;
    }
    if (item->getDataIsLink()) {
        VELDO_Bridge::sharedBridge()->openURL(link.c_str());
    } else {
        VELDO_Bridge::sharedBridge()->openStore(link.c_str());
    }
    VELDO_Bridge::sharedBridge()->trackEvent("Store", kind, item->getDataName().c_str(), 0);
}

// Wires the same release actions again, now with the flag true so that they skip the gate. The
// carousel may be null when no banner could be shown.
void VELDO_Store_Panel::disableAllKidsControls() {
    m_kidsControlsDisabled = true;
    if (m_loop) {
        for (VELDO_KidsControlButton2* banner : m_loop->getObjects()) {
            banner->setSelectorRelease(this, &VELDO_Store_Panel::onBannerClick, true);
        }
    }
    if (m_grid) {
        for (VELDO_KidsControlButton2* picture : m_grid->getImages()) {
            // Section title bars carry no user data; they left the dispatcher in init and must
            // stay without an action.
            if (picture->getUserData()) picture->setSelectorRelease(this, &VELDO_Store_Panel::onIconClick, true);
        }
    }
}
