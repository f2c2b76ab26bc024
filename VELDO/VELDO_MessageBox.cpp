#include "VELDO_MessageBox.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_Button.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_TouchObject.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Director.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Scale9Sprite.h"
#include "Sprite.h"

namespace {

// Space kept between the label's last line and the button row, and what the label's first line
// already brings of the panel's own height.
constexpr float kLineAllowance = 36.f;
constexpr float kButtonGap = 36.f;
constexpr float kLabelLift = 18.f;
constexpr float kNoButtonXShare = 0.28f;
constexpr float kYesButtonXShare = 0.72f;

std::string textOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

// ---- creation ----

VELDO_MessageBox* VELDO_MessageBox::create(const char* text, const char* panelImage, float widthPercent,
                                           const char* yesImage, const char* noImage, float textPositionXPercent,
                                           float textPositionYPercent) {
    auto* box = new VELDO_MessageBox();
    if (!box->initWithArguments(text, panelImage, widthPercent, yesImage, noImage, textPositionXPercent,
                                textPositionYPercent)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

VELDO_MessageBox* VELDO_MessageBox::create(const char* text, const char* panelImage, float widthPercent,
                                           const char* yesImage, const char* noImage) {
    return create(text, panelImage, widthPercent, yesImage, noImage, 50.f, 50.f);
}

VELDO_MessageBox* VELDO_MessageBox::create(const char* text, const char* panelImage, float widthPercent) {
    return create(text, panelImage, widthPercent, nullptr, nullptr, 50.f, 50.f);
}

VELDO_MessageBox* VELDO_MessageBox::create(const char* text, const char* panelImage, float widthPercent,
                                           float textPositionXPercent, float textPositionYPercent) {
    return create(text, panelImage, widthPercent, nullptr, nullptr, textPositionXPercent, textPositionYPercent);
}

bool VELDO_MessageBox::initWithArguments(const char* text, const char* panelImage, float widthPercent,
                                         const char* yesImage, const char* noImage, float textPositionXPercent,
                                         float textPositionYPercent) {
    m_text = textOrEmpty(text);
    m_panelImage = textOrEmpty(panelImage);
    m_widthPercent = widthPercent;
    m_hasYesImage = yesImage != nullptr;
    m_yesImage = textOrEmpty(yesImage);
    // A no button comes only beside a yes button.
    m_hasNoImage = yesImage != nullptr && noImage != nullptr;
    m_noImage = textOrEmpty(noImage);
    m_textPositionXPercent = textPositionXPercent;
    m_textPositionYPercent = textPositionYPercent;
    if (init()) return true;
    engine::logWarning("VELDO_MessageBox: cannot build the box for '" + m_text + "'");
    return false;
}

bool VELDO_MessageBox::init() {
    if (!VELDO_Layer::init()) return false;
    enableSingleTouch(DISPATCH_PRIORITY_SCENE_GRAPH);
    setTag(kTag);
    m_manageKeyBack = false;
    m_closePanelNeeded = false;
    m_hasFollowText = false;
    const engine::Size screen = getScreenSize();
    setContentSize(screen);

    // The backdrop only darkens: the box's own listener blocks the touches, so a missing picture is
    // no reason to refuse the box.
    m_backdrop = engine::Sprite::create(kBackdropImage);
    if (m_backdrop && m_backdrop->getContentSize().width > 0.f && m_backdrop->getContentSize().height > 0.f) {
        m_backdrop->setScale(screen.width / m_backdrop->getContentSize().width,
                             screen.height / m_backdrop->getContentSize().height);
        m_backdrop->setPosition(getscreenMiddle());
        addChild(m_backdrop);
    } else {
        engine::logWarning(std::string("VELDO_MessageBox: no backdrop picture ") + kBackdropImage);
        m_backdrop = nullptr;
    }

    m_panelNode = engine::Scale9Sprite::create(m_panelImage);
    if (!m_panelNode || m_panelNode->getContentSize().width <= 0.f) return false;
    m_panelNode->setPosition(0.f, 0.f);
    m_panelSize = m_panelNode->getContentSize();

    const engine::Size labelBox{kLabelWidthShare * m_panelNode->getBoundingBox().size.width, 0.f};
    m_label = VELDO_LabelTTF::create(m_text, fontBold, kFontSize, true, labelBox, engine::TextHAlignment::CENTER);
    if (!m_label) return false;   // the font is missing: a box without its text is no message
    m_label->setColor(engine::Color3B::WHITE);

    const float labelHeight = m_label->getContentSize().height;
    applyPanelSize({m_panelSize.width, m_panelSize.height + labelHeight - kLineAllowance});
    m_label->setPosition(m_textPositionXPercent / 100.f * m_panelSize.width,
                         m_textPositionYPercent / 100.f * m_panelSize.height + m_label->getVerticalOffset());
    m_panelNode->addChild(m_label);

    // A box whose buttons cannot be shown could never be answered: refuse it instead.
    if (m_hasYesImage && !addYesButton()) return false;
    if (m_hasNoImage) {
        m_noButton = VELDO_Button::create(m_noImage);
        if (!m_noButton) return false;
        const float rowY = m_yesButton->getPositionY();
        m_noButton->setPosition(m_panelSize.width * kNoButtonXShare, rowY);
        m_noButton->setSelectorRelease(this, &VELDO_MessageBox::onBtnNoClick);
        m_panelNode->addChild(m_noButton);
        m_yesButton->setPosition(m_panelSize.width * kYesButtonXShare, rowY);
    }

    const engine::Vec2 middle = getscreenMiddle();
    m_panelOut = {middle.x, -screen.height};
    m_panelIn = middle;
    const float windowWidth = engine::Director::getInstance()->getWinSize().width;
    m_panelNode->setScale(m_widthPercent / 100.f * windowWidth / m_panelSize.width);
    addChild(m_panelNode);
    return true;
}

void VELDO_MessageBox::applyPanelSize(const engine::Size& size) {
    m_panelSize = size;
    m_panelNode->setContentSize(size);
}

float VELDO_MessageBox::labelY(float panelHeight) const {
    return m_textPositionYPercent / 100.f * panelHeight + m_label->getVerticalOffset();
}

bool VELDO_MessageBox::addYesButton() {
    m_yesButton = VELDO_Button::create(m_yesImage);
    if (!m_yesButton) return false;
    const float buttonHeight = m_yesButton->getContentSize().height;
    applyPanelSize({m_panelSize.width, m_panelSize.height + buttonHeight});
    // Measured on the grown panel: the margins above the text and below the buttons come out equal.
    const float y = labelY(m_panelSize.height) + buttonHeight * 0.5f + kLabelLift;
    m_label->setPositionY(y);
    const float labelHeight = m_label->getContentSize().height;
    m_yesButton->setPosition(m_panelSize.width * 0.5f, y - labelHeight * 0.5f - buttonHeight * 0.5f - kButtonGap);
    m_yesButton->setSelectorRelease(this, &VELDO_MessageBox::onBtnYesClick);
    m_panelNode->addChild(m_yesButton);
    return true;
}

// ---- life cycle ----

void VELDO_MessageBox::onEnter() {
    VELDO_Layer::onEnter();
    m_panelNode->setPosition(m_panelOut);
    VELDO_AudioEngine::sharedInstance()->playEffect(kBoingSound);
    m_panelNode->runAction(
        engine::EaseElasticOut::create(engine::MoveTo::create(kEntrySeconds, m_panelIn), kEntryElasticPeriod));
    holdBackKeyOver(dynamic_cast<VELDO_Layer*>(getParent()));
    // Any press in progress below ends without its action; the object itself means nothing.
    engine::NotificationCenter::getInstance().postNotification(VELDO_TouchObject::kDisablePropagateNotification, this);
}

void VELDO_MessageBox::onExit() {
    // NOTE: runs while the parent is still set, so the key goes back to the layer below.
    releaseBackKeyOver(dynamic_cast<VELDO_Layer*>(getParent()));
    VELDO_Layer::onExit();
}

// ---- texts and delay ----

void VELDO_MessageBox::setMessage(const char* text) {
    m_text = textOrEmpty(text);
    m_label->setString(m_text);
}

void VELDO_MessageBox::setAutoCloseDelay(int seconds, const char* followText, bool okAfterFollowText) {
    m_hasFollowText = followText != nullptr;
    m_followText = textOrEmpty(followText);
    m_okAfterFollowText = okAfterFollowText;
    if (okAfterFollowText) {
        m_yesImage = kOkImage;
        m_hasYesImage = true;
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(seconds)),
                                       engine::CallFunc::create(this, &VELDO_MessageBox::closeTimeout)));
}

void VELDO_MessageBox::closeTimeout() {
    if (!m_hasFollowText) {
        runCloseAnimationAndRemove();
        return;
    }
    // The timeout selector may remove the box; finish the change on a live object.
    engine::RefPtr<VELDO_MessageBox> keep(this);
    m_timeoutSelector.call(this);
    VELDO_AudioEngine::sharedInstance()->playEffect(kBoingSound);
    m_panelNode->runAction(engine::Sequence::create(
        engine::MoveTo::create(kBounceDropSeconds, m_panelIn + engine::Vec2{0.f, -kBounceDrop}),
        engine::EaseElasticOut::create(engine::MoveTo::create(kBounceReturnSeconds, m_panelIn), kEntryElasticPeriod)));
    const std::string followText = m_followText;
    setMessage(followText.c_str());

    applyPanelSize({m_panelSize.width, m_panelSize.height * 0.5f + m_label->getContentSize().height});
    m_label->setPosition(m_textPositionXPercent / 100.f * m_panelSize.width, labelY(m_panelSize.height));

    if (m_okAfterFollowText) {
        if (addYesButton()) return;
        // Without its OK button the box could not be answered; let it close by itself instead.
        engine::logWarning("VELDO_MessageBox: no OK button " + m_yesImage + "; closing after the follow-up text");
    }
    setAutoCloseDelay(kFollowTextCloseSeconds, nullptr, false);
}

// ---- closing ----

void VELDO_MessageBox::onBtnYesClick(engine::Ref*) {
    engine::RefPtr<VELDO_MessageBox> keep(this);
    m_yesSelector.call(this);
    runCloseAnimationAndRemove();
}

void VELDO_MessageBox::onBtnNoClick(engine::Ref*) {
    engine::RefPtr<VELDO_MessageBox> keep(this);
    m_noSelector.call(this);
    runCloseAnimationAndRemove();
}

void VELDO_MessageBox::runCloseAnimationAndRemove() {
    // Closing twice would call the owner's close selector twice (Back, then a pending delay).
    if (m_closing) return;
    m_closing = true;
    engine::RefPtr<VELDO_MessageBox> keep(this);
    stopAllActions();   // only a pending delay runs on the box itself
    for (engine::Node* child : m_panelNode->getChildren()) {
        if (auto* button = dynamic_cast<VELDO_Button*>(child)) button->setEnabled(false);
    }
    VELDO_AudioEngine::sharedInstance()->playEffect(kBoingSound);
    m_panelNode->runAction(engine::Sequence::create(
        engine::EaseElasticIn::create(engine::MoveTo::create(kExitSeconds, m_panelOut), kExitElasticPeriod),
        engine::CallFunc::create([this] { removeFromParentAndCleanup(true); })));
    // The owner hears of the closing now, not when the slide ends.
    m_closePanelSelector.call(this);
}

// ---- input ----

bool VELDO_MessageBox::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void VELDO_MessageBox::onKeyReleased(KeyCode code, engine::Event*) {
    if (code != KeyCode::Back || !m_manageKeyBack) return;
    // Ignored while the panel slides in, bounces or slides out.
    if (m_panelNode->getNumberOfRunningActions() > 0) return;
    onBtnNoClick(nullptr);
}
