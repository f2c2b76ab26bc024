/*
 * Builds a settings panel of four scrolling pages (main, help, answer, game settings) and slides
 * between them. The column width and layout are fixed first, since margins, font sizes and then
 * the pages' rows are derived in that order, with rows stacked from the bottom up. A back stack
 * records the way: its last entry is the page on show, a forward slide pushes, a back slide pops,
 * and both refuse while either page is moving. The answer page is one shared row, refilled and
 * laid out again for each question. Sound switches, reviews and the map reset are handed to
 * VELDO_ParentsSettings.
 */
#include "VELDO_Vyra_Settings_Panel.h"

#include "VELDO_AspectBand.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_Bridge.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Button.h"
#include "VELDO_CheckBox.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_MessageBox.h"
#include "VELDO_Network.h"
#include "VELDO_ParentsSettings.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_TouchObject.h"

#include "ActionEase.h"
#include "ActionInterval.h"
#include "Clock.h"
#include "FileUtils.h"
#include "Log.h"
#include "Sprite.h"
#include "UserDefault.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kOwner = "VELDO_Vyra_Settings_Panel";

constexpr const char* kBackground = "settingsvyra_background_portrait.jpg";
constexpr const char* kCrown = "settingsvyra_corona.png";
constexpr const char* kLogo = "settingsvyra_logo.png";
constexpr const char* kCloseButton = "settingsvyra_btn_chiudi.png";
constexpr const char* kRowArrow = "settingsvyra_freccia.png";
constexpr const char* kBackArrow = "settingsvyra_btn_back.png";
constexpr const char* kHelpDivider = "settingsvyra_divisorio_help_portrait.png";
constexpr const char* kWideButton = "settingsvyra_btn_portrait.png";
constexpr const char* kMailIcon = "settingsvyra_icona_mail_portrait.png";
constexpr const char* kSwitchOff = "settingsvyra_slide_off.png";
constexpr const char* kSwitchOn = "settingsvyra_slide_on.png";
constexpr const char* kRowActionImage = "empty.png";
constexpr const char* kFaqPrefix = "settingsvyra_FAQ_";
// The main page's pictures take the layout's suffix before ".png".
constexpr const char* kCloudStem = "settingsvyra_pannello_nuvola_portrait";
constexpr const char* kDividerStem = "settingsvyra_divisorio_portrait";
constexpr const char* kPandaStem = "settingsvyra_panda_rosso_portrait";
// The keys of the map-reset row.
constexpr const char* kInfoResetEnabled = "INFORESET_ENABLED";

// Both base sizes are multiplied by the background's vertical scale, so text keeps its proportion
// to the stretched background.
constexpr float kDescFontBase = 36.f;
constexpr float kTitleFontBase = 44.f;
constexpr float kLabelWidthShare = 0.8f;
constexpr float kDividerShare = 0.9f;
// A share of the screen width, not of the page column, so the close button keeps its size when the
// column is narrowed.
constexpr float kCloseButtonScreenShare = 0.1f;
// The drop from the crown's position to the logo's, as a share of the crown's scaled height.
constexpr float kLogoBelowCrown = 0.68f;
// The arrow's vertical centre as a share of the finished row height, measured from the bottom.
constexpr float kRowArrowHeight = 0.6f;
constexpr float kQuestionArrowHeight = 0.75f;
// A portrait column on a wide window, by aspect band.
constexpr float kColumnShare[] = {0.75f, 0.63f, 0.57f, 0.5f};
// A row whose picture is missing keeps this share of the page height, so the rest still lays out.
constexpr float kFallbackRowShare = 0.15f;

// Scales `node` uniformly to `width`; its scaled size.
engine::Size fitWidth(engine::Node* node, float width) {
    // A node of zero width keeps its scale, which avoids a division by zero. Otherwise a 200 by
    // 100 picture fitted to 50 gets scale 0.25 and the result is 50 by 25.
    const engine::Size& size = node->getContentSize();
    if (size.width > 0.f) node->setScale(width / size.width);
    return {size.width * node->getScaleX(), size.height * node->getScaleY()};
}

// The content size ignores the node's own scale, so layout code that has already scaled a picture
// must measure it here.
engine::Size scaledSize(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return {size.width * node->getScaleX(), size.height * node->getScaleY()};
}

// The bounding box is in the parent's coordinates, so for a child of a row this is the height at
// which the next piece can start.
float topOf(const engine::Node* node) { return node->getBoundingBox().getMaxY(); }

} // namespace

VELDO_Vyra_Settings_Panel* VELDO_Vyra_Settings_Panel::create() {
    auto* panel = new VELDO_Vyra_Settings_Panel();
    return engine::finishCreate(panel, panel->init());
}

bool VELDO_Vyra_Settings_Panel::init() {
    if (!VELDO_PanelLayer::init()) return false;
    const engine::Size screen = getScreenSize();
    engine::Node* content = engine::Node::create();
    if (!content) return false;
    content->setContentSize(screen);
    content->setAnchorPoint({0.5f, 0.5f});
    addChild(content);
    // Has to be set before createAllMenu, which sizes the background from this node and adds the
    // pages to it.
    m_panelNode = content;

    m_pageWidth = content->getContentSize().width;
    m_pageHeight = content->getContentSize().height;
    const VELDO_AspectBand::Band band = VELDO_AspectBand::bandFor(screen);
    // Only a landscape window narrows the column, and the band is the index into the share table,
    // so each band needs an entry there. With a share of 0.5, a 2000 wide window gets a 1000 wide
    // page, which is later centred at x 500.
    if (screen.width > screen.height) m_pageWidth *= kColumnShare[static_cast<int>(band)];
    // The layout supplies the percentages and the picture suffix used by the rows, so it must be
    // chosen before any page is built.
    m_layout = band == VELDO_AspectBand::Band::A ? kTabletLayout : kPhoneLayout;
    m_layoutSuffix = m_layout.layoutSuffix;
    createAllMenu();
    return true;
}

