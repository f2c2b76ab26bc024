/*
 * Builds the information panel and runs the newsletter sign-up on it. init() sizes everything from
 * the scaled background, stacks four cells in a scroll view and prepares a hidden e-mail field. A
 * sign-up goes from buttonMailClick through the edit box callbacks to buttonMailSend and postMail;
 * the result comes back as a notification to onResponseNotified, and closeEditboxMail ends it.
 * m_editingMail is true between opening and closing, and the steps test it so that late or
 * repeated events do nothing. The remaining handlers pass presses on to the bridge, the parents'
 * settings or the stored settings.
 */
#include "VELDO_InfoLayer.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "EditBox.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Scale9Sprite.h"
#include "ScrollView.h"
#include "Sprite.h"
#include "UserDefault.h"
#include "VELDO_Bridge.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Button.h"
#include "VELDO_CheckBox.h"
#include "VELDO_FactoryAnimation.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_MessageBox.h"
#include "VELDO_Network.h"
#include "VELDO_NewsletterProvider.h"
#include "VELDO_NotifyResponse.h"
#include "VELDO_ParentsSettings.h"
#include "VELDO_SettingsKeys.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kResponseMessage = "NOTIFY_ResponseMessage";
// Written by switchTrackingChanged and read by makeSettingsCell, where a missing value counts as
// consent given.
constexpr const char* kUserEnableTrack = "UDEF_USER_ENABLE_TRACK";
constexpr const char* kInfoResetEnabled = "INFORESET_ENABLED";
constexpr const char* kLogTag = "VELDO_InfoLayer: ";
constexpr const char* kWideButton = "info_buttonbig.png";
constexpr const char* kWideButtonDown = "info_buttonbig_down.png";
constexpr const char* kSwitchOff = "switch_off.png";
constexpr const char* kSwitchOn = "switch_on.png";
constexpr float kWideButtonShare = 0.75f;    // of the cell's width
constexpr float kLinkButtonShare = 0.36f;    // the two social buttons side by side
constexpr float kIconShare = 0.10f;
constexpr float kSwitchShare = 0.15f;
constexpr float kMailBackgroundShare = 0.9f; // of the panel's background width

// A key without a translation is shown as it stands, so callers may build a std::string from the
// result without testing for null.
const char* text(const char* key) {
    const char* localized = VELDO_LocalizedString(key);
    return localized ? localized : key;
}

// Measured in the parent's coordinates with scale and anchor included, so it is right only after
// the node has been scaled and positioned. The cells use it to find where the next row starts.
float topOf(const engine::Node* node) { return node->getBoundingBox().getMaxY(); }

// Scales `node` to `width` (keeping its proportions) and gives back its scaled size.
engine::Size fitWidth(engine::Node* node, float width) {
    // A node without width keeps its scale, which avoids a division by zero. Otherwise a node 400
    // wide fitted to 300 gets the scale 0.75, and a content height of 100 comes back as 75.
    const float w = node->getContentSize().width;
    if (w > 0.f) node->setScale(width / w);
    return node->getBoundingBox().size;
}

} // namespace

VELDO_InfoLayer* VELDO_InfoLayer::create() {
    auto* layer = new VELDO_InfoLayer();
    return engine::finishCreate(layer, layer->init());
}

VELDO_InfoLayer::~VELDO_InfoLayer() {
    // Both registrations made with this object as receiver are undone here, or a later
    // notification or edit event would reach a destroyed layer. The edit box can be null, as
    // init() may have stopped before making it.
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    if (m_mailEditBox) m_mailEditBox->setDelegate(nullptr);
}

