/*
 * Builds the store page from a catalogue and opens an app's store page when its tile is tapped.
 * init picks the cached or the packaged catalogue, lays a cropped background and a vertical list
 * over the screen, and stacks the sections from the bottom up, with the logo and the close button
 * on top. addSection places one section and returns the height at which the next begins, getting
 * its pictures from makeTiles, which adds the badges. Each tile points to its app in the
 * catalogue, so the catalogue must outlive the tiles. A tap goes through onAppClick, which shows
 * the parental gate until it has been passed once.
 */
#include "VELDO_Vyra_Store_Panel.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Bridge.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlPopUp.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_PromoBox.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_ScrollTouchObject.h"
#include "VELDO_ScrollViewLayer.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_SwipeScroll.h"

#include "FileUtils.h"
#include "Log.h"
#include "Sprite.h"
#include "UserDefault.h"

#include <string>

namespace {

constexpr const char* kOwner = "VELDO_Vyra_Store_Panel";

constexpr const char* kLandscapeBackground = "StoreVyra_background_landscape.jpg";
constexpr const char* kPortraitBackground = "StoreVyra_background_portrait.png";
constexpr const char* kLogo = "StoreVyra_logo.png";
constexpr const char* kCloseButton = "StoreVyra_btn_close.png";
constexpr const char* kBadgeTop = "StoreVyra_badge_top.png";
constexpr const char* kBadgeNew = "StoreVyra_badge_new.png";
constexpr const char* kRankPrefix = "StoreVyra_rank";
constexpr const char* kIconPrefix = "StoreVyra_icona_";
constexpr float kGapShare = 0.02f;       // of the background's height, between blocks
constexpr float kLeftShare = 0.02f;      // of its width, the left margin
constexpr float kSpacingShare = 0.02f;   // of the screen's width, between tiles

} // namespace

VELDO_Vyra_Store_Panel* VELDO_Vyra_Store_Panel::create() {
    auto* panel = new VELDO_Vyra_Store_Panel();
    return engine::finishCreate(panel, panel->init());
}

// The share is of the background's height, not of the screen's: a "roundIcon" row in landscape on
// a background 1000 high is 300 high. A type not listed gives 0, and with it a row without height.
float VELDO_Vyra_Store_Panel::rowHeightShare(const std::string& type, bool landscape) {
    if (type == "roundIcon") return landscape ? 0.3f : 0.2f;
    if (type == "bannerLandscape") return landscape ? 0.42f : 0.24f;
    if (type == "bannerPortrait") return landscape ? 0.55f : 0.3f;
    return 0.f;
}

// Dots and slashes are dropped with the other characters, so the name can only continue the file
// name begun by the prefix: "../star_1" becomes "star_1". A name with no allowed character comes
// back empty, and the section then shows no icon.
std::string VELDO_Vyra_Store_Panel::safeIconName(const std::string& icon) {
    std::string name;
    for (const char c : icon) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (allowed) name.push_back(c);
    }
    return name;
}

