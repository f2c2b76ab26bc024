/*
 * Builds the rating popup as one picture that carries the message and both buttons, placed in
 * fractions of the picture's own size so that a single scale on the picture fits everything to the
 * screen. Creation either yields a complete popup or deletes the half-built one and returns null.
 * A vote calls the owner's selector and then starts the closing animation, while the close button
 * goes straight to the base panel's closing.
 */
#include "VELDO_VotePopup.h"

#include "VELDO_Bridge.h"
#include "VELDO_Button.h"
#include "VELDO_KidsControlButton2.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"

#include "Log.h"
#include "Sprite.h"

VELDO_VotePopup* VELDO_VotePopup::create(const std::string& text, const std::string& imageFile, float scalePercent) {
    auto* popup = new VELDO_VotePopup();
    if (!popup->initWithArguments(text, imageFile, scalePercent)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool VELDO_VotePopup::initWithArguments(const std::string& text, const std::string& imageFile, float scalePercent) {
    if (!VELDO_PanelLayer::init()) return false;
    m_text = text;
    m_imageFile = imageFile;
    m_scalePercent = scalePercent;

    engine::Sprite* picture = engine::Sprite::create(m_imageFile);
    // A picture under one unit in either direction counts as not loaded, because its width is a
    // divisor in the final scale.
    if (!picture || picture->getContentSize().width < 1.f || picture->getContentSize().height < 1.f) {
        engine::logError("VELDO_VotePopup: the picture " + m_imageFile + " does not load");
        return false;
    }
    const float w = picture->getContentSize().width;
    const float h = picture->getContentSize().height;

    m_voteButton = VELDO_KidsControlButton2::create(kVoteButtonImage);
    m_closeButton = VELDO_Button::create(kCloseButtonImage);
    m_messageLabel = VELDO_LabelTTF::create(m_text, fontBold, kMessageSize, true, engine::Size{w * 90.f / 100.f, 0.f},
                                            engine::TextHAlignment::CENTER);
    if (!m_voteButton || !m_closeButton || !m_messageLabel) {
        engine::logError("VELDO_VotePopup: a button picture or the message font does not load");
        return false;
    }

    m_voteButton->setLabelColor(engine::Color3B{255, 255, 255});
    m_voteButton->setText(VELDO_LocalizedString("vota_btn", "Vote"), fontBold, kVoteLabelSize);
    m_voteButton->setPosition(w * 0.5f, h * 18.f / 100.f);
    m_voteButton->setSelectorRelease(this, &VELDO_VotePopup::onBtnVoteClick);
    picture->addChild(m_voteButton);

    const float closeHeight = m_closeButton->getContentSize().height;
    m_closeButton->setAnchorPoint({1.f, 1.f});
    m_closeButton->setPosition(w * 0.98f, h * 0.97f);
    // Makes the button 13% of the picture's height: a 200 high button on a 1000 high picture gets
    // 0.65 and shows 130 high. A zero height keeps the default scale.
    if (closeHeight > 0.f) m_closeButton->setScale(h / closeHeight * 0.13f);
    m_closeButton->setSelectorPressed(this, &VELDO_VotePopup::onBtnCloseClick);
    picture->addChild(m_closeButton);

    m_messageLabel->setColor(engine::Color3B{255, 255, 255});
    m_messageLabel->setPosition(w * 0.5f, h * 0.39f);
    picture->addChild(m_messageLabel);

    // The percentage refers to the screen width: at 60, a 500 wide picture on a 1000 wide screen
    // is scaled by 1.2 to 600, and its children grow with it.
    picture->setScale(m_scalePercent / 100.f * (getScreenSize().width / w));
    m_panelNode = picture;
    addChild(picture);

    VELDO_Bridge::sharedBridge()->trackEvent("Vote", "Popup", "Open", 0);
    return true;
}

void VELDO_VotePopup::onEnter() { VELDO_PanelLayer::onEnter(); }

void VELDO_VotePopup::onBtnVoteClick(engine::Ref*) {
    m_voteSelector.call(this);
    runCloseAnimationAndRemove();
}

void VELDO_VotePopup::onBtnCloseClick(engine::Ref* sender) { VELDO_PanelLayer::onBtnCloseClick(sender); }