bool VELDO_InfoLayer::init() {
    if (!VELDO_PanelLayer::init()) return false;
    m_editingMail = false;
    engine::NotificationCenter::getInstance().addObserver(this, &VELDO_InfoLayer::onResponseNotified, kResponseMessage);

    const engine::Size screen = getScreenSize();
    // Carries the background, list, frame and close button. The e-mail field is added to the layer
    // itself, which is why buttonMailClick works out its place from this node's bounding box.
    engine::Node* panel = engine::Node::create();
    panel->setContentSize(screen);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(screen.width / 2.f, screen.height / 2.f);
    addChild(panel);
    m_panelNode = panel;

    engine::Sprite* background = engine::Sprite::create("info_background.png");
    if (!background) {
        engine::logError(std::string(kLogTag) + "no background picture info_background.png");
        return false;
    }
    const engine::Vec2 middle(screen.width / 2.f, screen.height / 2.f);
    background->setPosition(middle);
    const engine::Size image = background->getContentSize();
    const bool wide = screen.width > screen.height;
    // Landscape fits the picture to 90 % of the screen's height, portrait or square to 90 % of its
    // width. On 1024 × 768 a picture 1000 high gets 0.9 × 768 / 1000 = 0.69. The lower bound of 1
    // prevents a division by zero.
    background->setScale(wide ? 0.9f * screen.height / std::max(image.height, 1.f)
                              : 0.9f * screen.width / std::max(image.width, 1.f));
    panel->addChild(background, 0);
    // Read after the scaling, so these are drawn sizes. The text, list, gaps and close button are
    // derived from them, which keeps the layout in proportion on any screen.
    const engine::Rect box = background->getBoundingBox();
    m_textSize = box.size.height * 38.f / 1000.f;
    m_titleSize = box.size.height * 45.f / 1000.f;

    const engine::Size view(box.size.width * 86.f / 100.f, box.size.height * 71.5f / 100.f);
    m_scrollView = engine::ScrollView::create(view);
    if (!m_scrollView) return false;
    m_scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    m_scrollView->setContentSize({view.width, 0.f});
    // The list starts 41.5 % of the background's height below the middle and is 71.5 % high, so it
    // ends 30 % above the middle.
    m_scrollView->setPosition(screen.width / 2.f - view.width / 2.f, screen.height / 2.f - box.size.height * 41.5f / 100.f);
    panel->addChild(m_scrollView, 1);
    m_marginX = 2.f * view.width / 100.f;
    m_cellGap = m_titleSize * 48.f / 100.f;
    // The cell builders read margin, gap, cell width and text sizes from these members, so they
    // must be set before the first cell is made.
    m_cellWidth = view.width;

    // Drawn above the list (1) and below the close button (4), so cells scroll beneath the frame
    // while the button stays in front.
    if (engine::Sprite* frame = engine::Sprite::create("info_barre.png")) {
        frame->setPosition(background->getPosition());
        frame->setScale(background->getScaleX());
        panel->addChild(frame, 2);
    }

    // Stacked from the bottom: information, settings, newsletter, rate.
    float y = m_cellGap;
    // All four cells are built before the first is placed, and each already knows its height. With
    // a gap of 10 and heights of 100, 200, 150 and 150, they land at 10, 120, 330 and 490, and y
    // ends at 650, a gap above the last cell included.
    for (engine::Node* cell :
         {makeInformationCell(), makeSettingsCell(),
          makeCell("newsletter", "sconti_iscriviti", "sconti_testo", "icon_news.png", "sconti_titolo",
                   selectorOf(&VELDO_InfoLayer::buttonMailClick), &m_newsletterButton),
          makeCell("rate", "vota_btn", "vota_iTunes", "icon_send.png", "titolo_iTunes",
                   selectorOf(&VELDO_InfoLayer::buttonReview), &m_voteButton)}) {
        if (!cell) continue;
        cell->setPosition(0.f, y);
        m_scrollView->addChild(cell);
        y += cell->getContentSize().height + m_cellGap;
    }
    m_scrollView->setContentSize({view.width, y});
    // With a view 500 high and content of 650 the offset is -150, which pushes the content down
    // until its top meets the view's top. It needs the final height, so it comes after the loop.
    m_scrollView->setContentOffset({0.f, view.height - y});   // the top (the rate cell) showing

    if (VELDO_Button* close = VELDO_Button::create("info_X_chiusura.png")) {
        // The button is scaled to a tenth of the background's height and sits 81 % of the way from
        // the middle to its upper right corner: on a background 800 wide, 324 to the right.
        close->setAnchorPoint({0.5f, 0.5f});
        const float h = close->getContentSize().height;
        if (h > 0.f) close->setScale(0.1f * box.size.height / h);
        close->setPosition(background->getPositionX() + box.size.width * 0.5f * 81.f / 100.f,
                           background->getPositionY() + box.size.height * 0.5f * 81.f / 100.f);
        close->setSelectorPressed(this, &VELDO_InfoLayer::onBtnCloseClick);
        panel->addChild(close, 4);
    }

    // A failure in here does not fail init(): the panel opens all the same, and buttonMailClick
    // does nothing while a part of the field is missing.
    buildMailField();
    VELDO_Bridge::sharedBridge()->trackScreen(kScreenName);
    return true;
}

void VELDO_InfoLayer::onEnter() { VELDO_PanelLayer::onEnter(); }

void VELDO_InfoLayer::onExit() { VELDO_PanelLayer::onExit(); }