bool VELDO_Vyra_Store_Panel::init() {
    if (!VELDO_PanelLayer::init()) return false;
    setTag(kTag);
    setTurnDownVolume(true);
    m_storeConfig = std::make_unique<VELDO_Vyra_Store_Config>();

    // The cached catalogue only when all its pictures are on disk, else the packaged one.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string path;
    if (VELDO_AdvManager::sharedInstance()->checkStoreVyraImagesAndSetUDEF()) {
        std::string name = VELDO_Vyra_Store_Config::kCachedFileFormat;
        // The language code replaces the two characters "%s": a code of "it" gives
        // list_store_vyra_it.xml.
        name.replace(name.find("%s"), 2, VELDO_LocalizedString("codicelingua"));
        path = files.getWritablePath() + name;
    } else {
        path = files.fullPathForFilename(VELDO_Vyra_Store_Config::kDefaultFile);
        // makeTiles reads this flag: here the picture paths are packaged names, while in the
        // cached catalogue they are addresses whose files lie in the cache directory. It must be
        // set before the sections are built.
        m_defaultCatalogue = true;
    }
    // A failure here is not fatal. The section list stays empty, the loop below adds nothing, and
    // the page still gets its logo and close button.
    if (!m_storeConfig->deserialize(path.c_str())) {
        engine::logWarning("VELDO_Vyra_Store_Panel: no catalogue in " + path + "; only the logo shows");
    }

    // The background is the sliding content, cropped to the screen's shape and scaled to cover it.
    const engine::Size screen = getScreenSize();
    const bool landscape = screen.width > screen.height;
    engine::Sprite* background = loadPicture(landscape ? kLandscapeBackground : kPortraitBackground, kOwner);
    // Every other piece hangs on the background and is measured by it, so without it the panel
    // cannot be built.
    if (!background) return false;
    const engine::Size picture = background->getContentSize();
    const float sw = screen.width;
    const float sh = screen.height;
    // A picture narrower in shape than the screen loses equal strips above and below, a wider one
    // loses them left and right. A 2000 x 1500 picture on a 1600 x 900 screen keeps its full width
    // and a height of 2000 * 900 / 1600 = 1125, starting at (1500 - 1125) / 2 = 187.5.
    if (picture.width / picture.height <= sw / sh) {
        background->setTextureRect({0.f, (picture.height - picture.width * sh / sw) * 0.5f, picture.width, picture.width * sh / sw});
    } else {
        background->setTextureRect({(picture.width - picture.height * sw / sh) * 0.5f, 0.f, picture.height * sw / sh, picture.height});
    }
    // Read after the crop, as all the layout below is in units of the cropped picture.
    m_backgroundSize = background->getContentSize();
    // The crop has the screen's proportions, so one factor fits both axes: 900 / 1125 = 0.8 also
    // turns the width of 2000 into 1600.
    background->setScale(landscape ? sh / m_backgroundSize.height : sw / m_backgroundSize.width);
    addChild(background);
    m_panelNode = background;
    m_gap = kGapShare * m_backgroundSize.height;
    m_left = kLeftShare * m_backgroundSize.width;

    m_pageList = VELDO_ScrollViewLayer::create({0.f, 0.f, m_backgroundSize.width, m_backgroundSize.height},
                                               engine::ScrollView::Direction::VERTICAL);
    if (!m_pageList) return false;
    m_pageList->setBounceable(false);
    m_pageList->setStopScrollWhenDifferentDirection(true);
    // The height is not known until the sections and the logo are placed; the real one is set at
    // the end.
    m_pageList->setContentSize({m_backgroundSize.width, 0.f});
    m_pageList->setPosition(0.f, 0.f);
    background->addChild(m_pageList, kPageZOrder);

    // Built upwards from the last section, so the first one ends on top.
    float h = 0.f;
    for (auto section = m_storeConfig->sections.rbegin(); section != m_storeConfig->sections.rend(); ++section) {
        h = addSection(**section, h);
    }

    // Stays 0 without the logo picture. The close button then keeps its own size, and the page
    // ends two gaps above the last section placed.
    float logoHeight = 0.f;
    m_logo = loadPicture(kLogo, kOwner);
    if (m_logo) {
        const engine::Size& size = m_logo->getContentSize();
        m_logo->setAnchorPoint({0.5f, 0.f});
        m_logo->setScale(landscape ? m_backgroundSize.height / size.height * 0.1f : m_backgroundSize.width / size.width * 0.7f);
        m_logo->setPosition(m_backgroundSize.width * 0.5f, h);
        m_pageList->addChild(m_logo);
        logoHeight = size.height * m_logo->getScaleY();
    }
    m_btnClose = VELDO_Button::create(kCloseButton);
    if (m_btnClose) {
        m_btnClose->setEffect(PRESS_EFFECT_ELASTIC);
        const engine::Size& size = m_btnClose->getContentSize();
        // The button is made nine tenths as high as the logo shows. This comes before the width is
        // worked out, because the position below needs the scaled width.
        if (logoHeight > 0.f) m_btnClose->setScale(logoHeight / size.height * 0.9f);
        const float width = size.width * m_btnClose->getScaleX();
        // Half the width is taken off so that the right edge lies at 98% of the page: on a page
        // 1000 wide, a button 100 wide is centred at 930.
        m_btnClose->setPosition(m_backgroundSize.width * 0.98f - width * 0.5f, h + logoHeight * 0.5f);
        m_btnClose->setSelectorPressed(this, &VELDO_PanelLayer::onBtnCloseClick);
        m_pageList->addChild(m_btnClose, kCloseZOrder);
    } else {
        engine::logWarning(std::string("VELDO_Vyra_Store_Panel: no picture ") + kCloseButton + "; Back still closes");
    }

    // NOTE: the logo's height as it shows (scaled), so the top of the page ends right above it.
    const float contentHeight = h + 2.f * m_gap + logoHeight;
    m_pageList->setContentSize({m_backgroundSize.width, contentHeight});
    // Moves the list to its top, since its origin is at the bottom. From an offset of 0, a page
    // 3000 high in a view of 1125 goes to -1875; one only 500 high goes to +625, which brings its
    // top to the top of the view.
    m_pageList->setContentOffset({0.f, m_pageList->getContentOffset().y - contentHeight + m_backgroundSize.height});
    VELDO_Bridge::sharedBridge()->trackScreen("StoreVyra_Panel");
    return true;
}