// ---- building ----

void VELDO_Vyra_Settings_Panel::createAllMenu() {
    const engine::Size& size = m_panelNode->getContentSize();
    float backgroundScaleY = 1.f;
    // Stretched separately in each direction to cover the panel. Without the picture the vertical
    // scale stays 1 and the texts use their base sizes; a 1000 high picture on a 1500 high panel
    // gives 1.5, hence 54 for descriptions and 66 for titles.
    if (engine::Sprite* background = loadPicture(kBackground, kOwner)) {
        const engine::Size& picture = background->getContentSize();
        background->setScale(size.width / picture.width, size.height / picture.height);
        background->setPosition(size.width * 0.5f, size.height * 0.5f);
        backgroundScaleY = background->getScaleY();
        m_panelNode->addChild(background);
    }
    // Horizontal margins are 6% of the column width and vertical ones 1% of the page height: 60
    // and 20 for a page of 1000 by 2000. The pages below read both, as well as the font sizes.
    m_marginX = m_pageWidth * 6.f / 100.f;
    m_marginY = m_pageHeight / 100.f;
    m_descFontSize = kDescFontBase * backgroundScaleY;
    m_titleFontSize = kTitleFontBase * backgroundScaleY;

    m_mainPage = createMainPageScroll();
    m_helpPage = createHelpPageScroll();
    m_helpDetailPage = createHelpDetailPageScroll();
    m_gameSettingsPage = createGameSettingsPageScroll();
    const float y = size.height - m_pageHeight;
    // Pages other than the main one wait with their left edge on the panel's right edge, out of
    // view until a slide brings them in. A page that could not be made is skipped, and the others
    // still work.
    for (VELDO_ScrollViewLayer* page : {m_mainPage, m_helpPage, m_helpDetailPage, m_gameSettingsPage}) {
        if (!page) continue;
        const bool shown = page == m_mainPage;
        page->setPosition(shown ? (size.width - m_pageWidth) / 2.f : size.width, y);
        // Only the page on show takes touches; a slide hands them over.
        page->setTouchEnabled(shown);
        m_panelNode->addChild(page);
    }
    // The main page is the bottom of the stack and is not popped by going back. If it is missing
    // the stack stays empty, and slideForward then does nothing.
    if (m_mainPage) m_backStack.push_back(m_mainPage);
}

VELDO_ScrollViewLayer* VELDO_Vyra_Settings_Panel::createPage() {
    // The page size is read from the members, so init must have settled the column width before
    // this runs.
    VELDO_ScrollViewLayer* page =
        VELDO_ScrollViewLayer::create({0.f, 0.f, m_pageWidth, m_pageHeight}, engine::ScrollView::Direction::VERTICAL);
    if (!page) {
        engine::logError("VELDO_Vyra_Settings_Panel: a page could not be made");
        return nullptr;
    }
    page->setStopScrollWhenDifferentDirection(true);
    return page;
}

// Takes the rows lowest first and reads each height once, so a row must have its final size by
// now. With a margin of 10 and rows of 100 and 50, they land at 10 and 120 and the content is 180
// high. Null rows are left out without leaving a gap.
void VELDO_Vyra_Settings_Panel::stackRows(VELDO_ScrollViewLayer* page, const std::vector<engine::Node*>& bottomToTop) {
    float y = m_marginY;
    for (engine::Node* row : bottomToTop) {
        if (!row) continue;
        row->setPosition(0.f, y);
        page->addChild(row);
        y += row->getContentSize().height + m_marginY;
    }
    // The content reaches the top of the last row and a margin; its top shows first.
    page->aggiornaContentSize(y);
    // Aligns the top of the content with the top of the page. Content of 180 on a page of 100 gets
    // the offset -80; on a page of 300 it gets 120, so short content hangs from the top instead of
    // resting at the bottom.
    page->setContentOffset({0.f, m_pageHeight - y});
}

VELDO_ScrollViewLayer* VELDO_Vyra_Settings_Panel::createMainPageScroll() {
    VELDO_ScrollViewLayer* page = createPage();
    // The list reads from the bottom of the page to the top, so the cloud with the crown and the
    // close button comes last.
    if (page) stackRows(page, {createPanelEnd(), createPanelVoto(), createPanelImpostazioni(), createPanelHelp(), createPanelStart()});
    return page;
}

VELDO_ScrollViewLayer* VELDO_Vyra_Settings_Panel::createHelpPageScroll() {
    VELDO_ScrollViewLayer* page = createPage();
    if (!page) return nullptr;
    // Built from the bottom: the contact row, the questions from the last up, the title.
    std::vector<engine::Node*> rows{createPanelHelpEnd()};
    for (int n = kQuestionCount; n >= 1; --n) rows.push_back(createPanelFAQ(n));
    rows.push_back(createPanelHelpStart());
    stackRows(page, rows);
    return page;
}