// Claims each touch offered to the layer, without looking at where it falls.
bool VELDO_InfoLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// ---- cells ----

VELDO_Button* VELDO_InfoLayer::makeWideButton(const std::string& normal, const std::string& pressed,
                                              const std::string& label, float widthShare) {
    VELDO_Button* button = VELDO_Button::create(normal, pressed, "");
    if (!button) {
        engine::logWarning(std::string(kLogTag) + "no button picture " + normal);
        return nullptr;
    }
    // From here on a position means the middle of the button's lower edge, which suits rows
    // stacked upwards. The label size comes from the unscaled height: 100 gives 48, whatever the
    // scale.
    fitWidth(button, m_cellWidth * widthShare);
    button->setAnchorPoint({0.5f, 0.f});
    button->setText(label, fontBold, button->getContentSize().height * 48.f / 100.f);
    return button;
}

// Called last in a cell, since rows go upwards and the header belongs on top. Returns the y above
// the header with a gap added, which the callers use as the cell's full height.
float VELDO_InfoLayer::addHeader(engine::Node* cell, float y, const char* icon, const std::string& title) {
    float x = m_marginX;
    float height = 0.f;
    if (engine::Sprite* picture = engine::Sprite::create(icon)) {
        const engine::Size size = fitWidth(picture, m_cellWidth * kIconShare);
        picture->setAnchorPoint(engine::Vec2::ZERO);
        picture->setPosition(x, y);
        cell->addChild(picture);
        x += size.width + m_marginX;
        height = size.height;
    } else {
        engine::logWarning(std::string(kLogTag) + "no icon " + icon);
    }
    if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(title, fontBold, m_titleSize, false)) {
        label->setColor(engine::Color3B::BLACK);
        label->setAnchorPoint({0.f, 0.5f});
        // The title is centred on the taller of icon and text. At y = 300 with an icon 60 high, a
        // title 40 high and a gap of 15, its middle is at 330 and the method returns 375. Without
        // an icon the title starts at the left margin.
        label->setPosition(x, y + std::max(height, label->getContentSize().height) * 0.5f);
        cell->addChild(label);
        height = std::max(height, label->getContentSize().height);
    }
    return y + height + m_cellGap;
}

// Comes after the contents because the height is known only then. init() stacks by the size set
// here, and getCell finds the cell by the name. The frame lies at -1, behind the contents; without
// its picture the cell is merely unframed.
engine::Node* VELDO_InfoLayer::finishCell(engine::Node* content, const char* name, float height) {
    content->setContentSize({m_cellWidth, height});
    content->setName(name);
    if (engine::Scale9Sprite* frame = engine::Scale9Sprite::create("info_cella.png")) {
        frame->setAnchorPoint(engine::Vec2::ZERO);
        frame->setContentSize({m_cellWidth, height});
        content->addChild(frame, -1);
    }
    return content;
}

// Shared by the newsletter and rate cells; rows are added from the bottom: button, description,
// header. A missing button or description takes no room, as y then stays put. *buttonOut is
// written only when the button exists, so it must hold null beforehand for the test in
// setListLocked to work.
engine::Node* VELDO_InfoLayer::makeCell(const char* name, const char* buttonKey, const char* descriptionKey,
                                        const char* icon, const char* titleKey, SelectorFunction action,
                                        VELDO_Button** buttonOut) {
    engine::Node* cell = engine::Node::create();
    float y = m_cellGap;
    if (VELDO_Button* button = makeWideButton(kWideButton, kWideButtonDown, text(buttonKey), kWideButtonShare)) {
        button->setPosition(m_cellWidth / 2.f, y);
        button->setSelectorRelease(this, action);
        cell->addChild(button);
        y = topOf(button) + m_cellGap;
        *buttonOut = button;
    }
    // The width is given and the height is left at 0, so the height in use is the one measured
    // afterwards through topOf.
    if (VELDO_LabelTTF* description = VELDO_LabelTTF::create(
            text(descriptionKey), fontRegular, m_textSize, false, {m_cellWidth - 2.f * m_marginX, 0.f},
            engine::TextHAlignment::LEFT)) {
        description->setColor(engine::Color3B::BLACK);
        description->setAnchorPoint(engine::Vec2::ZERO);
        description->setPosition(m_marginX, y);
        cell->addChild(description);
        y = topOf(description) + m_cellGap;
    }
    y = addHeader(cell, y, icon, text(titleKey));
    return finishCell(cell, name, y);
}