// ---- sections ----

std::vector<VELDO_ScrollTouchObject*> VELDO_Vyra_Store_Panel::makeTiles(const StoreVyraSection& section) {
    std::vector<VELDO_ScrollTouchObject*> tiles;
    const std::string cache = VELDO_AdvManager::sharedInstance()->getCachePath();
    int rank = 0;
    for (const auto& app : section.apps) {
        ++rank;   // a missing picture still counts in the ranks after it
        const std::string assetPath = app->getAssetPath();
        if (assetPath.empty()) {
            // No picture of this section's kind: nothing to download, so it is left out quietly.
            engine::logInfo("VELDO_Vyra_Store_Panel: " + app->getAppName() + " has no picture for this row");
            continue;
        }
        const std::string picture =
            m_defaultCatalogue ? assetPath
                               : VELDO_SafeFileName::pathIn(cache, VELDO_SafeFileName::List::appCatalogue,
                                                            VELDO_SafeFileName::forUrl(assetPath));
        // An empty path means that no file name could be made for the picture; it is handled like
        // a picture that does not load.
        VELDO_ScrollTouchObject* tile = picture.empty() ? nullptr : VELDO_ScrollTouchObject::create(picture);
        if (!tile) {
            // The next catalogue reply is then stored and its pictures fetched again.
            engine::logWarning("VELDO_Vyra_Store_Panel: no tile picture " + assetPath);
            engine::UserDefault& store = engine::UserDefault::getInstance();
            store.setIntegerForKey(VELDO_SettingsKeys::DATACHECK_FILE_STORE_VYRA, 0);
            store.flush();
            continue;
        }
        tile->setNotPassThrough(false);
        // The tile gets a plain pointer, not ownership: the section's list keeps the app, and
        // onAppClick reads it back from here.
        tile->setUserData(app.get());
        addBadges(tile, rank, section.getIsRanking(), app->getIsTop(), app->getIsNewContent());
        tiles.push_back(tile);
    }
    return tiles;
}

// The three badges are independent and may show together. Sizes and positions are shares of the
// tile's unscaled size, and as children of the tile they follow a scale that addSection sets
// later.
void VELDO_Vyra_Store_Panel::addBadges(VELDO_ScrollTouchObject* tile, int rank, bool ranking, bool top, bool fresh) const {
    const engine::Size& t = tile->getContentSize();
    if (ranking) {
        // Ranks beyond the pictures shipped simply show no badge.
        if (engine::Sprite* badge = loadPicture(kRankPrefix + std::to_string(rank) + ".png", kOwner)) {
            // The badge becomes 35% of the tile's height: 100 high on a tile of 200 gets 200 / 100
            // * 0.35 = 0.7 and shows 70 high. The negative x below lets it stick out on the left.
            badge->setScale(t.height / badge->getContentSize().height * 0.35f);
            badge->setAnchorPoint(engine::Vec2::ZERO);
            badge->setPosition(t.width * -0.2f, t.height * 0.03f);
            tile->addChild(badge);
        }
    }
    if (top) {
        if (engine::Sprite* badge = loadPicture(kBadgeTop, kOwner)) {
            badge->setScale(t.width / badge->getContentSize().width * 0.3f);
            badge->setPosition(t.width * 0.2f, t.height * 0.93f);
            tile->addChild(badge);
        }
    }
    if (fresh) {
        if (engine::Sprite* badge = loadPicture(kBadgeNew, kOwner)) {
            badge->setScale(t.width / badge->getContentSize().width * 0.6f);
            badge->setPosition(t.width * 0.5f, t.height * 0.1f);
            tile->addChild(badge);
        }
    }
}