VELDO_ScrollViewLayer* VELDO_Vyra_Settings_Panel::createHelpDetailPageScroll() {
    VELDO_ScrollViewLayer* page = createPage();
    // One row serves all questions; onBtnFAQClick fills it and sets the content size again,
    // because the height found here is for empty texts.
    if (page) stackRows(page, {createPanelHelpDetailStart()});
    return page;
}

VELDO_ScrollViewLayer* VELDO_Vyra_Settings_Panel::createGameSettingsPageScroll() {
    VELDO_ScrollViewLayer* page = createPage();
    if (page) stackRows(page, {createPanelGameSettingsStart()});
    return page;
}

// ---- row pieces ----

engine::Node* VELDO_Vyra_Settings_Panel::createRow(const char* name) {
    engine::Node* row = engine::Node::create();
    if (!row) return nullptr;
    row->setName(name);
    // A provisional size: the builders replace it once they have measured their contents, and it
    // stays only where a picture that would set the height is missing.
    row->setContentSize({m_pageWidth, m_pageHeight * kFallbackRowShare});
    return row;
}

VELDO_LabelTTF* VELDO_Vyra_Settings_Panel::createLabel(const char* text, const _csFont& font, float size) const {
    // A null text becomes an empty one. The width is fixed and the height left at 0, so that the
    // label wraps and grows downwards in lines as needed; callers therefore measure it after
    // creation instead of assuming one line.
    VELDO_LabelTTF* label = VELDO_LabelTTF::create(text ? text : "", font, size, false,
                                                   {kLabelWidthShare * m_pageWidth, 0.f}, engine::TextHAlignment::LEFT);
    if (!label) {
        engine::logWarning(std::string("VELDO_Vyra_Settings_Panel: no font ") + font.fontFile + ", a text is left out");
        return nullptr;
    }
    // The rows position labels by their bottom left corner, and all the stacking sums depend on
    // that.
    label->setAnchorPoint(engine::Vec2::ZERO);
    label->setColor(kTextColor);
    return label;
}

void VELDO_Vyra_Settings_Panel::addRowAction(engine::Node* row, SelectorFunction action, int tag) {
    // Copies the row's size as it is now, so call this after the row has its final height. A row
    // that changes later must resize the area itself, as layoutQuestionRow does.
    const engine::Size& size = row->getContentSize();
    addRowAction(row, {0.f, 0.f, size.width, size.height}, action, tag);
}

void VELDO_Vyra_Settings_Panel::addRowAction(engine::Node* row, const engine::Rect& area, SelectorFunction action,
                                             int tag) {
    // An invisible area (the whole row, mostly); it lets the touch through so the page can still scroll.
    VELDO_TouchObject* touch = VELDO_TouchObject::create(kRowActionImage);
    if (!touch) {
        engine::logWarning(std::string("VELDO_Vyra_Settings_Panel: no picture ") + kRowActionImage + ", a row has no action");
        return;
    }
    // layoutQuestionRow finds the area by this name when the answer row changes height.
    touch->setName("action");
    touch->setAnchorPoint(engine::Vec2::ZERO);
    touch->setPosition(area.origin);
    // Replaces the size that came from the picture, so the touch area is exactly the rectangle
    // asked for.
    touch->setContentSize(area.size);
    touch->setNotPassThrough(false);
    touch->setOpacity(0);
    // The tag is how a shared handler tells rows apart: the question rows store their number here
    // and onBtnFAQClick reads it back.
    touch->setTag(tag);
    touch->setSelectorRelease(this, action);
    row->addChild(touch);
}

// Puts the line on the row's bottom edge and returns its scaled height, or 0 when the picture is
// missing, so the caller can start its text above it in either case.
float VELDO_Vyra_Settings_Panel::addDivider(engine::Node* row, const char* file) const {
    engine::Sprite* line = loadPicture(file, kOwner);
    if (!line) return 0.f;
    const engine::Size size = fitWidth(line, m_pageWidth * kDividerShare);
    line->setAnchorPoint({0.5f, 0.f});
    line->setPosition(m_pageWidth * 0.5f, 0.f);
    row->addChild(line);
    return size.height;
}

void VELDO_Vyra_Settings_Panel::addArrow(engine::Node* row, const char* file, float percent, float heightShare) const {
    engine::Sprite* arrow = loadPicture(file, kOwner);
    if (!arrow) return;
    // Scaled before placing, with the anchor in the middle of the right edge, so the arrow ends
    // one margin from the row's right side whatever its width.
    fitWidth(arrow, percentOfRow(percent));
    arrow->setAnchorPoint({1.f, 0.5f});
    const engine::Size& size = row->getContentSize();
    // Uses the row's height, so the row must be sized first. In a row 200 high a share of 0.6
    // centres the arrow at 120.
    arrow->setPosition(size.width - m_marginX, size.height * heightShare);
    row->addChild(arrow);
}