engine::Node* VELDO_InfoLayer::makeSettingsCell() {
    engine::Node* cell = engine::Node::create();
    engine::UserDefault& store = engine::UserDefault::getInstance();
    float y = m_cellGap;
    // Without this stored flag the reset button and its label are left out, and the switches start
    // at the bottom of the cell.
    if (store.getBoolForKey(kInfoResetEnabled, false)) {
        if (VELDO_Button* reset = makeWideButton(kWideButton, kWideButtonDown, text("btn_reset"), kWideButtonShare)) {
            reset->setPosition(m_cellWidth / 2.f, y);
            reset->setSelectorRelease(this, &VELDO_InfoLayer::buttonResetClick);
            reset->setName("reset");
            cell->addChild(reset);
            y = topOf(reset) + m_cellGap;
        }
        if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(text("reset_map"), fontRegular, m_textSize, false)) {
            label->setColor(engine::Color3B::BLACK);
            label->setAnchorPoint(engine::Vec2::ZERO);
            label->setPosition(m_marginX, y);
            cell->addChild(label);
            y = topOf(label) + m_cellGap;
        }
    }
    // Adds one row and moves the captured y up, so the calls below depend on their order: tracking
    // ends lowest, sound effects highest. `box` refers to the member itself, which becomes null
    // when the picture is missing; the row's text is still added.
    auto addLine = [&](const char* key, VELDO_CheckBox*& box, bool on, SelectorFunction handler, const char* name) {
        float height = 0.f;
        box = VELDO_CheckBox::create(kSwitchOff, kSwitchOn, on);
        if (box) {
            height = fitWidth(box, m_cellWidth * kSwitchShare).height;
            box->setAnchorPoint({1.f, 0.f});
            box->setPosition(m_cellWidth - m_marginX, y);
            box->setSelectorPressed(this, handler);
            box->setName(name);
            cell->addChild(box);
        } else {
            engine::logWarning(std::string(kLogTag) + "no switch picture " + kSwitchOff);
        }
        if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(text(key), fontRegular, m_textSize, false)) {
            label->setColor(engine::Color3B::BLACK);
            label->setAnchorPoint({0.f, 0.5f});
            label->setPosition(m_marginX, y + std::max(height, label->getContentSize().height) * 0.5f);
            cell->addChild(label);
            height = std::max(height, label->getContentSize().height);
        }
        y += height + m_cellGap;
    };
    // Switches are on exactly when the sound plays, and while the user consents to analytics.
    addLine("config_tracking", m_trackingSwitch, store.getBoolForKey(kUserEnableTrack, true),
            selectorOf(&VELDO_InfoLayer::switchTrackingChanged), "tracking");
    // Music and effects are stored as "disabled" flags, hence the negation: nothing stored means
    // false, so the switch is on. Consent is stored the positive way round and defaults to true.
    addLine("config_musica", m_musicSwitch, !store.getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, false),
            selectorOf(&VELDO_InfoLayer::switchMusicaChanged), "music");
    addLine("config_suoni", m_sfxSwitch, !store.getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false),
            selectorOf(&VELDO_InfoLayer::switchEffettiSonoriChanged), "sfx");
    y = addHeader(cell, y, "icon_gear.png", text("titolo_setting"));
    return finishCell(cell, "settings", y);
}