// Places the row at h and the title above it, since the page grows upwards, and returns where the
// next section starts. With a gap of 20, a row of 300 and a title of 50, a section starting at 0
// has its title at 320 and returns 390. A piece that cannot be made takes no height, but the
// closing gap is still added.
float VELDO_Vyra_Store_Panel::addSection(const StoreVyraSection& section, float h) {
    const engine::Size screen = getScreenSize();
    const float r = rowHeightShare(section.getType(), screen.width > screen.height) * m_backgroundSize.height;
    const std::vector<VELDO_ScrollTouchObject*> tiles = makeTiles(section);
    // Ranked tiles stand edge to edge, with no spacing between them.
    const float spacing = section.getIsRanking() ? 0.f : kSpacingShare * screen.width;

    if (!section.getEnableLoop()) {
        VELDO_ScrollViewLayer* row = VELDO_ScrollViewLayer::create({0.f, 0.f, m_backgroundSize.width, r},
                                                                   engine::ScrollView::Direction::HORIZONTAL);
        if (row) {
            row->setSwallowTouches(false);
            row->setStopScrollWhenDifferentDirection(true);
            row->setPercBordo(0.f);
            row->setMargin(0.f);
            row->setDistanza(spacing);
            row->setPosition(m_left, h);
            row->loadObjects(tiles);
            row->setSelectorRelease(this, &VELDO_Vyra_Store_Panel::onAppClick);
            m_pageList->addChild(row);
            // Sections are built last to first, so inserting at the front keeps the rows in the
            // catalogue's order. A section whose row was left out has no entry, so an index here
            // need not match the section's.
            m_rows.insert(m_rows.begin(), row);
            h += m_gap + r;
        }
    } else if (tiles.empty()) {
        // A swiped row needs a tile to centre and to place the row by: none loaded, no row.
        engine::logWarning("VELDO_Vyra_Store_Panel: a swiped row without a single picture is left out");
    } else {
        std::vector<VELDO_TouchObject*> slots;
        for (VELDO_ScrollTouchObject* tile : tiles) {
            // Brings the tile to the row's height: 400 high in a row of 300 gives 0.75. The test
            // avoids dividing by zero. It has to come before the row is made and before the first
            // tile's shown width is used below.
            if (tile->getContentSize().height > 0.f) tile->setScale(r / tile->getContentSize().height);
            slots.push_back(tile);
        }
        VELDO_SwipeScroll* row = VELDO_SwipeScroll::create({0.f, 0.f, 2.f * m_backgroundSize.width, r}, spacing, slots,
                                                           section.getEnableLoop(), section.getEnableAutoMove());
        if (row) {
            row->setStopScrollWhenDifferentDirection(true);
            const float firstWidth = tiles.front()->getContentSize().width * tiles.front()->getScaleX();
            // The row is twice the page's width, and this puts its middle half a tile to the right
            // of the margin, so that a first tile centred in it starts at the margin. With a page
            // of 1000, a tile of 200 and a margin of 20, x is -1000 + 100 + 20 = -880, the middle
            // is at 120 and the tile's left edge at 20.
            row->setPosition(2.f * m_backgroundSize.width * -0.5f + firstWidth * 0.5f + m_left, h);
            row->setSelectorRelease(this, &VELDO_Vyra_Store_Panel::onAppClick);
            m_pageList->addChild(row);
            m_rows.insert(m_rows.begin(), row);
            h += m_gap + r;
        }
    }

    if (!section.getTitle().empty()) {
        // Remote text is shown as it is (never used as a format).
        const std::string title = section.getTitle();
        VELDO_LabelTTF* heading = VELDO_LabelTTF::create(VELDO_LocalizedStringOnline(title.c_str(), title.c_str()), fontHeading,
                                                         kHeadingFontSize, true, {0.f, 0.f}, engine::TextHAlignment::LEFT);
        if (heading) {
            heading->setAnchorPoint(engine::Vec2::ZERO);
            heading->setPosition(m_left, h);
            heading->setColor(kHeadingColor);
            m_pageList->addChild(heading);
            const std::string icon = safeIconName(section.getIcon());
            // Only a name that lost characters is logged; a section that names no icon is normal.
            if (!section.getIcon().empty() && icon != section.getIcon()) {
                engine::logWarning("VELDO_Vyra_Store_Panel: section icon name reduced to " + icon);
            }
            if (!icon.empty()) {
                if (engine::Sprite* picture = loadPicture(kIconPrefix + icon + ".png", kOwner)) {
                    picture->setAnchorPoint(engine::Vec2::ZERO);
                    picture->setPosition(m_left, h);
                    // The icon shows 1.3 times as high as the title: for a title of 40, an icon 80
                    // high is scaled by 0.65 to 52.
                    picture->setScale(heading->getContentSize().height / picture->getContentSize().height * 1.3f);
                    m_pageList->addChild(picture);
                    // The title moves to the icon's right edge. The bounding box includes scale
                    // and position, so both must be set before it is read.
                    heading->setPositionX(picture->getBoundingBox().getMaxX());
                }
            }
            // Only the title's height counts, so a taller icon reaches into the gap above it.
            h += heading->getContentSize().height;
        }
    }
    return h + m_gap;
}

