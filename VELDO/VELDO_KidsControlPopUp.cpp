#include "VELDO_KidsControlPopUp.h"

#include "VELDO_AdvManager.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Button.h"
#include "VELDO_LabelTTF.h"
#include "VELDO_LocalizedString.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Director.h"
#include "Log.h"
#include "Random.h"
#include "Sprite.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kSumFontSize = 120.f;
constexpr float kTitleFontSize = 36.f;
const engine::Color3B kSumColor{0, 175, 237};
const engine::Color3B kTitleColor{72, 72, 72};
constexpr float kShakeStepSeconds = 0.08f;
constexpr float kShakeReturnSeconds = 0.1f;
constexpr float kShakeRight = 1.03f;
constexpr float kShakeLeft = 0.97f;
constexpr int kNormalShakes = 3;
constexpr int kSimplifiedShakes = 1;
constexpr float kPanelWindowShare = 0.8f;
constexpr float kCloseHeightShare = 0.12f;

std::string sumText(int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, "%i + %i =", a, b);
    return text;
}

// One addend of the question: rand() mod `range` + 1.
int drawAddend(int range) { return engine::Random::rand() % range + 1; }

} // namespace

VELDO_KidsControlPopUp* VELDO_KidsControlPopUp::create(bool allowSimplified) {
    auto* popup = new VELDO_KidsControlPopUp();
    if (!popup->initWithSimplified(allowSimplified)) {
        engine::logWarning("VELDO_KidsControlPopUp: cannot build the parental gate");
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool VELDO_KidsControlPopUp::initWithSimplified(bool allowSimplified) {
    if (!VELDO_PanelLayer::init()) return false;
    m_passed = false;
    m_simplified = false;
    m_playButtonPressedSelector.clear();
    const VELDO_AdvManager* config = VELDO_AdvManager::sharedInstance();
    if (allowSimplified) m_simplified = config->getConfigCode() == VELDO_BuildSettings::simplifiedGateCode();

    auto* panel = engine::Sprite::create(kPanelImage);
    if (!panel || panel->getContentSize().width <= 0.f || panel->getContentSize().height <= 0.f) return false;
    m_panelNode = panel;
    addChild(panel);
    m_attemptsLeft = kAttempts;
    m_pressCount = 0;
    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;

    float columnStep = w * 0.25f;
    float rowStep = h * 0.18f;
    float buttonScale = 1.0f;
    m_gridSize = 3;
    if (m_simplified) {
        // NOTE: the configuration may allow more tries, but never without bound.
        m_attemptsLeft = std::clamp(config->getConfigValue(), kSimplifiedAttempts, kMaxSimplifiedAttempts);
        m_gridSize = 2;
        columnStep = w / 3.f;
        rowStep = h * 0.24f;
        buttonScale = 1.5f;
    }

    for (int row = 1; row <= m_gridSize; ++row) {
        for (int column = 0; column < m_gridSize; ++column) {
            const int number = (row - 1) * m_gridSize + column + 1;
            VELDO_Button* button = VELDO_Button::create("kidscontrol_btn_" + std::to_string(number) + ".png");
            if (!button) return false;   // a gate without all its numbers could refuse the right answer
            button->setScale(buttonScale * panel->getScale());
            button->setPosition(columnStep * static_cast<float>(column + 1),
                                h * 0.67f - rowStep * static_cast<float>(row));
            button->setTag(number);
            button->setSelectorPressed(this, &VELDO_KidsControlPopUp::btnPressed);
            button->setSelectorRelease(this, &VELDO_KidsControlPopUp::btnRelease);
            button->setDisableCheckTouchInside(true);   // a release counts wherever the finger is lifted
            panel->addChild(button);
        }
    }

    const engine::Vec2 sumPosition{w * 0.5f, h * 0.7f};
    if (auto* sumBackground = engine::Sprite::create(kSumBackgroundImage)) {
        sumBackground->setPosition(sumPosition);
        panel->addChild(sumBackground);
    } else {
        engine::logWarning(std::string("VELDO_KidsControlPopUp: no sum background ") + kSumBackgroundImage);
    }

    int a = drawAddend(4);
    int b = drawAddend(4);
    if (m_simplified) {
        a = drawAddend(2);
        b = drawAddend(2);
    }
    m_answer = a + b;
    m_sumLabel = VELDO_LabelTTF::create(sumText(a, b), fontGate, kSumFontSize, true);
    if (!m_sumLabel) return false;   // a question nobody can read cannot be answered
    m_sumLabel->setColor(kSumColor);
    m_sumLabel->setPosition(sumPosition.x, sumPosition.y + m_sumLabel->getVerticalOffset());
    panel->addChild(m_sumLabel);

    auto* title = VELDO_LabelTTF::create(VELDO_LocalizedString("kidscontrol_title"), fontGateAlt, kTitleFontSize,
                                         true, engine::Size{w * 0.77f, 0.f}, engine::TextHAlignment::LEFT);
    if (title) {
        title->setColor(kTitleColor);
        title->setAnchorPoint({0.f, 1.f});
        title->setPosition(w * 0.22f, h * 0.95f);
        panel->addChild(title);
    } else {
        engine::logWarning("VELDO_KidsControlPopUp: no font for the title");
    }

    m_closeButton = VELDO_Button::create(kCloseImage);
    if (!m_closeButton) return false;   // the gate could then be left only with the Back key
    m_closeButton->setAnchorPoint({0.5f, 0.5f});
    const float closeHeight = m_closeButton->getBoundingBox().size.height;
    if (closeHeight > 0.f) m_closeButton->setScale(kCloseHeightShare * panel->getBoundingBox().size.height / closeHeight);
    m_closeButton->setPosition(w, h);
    m_closeButton->setSelectorPressed(this, &VELDO_KidsControlPopUp::onBtnCloseClick);   // closes on press
    panel->addChild(m_closeButton);

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    panel->setScale(window.width <= window.height ? kPanelWindowShare * window.width / w
                                                  : kPanelWindowShare * window.height / h);
    return true;
}

void VELDO_KidsControlPopUp::onEnter() { VELDO_PanelLayer::onEnter(); }

void VELDO_KidsControlPopUp::runCloseAnimationAndRemove() {
    // A gate that fails or is closed always gives the Back key back.
    if (!m_passed) setEnabledManageKeyBackOnExit(true);
    VELDO_PanelLayer::runCloseAnimationAndRemove();
}

VELDO_Button* VELDO_KidsControlPopUp::getNumberButton(int number) const {
    if (number < 1 || number > m_gridSize * m_gridSize) return nullptr;
    return dynamic_cast<VELDO_Button*>(m_panelNode->getChildByTag(number));
}

// ---- answers ----

void VELDO_KidsControlPopUp::btnPressed(engine::Ref*) { ++m_pressCount; }

void VELDO_KidsControlPopUp::btnRelease(engine::Ref* sender) {
    const bool moving = m_panelNode->getNumberOfRunningActions() > 0;
    // The normal gate does not answer while the panel slides in or shakes: a child hammering the
    // buttons gets nowhere. Its presses still count.
    if (moving && !m_simplified) return;
    auto* button = dynamic_cast<VELDO_Button*>(sender);
    if (!button) return;

    if (button->getTag() == m_answer && (m_simplified || m_pressCount == 1)) {
        engine::RefPtr<VELDO_KidsControlPopUp> keep(this);   // the success selector may remove the gate
        m_playButtonPressedSelector.call(this);
        m_passed = true;
        runCloseAnimationAndRemove();
        return;
    }
    // NOTE: a second wrong answer during a shake would start a shake around the displaced panel and
    // cost two attempts for one mistake; it is ignored instead.
    if (m_panelNode->getActionByTag(kShakeActionTag)) return;
    shake(sender, m_simplified ? kSimplifiedShakes : kNormalShakes);
}

void VELDO_KidsControlPopUp::shake(engine::Ref* sender, int times) {
    // At rest the panel shakes around where it is; while it still slides in, around where it will rest.
    const engine::Vec2 rest = m_panelNode->getNumberOfRunningActions() > 0 ? getPositionPanelIn()
                                                                            : m_panelNode->getPosition();
    std::vector<engine::FiniteTimeAction*> steps;
    for (int i = 0; i < times; ++i) {
        steps.push_back(engine::MoveTo::create(kShakeStepSeconds, {rest.x * kShakeRight, rest.y}));
        steps.push_back(engine::MoveTo::create(kShakeStepSeconds, {rest.x * kShakeLeft, rest.y}));
    }
    steps.push_back(engine::MoveTo::create(kShakeReturnSeconds, rest));
    // The sender is a number button of this gate, which holds it.
    steps.push_back(engine::CallFunc::create([this, sender] { endVibration(sender); }));
    engine::Action* action = engine::Sequence::create(steps);
    action->setTag(kShakeActionTag);
    m_panelNode->runAction(action);
}

void VELDO_KidsControlPopUp::endVibration(engine::Ref*) {
    if (--m_attemptsLeft <= 0) {
        runCloseAnimationAndRemove();
        return;
    }
    if (m_simplified) {
        askQuestion(m_answer, 0);
    } else {
        const int a = drawAddend(4);
        const int b = drawAddend(4);
        askQuestion(a, b);
    }
}

void VELDO_KidsControlPopUp::askQuestion(int a, int b) {
    m_answer = a + b;
    m_sumLabel->setString(sumText(a, b));
    m_pressCount = 0;
}