engine::Node* VELDO_Vyra_Settings_Panel::createTextRow(const char* name, const char* divider, const char* titleKey,
                                                       const char* descKey, SelectorFunction action) {
    engine::Node* row = createRow(name);
    if (!row) return nullptr;
    // From here y is the next free height in the row. It climbs from the divider over the
    // description to the title, and a piece that is absent simply leaves it where it was.
    float y = (divider ? addDivider(row, divider) : 0.f) + m_marginY;
    if (descKey) {
        if (VELDO_LabelTTF* desc = createLabel(VELDO_LocalizedString(descKey), fontRegular, m_descFontSize)) {
            desc->setPosition(m_marginX, y);
            row->addChild(desc);
            y = topOf(desc);
        }
    }
    if (VELDO_LabelTTF* title = createLabel(VELDO_LocalizedString(titleKey), fontHeading, m_titleFontSize)) {
        title->setPosition(m_marginX, y);
        row->addChild(title);
        y = topOf(title);
    }
    // The size must be set before the next two calls, since the arrow is placed by the row's
    // height and the touch area covers the row's full size.
    row->setContentSize({m_pageWidth, y + m_marginY});
    addArrow(row, kRowArrow, m_layout.rowArrowPercent, kRowArrowHeight);
    addRowAction(row, action);
    return row;
}

// ---- the main page's rows ----