engine::Node* VELDO_InfoLayer::makeInformationCell() {
    engine::Node* cell = engine::Node::create();
    float y = m_cellGap;
    // The version may be null, and building a std::string from a null pointer is undefined, so an
    // empty text takes its place.
    const std::string about = VELDO_BuildSettings::makerNameAndYear() + " Version: " +
                              std::string(VELDO_Bridge::sharedBridge()->getAppVersion() ? VELDO_Bridge::sharedBridge()->getAppVersion() : "");
    // Upward stacking puts the first text lowest: the version line is at the bottom, the web line
    // above it and the mail line on top.
    for (const std::string& line : {about, "WEB: " + VELDO_BuildSettings::makerSiteHost(),
                                    "INFO: " + VELDO_BuildSettings::supportEmail()}) {
        if (VELDO_LabelTTF* label = VELDO_LabelTTF::create(line, fontRegular, m_textSize, false)) {
            label->setColor(engine::Color3B::BLACK);
            label->setAnchorPoint({0.5f, 0.f});
            label->setPosition(m_cellWidth / 2.f, y);
            cell->addChild(label);
            y = topOf(label) + m_cellGap * 0.5f;
        }
    }
    // The text lines stand half a gap apart; the other half added here makes a full gap before the
    // first button.
    y += m_cellGap * 0.5f;
    struct Link {
        const char* name;
        const char* normal;
        const char* pressed;
        std::string label;
        SelectorFunction action;
    };
    const Link site{"site", kWideButton, kWideButtonDown, VELDO_BuildSettings::makerSiteUrl(),
                    selectorOf(&VELDO_InfoLayer::buttonGoToSite)};
    const Link privacy{"privacy", kWideButton, kWideButtonDown, "Privacy Policy", selectorOf(&VELDO_InfoLayer::buttonGoToPrivacy)};
    for (const Link& link : {site, privacy}) {
        if (VELDO_Button* button = makeWideButton(link.normal, link.pressed, link.label, kWideButtonShare)) {
            button->setPosition(m_cellWidth / 2.f, y);
            button->setSelectorRelease(this, link.action);
            button->setName(link.name);
            cell->addChild(button);
            y = topOf(button) + m_cellGap;
        }
    }
    // The two social pages side by side.
    const Link social[2] = {
        {"instagram", "info_buttoninstagram.png", "info_buttoninstagram_down.png", "Instagram Page",
         selectorOf(&VELDO_InfoLayer::buttonGoToInstagramPage)},
        {"facebook", "info_buttonfacebook.png", "info_buttonfacebook_down.png", "Facebook Page",
         selectorOf(&VELDO_InfoLayer::buttonGoToFacebookPage)}};
    // Both buttons stand at the same y, so the row is as high as the taller one. If neither can be
    // made, the header takes the row's place.
    float rowTop = y;
    for (int i = 0; i < 2; ++i) {
        if (VELDO_Button* button = makeWideButton(social[i].normal, social[i].pressed, social[i].label, kLinkButtonShare)) {
            // With 36 % of the cell's width each and centres at 30 % and 70 %, the buttons span 12
            // to 48 % and 52 to 88 %, leaving 4 % between them.
            button->setPosition(m_cellWidth * (i == 0 ? 0.3f : 0.7f), y);
            button->setSelectorRelease(this, social[i].action);
            button->setName(social[i].name);
            cell->addChild(button);
            rowTop = std::max(rowTop, topOf(button) + m_cellGap);
        }
    }
    y = addHeader(cell, rowTop, "icon_info.png", text("info_titolo"));
    return finishCell(cell, "information", y);
}

engine::Node* VELDO_InfoLayer::getCell(const std::string& name) const {
    if (!m_scrollView || !m_scrollView->getContainer()) return nullptr;
    return m_scrollView->getContainer()->getChildByName(name);
}

// ---- the e-mail field ----

void VELDO_InfoLayer::buildMailField() {
    const engine::Size screen = getScreenSize();
    m_mailBackground = engine::Sprite::create("mail_background.png");
    if (!m_mailBackground) {
        engine::logError(std::string(kLogTag) + "no picture mail_background.png: the sign-up is unavailable");
        return;
    }
    // Repeats init()'s fit as a width: 1024 × 768 gives min(1024, 853.3) × 0.9 = 768, and portrait
    // 768 × 1024 gives 691.2. The picture then takes 90 % of that.
    const float panelWidth = std::min(screen.width, screen.height / 0.9f) * 0.9f;
    fitWidth(m_mailBackground, panelWidth * kMailBackgroundShare);
    m_mailBackground->setVisible(false);
    // Hidden and parked one screen height below; buttonMailClick moves it into place and
    // closeEditboxMail puts it back here.
    m_mailBackground->setPosition(0.f, -screen.height);
    addChild(m_mailBackground, kMailBackgroundZOrder);

    // The icons are children of the picture and inherit its scale, so they are placed by its
    // unscaled size. The edit box further down is a sibling and is measured by the scaled bounding
    // box. For a picture 600 wide drawn at 690, the icons go to x = 540 and the field is 552 wide.
    const engine::Size own = m_mailBackground->getContentSize();
    m_mailOkIcon = engine::Sprite::create("mail_ok.png");
    m_mailErrorIcon = engine::Sprite::create("mail_error.png");
    for (engine::Sprite* icon : {m_mailOkIcon, m_mailErrorIcon}) {
        if (!icon) continue;
        icon->setVisible(false);
        icon->setPosition(own.width * 0.9f, own.height * 0.5f);
        m_mailBackground->addChild(icon);
    }

    const engine::Size field = m_mailBackground->getBoundingBox().size;
    m_mailEditBox = engine::EditBox::create({0.8f * field.width, 0.5f * field.height}, "mail_editBox.png");
    if (!m_mailEditBox) {
        engine::logError(std::string(kLogTag) + "the e-mail field could not be made: the sign-up is unavailable");
        return;
    }
    m_mailEditBox->setFontColor(engine::Color3B::BLACK);
    m_mailEditBox->setInputMode(engine::EditBox::InputMode::EmailAddress);
    m_mailEditBox->setInputFlag(engine::EditBox::InputFlag::Sensitive);
    m_mailEditBox->setReturnType(engine::EditBox::KeyboardReturnType::Send);
    m_mailEditBox->setMaxLength(kMailMaxLength);
    m_mailEditBox->setPlaceHolder(text("email"));
    // The layer receives the edit events from here on; the destructor takes the delegate off
    // again.
    m_mailEditBox->setDelegate(this);
    m_mailEditBox->setVisible(false);
    m_mailEditBox->setPosition(0.f, -screen.height);
    addChild(m_mailEditBox, kMailEditBoxZOrder);
}