// ---- taps ----

void VELDO_Vyra_Store_Panel::onAppClick(engine::Ref* sender) {
    // The end of a vertical drag that began on a tile must not open an app.
    if (m_pageList && m_pageList->isDragging()) return;
    auto* tile = dynamic_cast<VELDO_ScrollTouchObject*>(sender);
    if (!tile) return;
    if (!m_gatePassed) {
        // The tile is kept so that onKidsControlUnlock can repeat this tap once the gate is
        // passed, without a second tap by the user.
        m_pendingSender = tile;
        VELDO_KidsControlPopUp* gate = VELDO_KidsControlPopUp::create(false);
        if (!gate) {
            engine::logError("VELDO_Vyra_Store_Panel: the parental gate could not be shown");
            return;
        }
        gate->setTag(VELDO_KidsControlPopUp::kTag);
        gate->setEnabledManageKeyBackOnExit(getEnabledManageKeyBackOnExit());
        gate->setPlayButtonPressedSelector(this, &VELDO_Vyra_Store_Panel::onKidsControlUnlock);
        addChild(gate, kGateZOrder);
        return;
    }
    const auto* app = static_cast<const StoreVyraApp*>(tile->getUserData());
    if (!app) return;
    const std::string link = app->getLink();
    // The link comes from the content server: only store pages and secure web pages are opened.
    if (!VELDO_PromoBox::isOpenableLink(link)) {
        engine::logWarning("VELDO_Vyra_Store_Panel: refused the link of " + app->getAppName());
        VELDO_Bridge::sharedBridge()->trackEvent("Error", "StoreVyra_Panel", "onAppClick", 0);
        return;
    }
    VELDO_Bridge::sharedBridge()->openStore(link.c_str());
    VELDO_Bridge::sharedBridge()->trackEvent("StoreVyra_Panel", "Click App", app->getAppTitle().c_str(), 0);
}

void VELDO_Vyra_Store_Panel::onKidsControlUnlock(engine::Ref*) {
    // Set before the tap is repeated, or onAppClick would put up the gate again. None of the
    // methods here clears it, so later taps on this panel go straight to the link.
    m_gatePassed = true;
    onAppClick(m_pendingSender);
}