engine::Node* VELDO_Vyra_Settings_Panel::createPanelStart() {
    engine::Node* row = createRow("start");
    if (!row) return nullptr;
    // The fallback size stands in when the cloud is missing, so the crown, logo and close button
    // still have something to be placed on.
    engine::Size cloudSize = row->getContentSize();
    if (engine::Sprite* cloud = loadPicture(std::string(kCloudStem) + m_layoutSuffix + ".png", kOwner)) {
        cloudSize = fitWidth(cloud, m_pageWidth);
        cloud->setAnchorPoint({0.5f, 0.f});
        cloud->setPosition(m_pageWidth * 0.5f, 0.f);
        row->addChild(cloud);
    }
    // The cloud decides the row's height; everything after it is placed in fractions of that size.
    row->setContentSize(cloudSize);
    if (engine::Sprite* crown = loadPicture(kCrown, kOwner)) {
        const engine::Size crownSize = fitWidth(crown, percentOfRow(m_layout.crownPercent));
        crown->setPosition(cloudSize.width * 0.5f, m_layout.crownHeightOnCloud * cloudSize.height);
        row->addChild(crown);
        // The logo takes its scale and position from the crown, which keeps the two pictures in
        // proportion. It is therefore attempted only when the crown has loaded.
        if (engine::Sprite* logo = loadPicture(kLogo, kOwner)) {
            logo->setScale(crown->getScaleX());
            logo->setPosition(crown->getPositionX(), crown->getPositionY() - kLogoBelowCrown * crownSize.height);
            row->addChild(logo);
        }
    }
    if (VELDO_Button* close = VELDO_Button::create(kCloseButton)) {
        const engine::Size size = fitWidth(close, getScreenSize().width * kCloseButtonScreenShare);
        // Subtracting half the button's size puts its right edge at 98% of the cloud's width and
        // its top at 95% of the height. On a cloud 1000 wide, a 100 wide button is centred at 930.
        close->setPosition(cloudSize.width * 0.98f - size.width * 0.5f, cloudSize.height * 0.95f - size.height * 0.5f);
        close->setSelectorPressed(this, &VELDO_Vyra_Settings_Panel::onBtnCloseClick);
        close->setName("close");
        // The higher z order keeps the button above the cloud, crown and logo.
        row->addChild(close, 1);
    } else {
        engine::logWarning(std::string("VELDO_Vyra_Settings_Panel: no picture ") + kCloseButton + "; Back still closes");
    }
    return row;
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelHelp() {
    const std::string divider = std::string(kDividerStem) + m_layoutSuffix + ".png";
    return createTextRow("help", divider.c_str(), "settingsvyra_help", "settingsvyra_help_desc",
                         selectorOf(&VELDO_Vyra_Settings_Panel::onBtnHelpClick));
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelImpostazioni() {
    const std::string divider = std::string(kDividerStem) + m_layoutSuffix + ".png";
    return createTextRow("settings", divider.c_str(), "settingsvyra_impostazioni", "settingsvyra_impostazioni_desc",
                         selectorOf(&VELDO_Vyra_Settings_Panel::onBtnGameSettingsClick));
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelVoto() {
    // No divider here: this row stands directly above the closing picture, while the help and
    // settings rows each draw a line at their bottom edge.
    return createTextRow("rate", nullptr, "settingsvyra_vota", "settingsvyra_vota_desc",
                         selectorOf(&VELDO_Vyra_Settings_Panel::onBtnVoteClick));
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelEnd() {
    engine::Node* row = createRow("end");
    if (!row) return nullptr;
    if (engine::Sprite* panda = loadPicture(std::string(kPandaStem) + m_layoutSuffix + ".png", kOwner)) {
        // The picture's scaled height becomes the row's height; without it the row keeps the
        // fallback size as empty space.
        row->setContentSize(fitWidth(panda, m_pageWidth));
        panda->setAnchorPoint({0.5f, 0.f});
        panda->setPosition(m_pageWidth * 0.5f, 0.f);
        row->addChild(panda);
    }
    return row;
}

// ---- the help pages' rows ----

engine::Node* VELDO_Vyra_Settings_Panel::createPanelHelpStart() {
    engine::Node* row = createRow("start");
    if (!row) return nullptr;
    // The title starts after the arrow and a second margin, or at the first margin when there is
    // no arrow.
    float x = m_marginX;
    float height = 0.f;
    engine::Sprite* arrow = loadPicture(kBackArrow, kOwner);
    if (arrow) {
        const engine::Size size = fitWidth(arrow, percentOfRow(m_layout.backArrowPercent));
        arrow->setAnchorPoint({0.f, 0.5f});
        row->addChild(arrow);
        x += size.width + m_marginX;
        height = size.height;
    }
    VELDO_LabelTTF* title = createLabel(VELDO_LocalizedString("settingsvyra_assistenza"), fontHeading, m_titleFontSize);
    if (title) {
        // The taller of the two sets the height and the other is centred against it. With a margin
        // of 10, an arrow of 80 and a title of 40, the title goes to 30 and the arrow's centre to
        // 50.
        height = std::max(height, title->getContentSize().height);
        title->setPosition(x, m_marginY + (height - title->getContentSize().height) * 0.5f);
        row->addChild(title);
    }
    // Placed only now because the common height is not known until the title has been measured.
    if (arrow) arrow->setPosition(m_marginX, m_marginY + height * 0.5f);
    row->setContentSize({m_pageWidth, height + 2.f * m_marginY});
    addRowAction(row, selectorOf(&VELDO_Vyra_Settings_Panel::onBtnBackMenuClick));
    return row;
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelFAQ(int n) {
    const std::string name = "faq_" + std::to_string(n);
    engine::Node* row = createRow(name.c_str());
    if (!row) return nullptr;
    float y = addDivider(row, kHelpDivider) + m_marginY;
    // The number n ties the row together: it forms the text key, the row's name and the tag from
    // which the tap handler rebuilds the same key.
    const std::string key = kFaqPrefix + std::to_string(n);
    if (VELDO_LabelTTF* question = createLabel(VELDO_LocalizedString(key.c_str()), fontRegular, m_descFontSize)) {
        question->setPosition(m_marginX, y);
        row->addChild(question);
        y = topOf(question);
    }
    // The question may wrap over several lines, so the height comes from the text's measured top
    // and not from a fixed value.
    row->setContentSize({m_pageWidth, y + m_marginY});
    addArrow(row, kRowArrow, m_layout.questionArrowPercent, kQuestionArrowHeight);
    addRowAction(row, selectorOf(&VELDO_Vyra_Settings_Panel::onBtnFAQClick), n);
    return row;
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelHelpEnd() {
    engine::Node* row = createRow("contact");
    if (!row) return nullptr;
    float y = m_marginY;
    if (VELDO_Button* button = VELDO_Button::create(kWideButton)) {
        const engine::Size size = fitWidth(button, percentOfRow(m_layout.wideButtonPercent));
        button->setAnchorPoint({0.5f, 0.f});
        button->setPosition(m_pageWidth * 0.5f, y);
        // Passes the touch on as the row areas do, so a drag that begins on this wide button can
        // still scroll the page.
        button->setNotPassThrough(false);
        button->setSelectorRelease(this, &VELDO_Vyra_Settings_Panel::onBtnContactUsClick);
        button->setName("mail");
        // In the button's own units: the icon at the left, the address after it (as written, not
        // re-cased as button labels are).
        const engine::Size& own = button->getContentSize();
        // The gap is a fifth of the button's unscaled height and the icon three fifths. On a
        // button 100 high, the icon is 60 high and starts at 20, and the text follows 20 after its
        // right edge.
        float textX = own.height * 0.2f;
        if (engine::Sprite* icon = loadPicture(kMailIcon, kOwner)) {
            icon->setScale(own.height * 0.6f / icon->getContentSize().height);
            icon->setAnchorPoint({0.f, 0.5f});
            icon->setPosition(textX, own.height * 0.5f);
            button->addChild(icon);
            textX += scaledSize(icon).width + own.height * 0.2f;
        }
        // The label is a child of the button and is scaled with it, so the size is divided by that
        // scale first: 36 on a button at 0.5 becomes 72 and shows as 36. The floor avoids dividing
        // by zero.
        const float fontSize = m_descFontSize / std::max(button->getScaleY(), 1e-3f);
        // Made without createLabel because the address needs no wrapping width: it has to stay on
        // one line beside the icon.
        if (VELDO_LabelTTF* address = VELDO_LabelTTF::create(
                VELDO_LocalizedString(VELDO_BuildSettings::supportEmail().c_str()), fontRegular, fontSize, false)) {
            address->setAnchorPoint({0.f, 0.5f});
            address->setPosition(textX, own.height * 0.5f);
            address->setColor(kTextColor);
            button->addChild(address);
        }
        row->addChild(button);
        y += size.height + m_marginY;
    }
    // The second paragraph comes first because y grows upwards; the reader sees desc1 above desc2.
    for (const char* key : {"settingsvyra_assistenza_desc2", "settingsvyra_assistenza_desc1"}) {
        if (VELDO_LabelTTF* desc = createLabel(VELDO_LocalizedString(key), fontRegular, m_descFontSize)) {
            desc->setPosition(m_marginX, y);
            row->addChild(desc);
            y = topOf(desc);
        }
    }
    row->setContentSize({m_pageWidth, y + m_marginY});
    return row;
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelHelpDetailStart() {
    engine::Node* row = createRow("start");
    if (!row) return nullptr;
    // Kept, like the arrow and the labels below, so that layoutQuestionRow can rearrange the row
    // for each new question.
    m_questionRow = row;
    row->setContentSize({m_pageWidth, m_pageHeight - 2.f * m_marginY});
    if (engine::Sprite* arrow = loadPicture(kBackArrow, kOwner)) {
        fitWidth(arrow, percentOfRow(m_layout.backArrowPercent));
        arrow->setAnchorPoint({0.f, 1.f});
        row->addChild(arrow);
        m_questionBackArrow = arrow;
    }
    // Both labels start empty and stay in the row; a tapped question only changes their strings.
    m_faqTitleLabel = createLabel("", fontHeading, m_titleFontSize);
    if (m_faqTitleLabel) row->addChild(m_faqTitleLabel);
    m_faqDescLabel = createLabel("", fontRegular, m_descFontSize);
    if (m_faqDescLabel) row->addChild(m_faqDescLabel);
    // Runs before the touch area is added, so the area starts with the laid-out size. Later
    // layouts find the area and resize it.
    layoutQuestionRow();
    addRowAction(row, selectorOf(&VELDO_Vyra_Settings_Panel::onBtnBackMenuClick));
    return row;
}

void VELDO_Vyra_Settings_Panel::layoutQuestionRow() {
    if (!m_questionRow) return;
    // From the top down: the back arrow, the question, its answer; the row grows for a long answer.
    const float arrowHeight = m_questionBackArrow ? scaledSize(m_questionBackArrow).height : 0.f;
    const float titleHeight = m_faqTitleLabel ? m_faqTitleLabel->getContentSize().height : 0.f;
    const float descHeight = m_faqDescLabel ? m_faqDescLabel->getContentSize().height : 0.f;
    // Three margins are used on the way down (above the arrow, below it and below the question)
    // and the other two stay free under the answer. With a margin of 10, an arrow of 50, a
    // question of 60 and an answer of 900, this is 1060.
    const float needed = 5.f * m_marginY + arrowHeight + titleHeight + descHeight;
    // A short answer still fills the page, so a tap in the empty space below it also goes back. On
    // a page 1000 high with a margin of 10, the minimum is 980.
    const float height = std::max(m_pageHeight - 2.f * m_marginY, needed);
    m_questionRow->setContentSize({m_pageWidth, height});
    float top = height - m_marginY;
    if (m_questionBackArrow) m_questionBackArrow->setPosition(m_marginX, top);
    top -= arrowHeight + m_marginY;
    // Labels are anchored at the bottom, so their own height is taken off the running top. A
    // missing label counts as height 0, but its margin remains.
    if (m_faqTitleLabel) m_faqTitleLabel->setPosition(m_marginX, top - titleHeight);
    // The answer hangs below the question, a margin under its bottom edge.
    top -= titleHeight + m_marginY;
    if (m_faqDescLabel) m_faqDescLabel->setPosition(m_marginX, top - descHeight);
    // The area is absent during the first layout, while the row is still being built. Afterwards
    // it must follow the row's height, or part of a long answer would not respond to the tap that
    // goes back.
    if (auto* area = m_questionRow->getChildByName("action")) area->setContentSize(m_questionRow->getContentSize());
}

engine::Node* VELDO_Vyra_Settings_Panel::createPanelGameSettingsStart() {
    engine::Node* row = createRow("start");
    if (!row) return nullptr;
    float y = m_marginY;
    // Adds one switch with its label at the current y and then moves y above it, so calls stack
    // upwards. The box parameter is a reference to the member, which ends up null when the switch
    // pictures do not load; the label is still shown in that case.
    auto addLine = [&](const char* labelKey, VELDO_CheckBox*& box, bool checked, SelectorFunction handler) {
        float lineHeight = 0.f;
        box = VELDO_CheckBox::create(kSwitchOff, kSwitchOn, checked);
        if (box) {
            lineHeight = fitWidth(box, percentOfRow(m_layout.switchPercent)).height;
            box->setAnchorPoint({1.f, 0.f});
            box->setPosition(m_pageWidth - m_marginX, y);
            box->setSelectorPressed(this, handler);
            row->addChild(box);
        } else {
            engine::logWarning(std::string("VELDO_Vyra_Settings_Panel: no switch picture ") + kSwitchOff);
        }
        if (VELDO_LabelTTF* label = createLabel(VELDO_LocalizedString(labelKey), fontRegular, m_descFontSize)) {
            const float h = label->getContentSize().height;
            // Centres the label on the switch: with a switch of 60 and a label of 40 it is raised
            // by 10. A label taller than the switch is not lowered, so it cannot run into the line
            // below.
            label->setPosition(m_marginX, y + std::max(0.f, (lineHeight - h) * 0.5f));
            lineHeight = std::max(lineHeight, h);
            row->addChild(label);
        }
        y += lineHeight + 2.f * m_marginY;
    };

    engine::UserDefault& store = engine::UserDefault::getInstance();
    // The reset button and its text appear only when the stored flag is set, and it is read once,
    // while the page is built. Without it y stays at the margin and the switches take the lowest
    // place.
    if (store.getBoolForKey(kInfoResetEnabled, false)) {
        if (VELDO_Button* reset = VELDO_Button::create(kWideButton)) {
            const engine::Size size = fitWidth(reset, percentOfRow(m_layout.wideButtonPercent));
            reset->setAnchorPoint({0.5f, 0.f});
            reset->setPosition(m_pageWidth * 0.5f, y);
            reset->setLabelColor({255, 255, 255});
            // Divided by the button's scale for the same reason as the mail address: the text is
            // scaled along with the button.
            reset->setText(VELDO_LocalizedString("btn_reset"), fontRegular, m_descFontSize / std::max(reset->getScaleY(), 1e-3f));
            reset->setSelectorRelease(this, &VELDO_Vyra_Settings_Panel::onBtnResetMapClick);
            reset->setName("reset");
            row->addChild(reset);
            y += size.height + m_marginY;
        }
        if (VELDO_LabelTTF* label = createLabel(VELDO_LocalizedString("reset_map"), fontRegular, m_descFontSize)) {
            label->setPosition(m_marginX, y);
            label->setName("reset_map");
            row->addChild(label);
            y = topOf(label) + 2.f * m_marginY;
        }
    }
    // The switch is on exactly when its sound is not disabled.
    addLine("config_musica", m_musicSwitch, !store.getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, false),
            selectorOf(&VELDO_Vyra_Settings_Panel::switchMusicaChanged));
    // The later line lands higher, so the sound effects switch stands above the music switch.
    addLine("config_suoni", m_sfxSwitch, !store.getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false),
            selectorOf(&VELDO_Vyra_Settings_Panel::switchEffettiSonoriChanged));

    // The header: the back arrow and the title; the arrow's strip is the way back.
    const float headerY = y;
    float x = m_marginX;
    float headerHeight = 0.f;
    if (engine::Sprite* arrow = loadPicture(kBackArrow, kOwner)) {
        const engine::Size size = fitWidth(arrow, percentOfRow(m_layout.backArrowPercent));
        arrow->setAnchorPoint(engine::Vec2::ZERO);
        arrow->setPosition(x, headerY);
        row->addChild(arrow);
        x += size.width + m_marginX;
        headerHeight = size.height;
    }
    if (VELDO_LabelTTF* title = createLabel(VELDO_LocalizedString("titolo_setting"), fontHeading, m_titleFontSize)) {
        title->setPosition(x, headerY);
        row->addChild(title);
        headerHeight = std::max(headerHeight, title->getContentSize().height);
    }
    // The header is the highest part of the row, so its top and one margin give the final height.
    row->setContentSize({m_pageWidth, headerY + headerHeight + m_marginY});
    // Only the header strip leads back, so taps on the switches and the reset button below it do
    // not leave the page. With the header at 500, 80 high and a margin of 10, the strip runs from
    // 490 to 590, the top of the row.
    addRowAction(row, {0.f, headerY - m_marginY, m_pageWidth, headerHeight + 2.f * m_marginY},
                 selectorOf(&VELDO_Vyra_Settings_Panel::onBtnBackMenuClick));
    return row;
}

// ---- slides ----

bool VELDO_Vyra_Settings_Panel::canSlide(VELDO_ScrollViewLayer* from, VELDO_ScrollViewLayer* to) const {
    // Pages that could not be made are null and end here, so callers may pass the members
    // unchecked.
    if (!from || !to || from == to) return false;
    // A page in motion has no settled position, and the slides take their destinations from
    // current positions. Starting another slide then would leave pages at some place in between.
    return from->getNumberOfRunningActions() == 0 && to->getNumberOfRunningActions() == 0;
}

void VELDO_Vyra_Settings_Panel::slideForward(VELDO_ScrollViewLayer* target) {
    if (m_backStack.empty()) return;
    VELDO_ScrollViewLayer* current = m_backStack.back();
    // A touch that ends while the page is being dragged was a scroll, not a tap on the row.
    if (current->isDragging() || !canSlide(current, target)) return;
    const float width = m_panelNode->getContentSize().width;
    current->setTouchEnabled(false);
    // The old page leaves by the full panel width, not the column width, so it is out of view even
    // when the column is centred. On a panel 2000 wide with a column of 1000, it goes from 500 to
    // -2000 while the new page comes from 2000 to 500.
    current->runAction(engine::EaseExponentialIn::create(
        engine::MoveTo::create(kSlideSeconds, {-width, current->getPositionY()})));
    // The new page takes the x the old one is leaving, which must be read while the old page still
    // stands there.
    target->runAction(engine::EaseExponentialIn::create(
        engine::MoveTo::create(kSlideSeconds, {current->getPositionX(), target->getPositionY()})));
    target->setTouchEnabled(true);
    // Pushed as soon as the slide starts, so the stack already names the arriving page as the
    // current one.
    m_backStack.push_back(target);
}

void VELDO_Vyra_Settings_Panel::onBtnHelpClick(engine::Ref*) { slideForward(m_helpPage); }

void VELDO_Vyra_Settings_Panel::onBtnGameSettingsClick(engine::Ref*) { slideForward(m_gameSettingsPage); }

void VELDO_Vyra_Settings_Panel::onBtnFAQClick(engine::Ref* sender) {
    auto* area = dynamic_cast<engine::Node*>(sender);
    // The answer page may be filled only from the help page on show; a late tap must not change an
    // answer that is already displayed.
    if (!area || m_backStack.empty() || m_backStack.back() != m_helpPage) return;
    // slideForward makes the same checks, but the texts are replaced before it is called. Without
    // this test a refused slide would still have changed the answer page.
    if (m_helpPage->isDragging() || !canSlide(m_helpPage, m_helpDetailPage)) return;
    // A tag of 3 gives settingsvyra_FAQ_3 for the question, and the same key with _desc added for
    // its answer.
    const std::string key = kFaqPrefix + std::to_string(area->getTag());
    if (m_faqTitleLabel) m_faqTitleLabel->setString(VELDO_LocalizedString(key.c_str()));
    if (m_faqDescLabel) m_faqDescLabel->setString(VELDO_LocalizedString((key + "_desc").c_str()));
    // The labels have new heights only after their strings are set, and the content size below
    // needs the row's new height, so the order is fixed.
    layoutQuestionRow();
    if (m_helpDetailPage && m_questionRow) {
        // The same sum as stackRows makes for a single row: a margin below it and one above.
        // Setting the offset again brings a new question to its top even if the previous answer
        // was left scrolled down.
        const float height = m_questionRow->getContentSize().height + 2.f * m_marginY;
        m_helpDetailPage->aggiornaContentSize(height);
        m_helpDetailPage->setContentOffset({0.f, m_pageHeight - height});
    }
    slideForward(m_helpDetailPage);
}

void VELDO_Vyra_Settings_Panel::onBtnBackMenuClick(engine::Ref*) {
    // At least two entries are needed, one to leave and one to return to, so the main page stays
    // in the stack.
    if (m_backStack.size() < 2) return;
    VELDO_ScrollViewLayer* top = m_backStack.back();
    VELDO_ScrollViewLayer* below = m_backStack[m_backStack.size() - 2];
    if (!canSlide(top, below)) return;
    const float width = m_panelNode->getContentSize().width;
    top->setTouchEnabled(false);
    // The page goes back to its waiting place at the panel's right edge, from where the next
    // forward slide expects to fetch it.
    top->runAction(engine::EaseExponentialIn::create(engine::MoveTo::create(kSlideSeconds, {width, top->getPositionY()})));
    // The page below returns from the left to the x the top page is leaving, the mirror image of
    // slideForward.
    below->runAction(engine::EaseExponentialIn::create(
        engine::MoveTo::create(kSlideSeconds, {top->getPositionX(), below->getPositionY()})));
    below->setTouchEnabled(true);
    m_backStack.pop_back();
}

void VELDO_Vyra_Settings_Panel::onBtnContactUsClick(engine::Ref*) {}

// ---- rate, switches, map reset ----

void VELDO_Vyra_Settings_Panel::onBtnVoteClick(engine::Ref*) {
    // The rate row is on the main page, so that is the page whose dragging turns the touch into a
    // scroll.
    if (m_mainPage && m_mainPage->isDragging()) return;
    // Without a connection the user gets a timed message, and the reviews are not opened.
    if (!VELDO_Network::sharedInstance()->checkConnection()) {
        showMessageBox(VELDO_LocalizedString("noconnessione"), static_cast<int>(kNoConnectionSeconds));
        return;
    }
    VELDO_ParentsSettings::openReviews("StoreVyra_Settings");
}

// The sender is passed on because it is the switch that changed; the panel keeps no sound state of
// its own beyond the two switch pointers.
void VELDO_Vyra_Settings_Panel::switchEffettiSonoriChanged(engine::Ref* sender) {
    VELDO_ParentsSettings::soundEffectsSwitchPressed(sender);
}

void VELDO_Vyra_Settings_Panel::switchMusicaChanged(engine::Ref* sender) {
    VELDO_ParentsSettings::musicSwitchPressed(sender);
}

void VELDO_Vyra_Settings_Panel::onBtnResetMapClick(engine::Ref*) {
    const engine::Size& screen = getScreenSize();
    // The percentage is smaller on a landscape screen, 40 against 60, where the same share of the
    // width would make a much larger box.
    VELDO_MessageBox* box = VELDO_MessageBox::create(VELDO_LocalizedString("are_you_sure"), VELDO_Layer::kMessageBoxPanelImage,
                                                     screen.width > screen.height ? 40.f : 60.f, "btnok.png",
                                                     "btncancel.png", 50.f, 50.f);
    if (!box) {
        engine::logError("VELDO_Vyra_Settings_Panel: the reset question could not be shown");
        return;
    }
    // Only the yes button is connected, so the map file is deleted after a confirmation and not by
    // the tap on reset itself.
    box->setYesButtonPressedSelector(this, &VELDO_Vyra_Settings_Panel::messageBox_ResetMap_result);
    addChild(box, kMessageBoxZOrder);
}

void VELDO_Vyra_Settings_Panel::messageBox_ResetMap_result(engine::Ref*) {
    // The deletion comes before the selector, so the owner is told only after the map file has
    // been dealt with.
    VELDO_ParentsSettings::deleteMapFile();
    m_resetMapSelector.call(this);
}

// ---- closing ----

void VELDO_Vyra_Settings_Panel::onBtnCloseClick(engine::Ref* sender) {
    // A second close (the Back key in the same frame as the button) must not turn the device twice.
    if (isClosing()) return;
    VELDO_Bridge::sharedBridge()->changeDeviceOrientation();
    // The sender may be null here, since the Back key has no button to pass.
    VELDO_PanelLayer::onBtnCloseClick(sender);
}

void VELDO_Vyra_Settings_Panel::onKeyReleased(KeyCode code, engine::Event*) {
    // Back closes the whole panel from whichever page is on show; it does not step back through
    // the stack. That also leaves a way out when the close button's picture is missing.
    if (code == KeyCode::Back) onBtnCloseClick(nullptr);
}