// Used in pairs: locked when the e-mail field opens, released by closeEditboxMail. It covers
// scrolling, the newsletter button and the rate button; either button may be null if its picture
// was missing.
void VELDO_InfoLayer::setListLocked(bool locked) {
    if (m_scrollView) m_scrollView->setTouchEnabled(!locked);
    for (VELDO_Button* button : {m_newsletterButton, m_voteButton}) {
        if (button) button->setEnabled(!locked);
    }
}

bool VELDO_InfoLayer::checkMail(const char* mail) {
    if (!mail) return false;
    const std::string text(mail);
    if (text.size() > kMailMaxCharacters) return false;
    // Something must stand before the first '@' and a dot somewhere after it. These are quick
    // shape tests; they do not show that the address exists.
    const std::size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    if (text.find('.', at + 1) == std::string::npos) return false;
    if (text.size() - at <= 4) return false;
    return VELDO_NewsletterProvider::hasOnlySafeCharacters(text);
}

void VELDO_InfoLayer::buttonMailClick(engine::Ref*) {
    if (!VELDO_Network::sharedInstance()->checkConnection()) {
        showMessageBox(text("noconnessione"), kNoConnectionSeconds);
        return;
    }
    // A second press while the field is open changes nothing, and a missing picture or edit box
    // ends the attempt before the list is locked.
    if (m_editingMail || !m_mailBackground || !m_mailEditBox) return;
    // Set before the keyboard opens, because the edit callbacks end in buttonMailSend, which
    // ignores events while this is false.
    m_editingMail = true;
    setListLocked(true);
    const engine::Rect panel = m_panelNode->getBoundingBox();
    m_mailBackground->setPosition(panel.getMinX() + panel.size.width * 0.5f, panel.getMinY() + 0.66f * panel.size.height);
    m_mailBackground->setVisible(true);
    // Read after the picture has moved, since the field is placed by it. The field is 80 % as wide
    // and centred at 44 %, so it covers 4 to 84 % and leaves the icons at 90 % free.
    const engine::Rect back = m_mailBackground->getBoundingBox();
    m_mailEditBox->setPosition(back.getMinX() + 0.44f * back.size.width, back.getMinY() + 0.5f * back.size.height);
    m_mailEditBox->setEnabled(true);   // whatever an earlier result left
    m_mailEditBox->setVisible(true);
    if (m_mailOkIcon) m_mailOkIcon->setVisible(false);
    if (m_mailErrorIcon) m_mailErrorIcon->setVisible(false);
    m_mailEditBox->openKeyboard();
}

void VELDO_InfoLayer::editBoxEditingDidBegin(engine::EditBox*) {
    // Typing again during the wait after a refused address cancels the pending close, so the
    // address can be corrected. The close that follows a server result runs without this tag and
    // is not cancelled here.
    if (getActionByTag(kCloseMailActionTag)) {
        if (m_mailErrorIcon) m_mailErrorIcon->setVisible(false);
        stopActionByTag(kCloseMailActionTag);
    }
}

// The end of editing is the one trigger for sending. editBoxReturn stays empty, so a return key
// reported through both callbacks does not send twice.
void VELDO_InfoLayer::editBoxEditingDidEnd(engine::EditBox*) { buttonMailSend(m_mailEditBox); }

void VELDO_InfoLayer::editBoxTextChanged(engine::EditBox*, const std::string&) {}

void VELDO_InfoLayer::editBoxReturn(engine::EditBox*) {}

void VELDO_InfoLayer::buttonMailSend(engine::Ref*) {
    // The field ends its editing when it is closed or disabled too: nothing is sent then.
    if (!m_editingMail || !m_mailEditBox || !m_mailEditBox->isEnabled()) return;
    const std::string mail = m_mailEditBox->getText();
    // Leaving the field empty counts as giving up: it closes at once, and with both icons hidden
    // closeEditboxMail shows no message.
    if (mail.empty()) {
        closeEditboxMail();
        return;
    }
    if (!checkMail(mail.c_str())) {
        if (m_mailErrorIcon) m_mailErrorIcon->setVisible(true);
        if (m_mailOkIcon) m_mailOkIcon->setVisible(false);
        // A second refusal drops the first one's timer, so the wait starts anew and one close is
        // pending, not two. The tag set below also lets editBoxEditingDidBegin find it.
        stopActionByTag(kCloseMailActionTag);
        engine::Action* close = engine::Sequence::create(engine::DelayTime::create(kCloseMailDelay),
                                                         engine::CallFunc::create(this, &VELDO_InfoLayer::closeEditboxMail));
        close->setTag(kCloseMailActionTag);
        runAction(close);
        return;
    }
    // The field stays open after this call; it is closed by the result in onResponseNotified, or
    // by Back.
    postMail(mail.c_str());
}

void VELDO_InfoLayer::postMail(const char* mail) {
    VELDO_NewsletterProvider::instance()->subscribe(mail ? mail : "");
}

void VELDO_InfoLayer::onResponseNotified(engine::Ref* sender) {
    // The notification carries a plain Ref; a null sender or one of another type yields null and
    // is ignored.
    auto* response = dynamic_cast<VELDO_NotifyResponse*>(sender);
    if (!response) return;
    const enNotifyResponse code = response->getResponse();
    // Other results on this notification are not the sign-up's, and a result after the field
    // closed (Back, or an earlier result) has nobody waiting for it.
    if (code != NOTIFY_RESPONSE_NEWSLETTER_ALREADY && code != NOTIFY_RESPONSE_NEWSLETTER_ERROR &&
        code != NOTIFY_RESPONSE_NEWSLETTER_SUBSCRIBED) {
        return;
    }
    if (!m_editingMail) return;
    removeMessageBox();
    // An address already subscribed counts as success for the icon and the closing message, but it
    // sends no tracking event; those go out for a new subscription and for an error.
    const bool ok = code != NOTIFY_RESPONSE_NEWSLETTER_ERROR;
    if (m_mailOkIcon) m_mailOkIcon->setVisible(ok);
    if (m_mailErrorIcon) m_mailErrorIcon->setVisible(!ok);
    if (code == NOTIFY_RESPONSE_NEWSLETTER_SUBSCRIBED) {
        VELDO_Bridge::sharedBridge()->trackEvent("Newsletter", "Subscribe", "OK", 0);
    } else if (code == NOTIFY_RESPONSE_NEWSLETTER_ERROR) {
        VELDO_Bridge::sharedBridge()->trackEvent("Newsletter", "Subscribe", "Error", 0);
    }
    // Disabled before the wait, so an edit that ends now is turned away by buttonMailSend and the
    // address is not posted again. closeEditboxMail enables the field once more.
    if (m_mailEditBox) m_mailEditBox->setEnabled(false);
    VELDO_FactoryAnimation::sharedInstance()->runFunctionAfter(kCloseMailDelay, &VELDO_InfoLayer::closeEditboxMail, this);
}

void VELDO_InfoLayer::closeEditboxMail() {
    if (!m_editingMail) return;
    // The common way out for empty input, a refused address, a result and Back. The flag falls
    // first, because hiding the field may end its editing, and buttonMailSend must then find
    // nothing to send. A close arriving later stops at the test above.
    m_editingMail = false;
    const engine::Size screen = getScreenSize();
    if (m_mailEditBox) {
        m_mailEditBox->setText("");
        m_mailEditBox->setVisible(false);
        m_mailEditBox->setPosition(0.f, -screen.height);
        m_mailEditBox->setPlaceHolder(text("email"));
        m_mailEditBox->setEnabled(true);
    }
    if (m_mailBackground) {
        m_mailBackground->setVisible(false);
        m_mailBackground->setPosition(0.f, -screen.height);
    }
    setListLocked(false);
    // The icons carry the outcome: isVisible() is a node's own flag, so it still holds although
    // the picture around them is hidden by now. They are reset at the next opening, not here. With
    // neither shown, the field closes without a message.
    if (m_mailOkIcon && m_mailOkIcon->isVisible()) {
        showMessageBox(text("newsletter_ok"), kResultMessageSeconds);
    } else if (m_mailErrorIcon && m_mailErrorIcon->isVisible()) {
        showMessageBox(text("newsletter_ko"), kResultMessageSeconds);
    }
}

// ---- rate, links, switches, map reset ----

void VELDO_InfoLayer::buttonReview(engine::Ref*) {
    if (!VELDO_Network::sharedInstance()->checkConnection()) {
        showMessageBox(text("noconnessione"), kNoConnectionSeconds);
        return;
    }
    VELDO_ParentsSettings::openReviews(kScreenName);
}

void VELDO_InfoLayer::buttonGoToInstagramPage(engine::Ref*) {
    VELDO_Bridge::sharedBridge()->trackEvent("Instagram", kScreenName, "Goto Page", 0);
    // The string returned by the settings is a temporary that lives to the end of this statement,
    // so c_str() is valid during the call but must not be kept.
    VELDO_Bridge::sharedBridge()->openURL(VELDO_BuildSettings::makerInstagramUrl().c_str());
}

void VELDO_InfoLayer::buttonGoToFacebookPage(engine::Ref*) {
    VELDO_Bridge::sharedBridge()->trackEvent("Facebook", kScreenName, "Goto Page", 0);
    VELDO_Bridge::sharedBridge()->openFacebookUrlScheme(VELDO_BuildSettings::makerFacebookAppUrl().c_str(),
                                                        VELDO_BuildSettings::makerFacebookWebUrl().c_str());
}

void VELDO_InfoLayer::buttonGoToPrivacy(engine::Ref*) {
    VELDO_Bridge::sharedBridge()->openURL(VELDO_BuildSettings::makerPrivacyUrl().c_str());
}

void VELDO_InfoLayer::buttonGoToSite(engine::Ref*) {
    char query[512];
    // snprintf cuts a long text at 511 characters and still terminates it, so the buffer cannot
    // overrun. The text opens with '?', so the site address must not have a query of its own.
    std::snprintf(query, sizeof query, "?appid=%s&source=%s", VELDO_BuildSettings::appPackageId().c_str(), "cfg");
    VELDO_Bridge::sharedBridge()->openURL((VELDO_BuildSettings::makerSiteUrl() + query).c_str());
}

void VELDO_InfoLayer::switchEffettiSonoriChanged(engine::Ref* sender) {
    VELDO_ParentsSettings::soundEffectsSwitchPressed(sender);
}

void VELDO_InfoLayer::switchMusicaChanged(engine::Ref* sender) { VELDO_ParentsSettings::musicSwitchPressed(sender); }

void VELDO_InfoLayer::switchTrackingChanged(engine::Ref* sender) {
    auto* box = dynamic_cast<VELDO_CheckBox*>(sender);
    if (!box) return;
    // The handler is bound to the press, when the box still holds its old state: a box that reads
    // checked is being switched off, so consent becomes false.
    const bool consent = !box->getChecked();   // the state after the press
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey(kUserEnableTrack, consent);
    // Written out at once, so the choice is stored before it is applied and does not wait for a
    // later save.
    store.flush();
    VELDO_Bridge::sharedBridge()->setFirebaseAutoTracking(consent);
}

void VELDO_InfoLayer::buttonResetClick(engine::Ref*) {
    const engine::Size& screen = getScreenSize();
    VELDO_MessageBox* box = VELDO_MessageBox::create(text("are_you_sure"), VELDO_Layer::kMessageBoxPanelImage,
                                                     screen.width > screen.height ? 40.f : 60.f, "btnok.png",
                                                     "btncancel.png", 50.f, 50.f);
    if (!box) {
        engine::logError(std::string(kLogTag) + "the reset question could not be shown");
        return;
    }
    // The reset hangs on the yes button alone: no handler is bound to the other one here, and
    // nothing is deleted before the answer.
    box->setYesButtonPressedSelector(this, &VELDO_InfoLayer::messageBox_ResetMap_result);
    addChild(box, kMessageBoxZOrder);
}

void VELDO_InfoLayer::messageBox_ResetMap_result(engine::Ref*) {
    VELDO_ParentsSettings::deleteMapFile();
    // Called after the deletion request, so the receiver can rebuild its map without the old file
    // in mind.
    m_resetMapSelector.call(this);
}

void VELDO_InfoLayer::onKeyReleased(KeyCode code, engine::Event* event) {
    // While the e-mail field is open, Back closes just the field and is used up here. The next
    // Back finds the flag cleared and goes to the panel's own handling.
    if (code == KeyCode::Back && m_editingMail) {
        closeEditboxMail();
        return;
    }
    VELDO_PanelLayer::onKeyReleased(code, event);
}
