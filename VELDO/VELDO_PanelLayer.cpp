#include "VELDO_PanelLayer.h"

#include "VELDO_AudioEngine.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_TouchObject.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "EventDispatcher.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Sprite.h"
#include "UserDefault.h"

namespace {

bool musicDisabled() { return engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, false); }
bool effectsDisabled() { return engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, false); }

} // namespace

VELDO_PanelLayer::~VELDO_PanelLayer() {
    // A panel destroyed without leaving the scene (never entered) must not keep the sound down.
    if (m_ducked) --s_duckingPanels;
}

bool VELDO_PanelLayer::init() {
    if (!VELDO_Layer::init()) return false;
    enableSingleTouch(DISPATCH_PRIORITY_SCENE_GRAPH);
    const engine::Size screen = getScreenSize();
    setContentSize(screen);
    setTurnDownVolume(false);
    setEnablePanelAnimationOnEnter(true);

    // The backdrop only darkens: the panel's own listener blocks the touches, so a missing picture is
    // logged and the panel still works.
    m_bckGray = engine::Sprite::create(kBackdropImage);
    if (m_bckGray && m_bckGray->getContentSize().width > 0.f && m_bckGray->getContentSize().height > 0.f) {
        m_bckGray->setScale(screen.width / m_bckGray->getContentSize().width,
                            screen.height / m_bckGray->getContentSize().height);
        m_bckGray->setPosition(getscreenMiddle());
        addChild(m_bckGray);
        m_bckGray->setOpacity(0);
    } else {
        engine::logWarning(std::string("VELDO_PanelLayer: no backdrop picture ") + kBackdropImage);
        m_bckGray = nullptr;
    }

    m_positionPanelOut = {getscreenMiddle().x, -screen.height};
    m_positionPanelIn = getscreenMiddle();
    return true;
}

engine::Sprite* VELDO_PanelLayer::loadPicture(const std::string& file, const char* owner) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite || sprite->getContentSize().width <= 0.f || sprite->getContentSize().height <= 0.f) {
        engine::logWarning(std::string(owner) + ": no picture " + file + ", left out");
        return nullptr;
    }
    return sprite;
}

// ---- life cycle ----

void VELDO_PanelLayer::onEnter() {
    VELDO_Layer::onEnter();
    if (m_panelNode) {
        m_panelNode->setPosition(m_positionPanelOut);
        if (m_enablePanelAnimationOnEnter) runAnimationOnEnter();
    } else {
        engine::logWarning("VELDO_PanelLayer: a panel entered without its content");
    }
    if (m_turnDownVolume) duckVolume();
    holdBackKeyOver(dynamic_cast<VELDO_Layer*>(getParent()));
    // Any press in progress below ends without its action; the object itself means nothing.
    engine::NotificationCenter::getInstance().postNotification(VELDO_TouchObject::kDisablePropagateNotification, this);
}

void VELDO_PanelLayer::onExit() {
    // NOTE: runs while the parent is still set, so the key goes back to the layer below.
    engine::RefPtr<VELDO_PanelLayer> keep(this);   // the close selector may drop the owner's last hold
    restoreVolume();
    m_closePanelSelector.call(this);
    releaseBackKeyOver(dynamic_cast<VELDO_Layer*>(getParent()), m_enabledManageKeyBackOnExit);
    VELDO_Layer::onExit();
}

void VELDO_PanelLayer::duckVolume() {
    if (m_ducked) return;
    m_ducked = true;
    ++s_duckingPanels;
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    if (!musicDisabled()) sound->setBackgroundMusicVolume(kDuckedVolume);
    if (!effectsDisabled()) sound->setEffectsVolume(kDuckedVolume);
}

void VELDO_PanelLayer::restoreVolume() {
    if (!m_ducked) return;
    m_ducked = false;
    // A panel over another ducking panel leaves the sound down for the one still open.
    if (--s_duckingPanels > 0) return;
    VELDO_AudioEngine* sound = VELDO_AudioEngine::sharedInstance();
    if (!musicDisabled()) sound->setBackgroundMusicVolume(VELDO_AudioEngine::kDefaultMusicVolume);
    if (!effectsDisabled()) sound->setEffectsVolume(VELDO_AudioEngine::kDefaultEffectsVolume);
}

// ---- animations ----

void VELDO_PanelLayer::runAnimationOnEnter() {
    VELDO_AudioEngine::sharedInstance()->playEffect(kBoingSound);
    if (m_enableBckGray && m_bckGray) {
        m_bckGray->runAction(engine::EaseSineInOut::create(engine::FadeTo::create(kBackdropFadeSeconds, 255)));
    }
    if (m_panelNode) {
        m_panelNode->runAction(
            engine::EaseElasticOut::create(engine::MoveTo::create(kEntrySeconds, m_positionPanelIn), m_elasticForceIn));
    }
}

void VELDO_PanelLayer::runCloseAnimationAndRemove() {
    // A second close (Back in the same frame as the close button, a timer) would slide out twice.
    if (m_closing) return;
    m_closing = true;
    getEventDispatcher()->pauseEventListenersForTarget(this, true);
    VELDO_AudioEngine::sharedInstance()->playEffect(kBoingSound);
    if (m_enableBckGray && m_bckGray) {
        m_bckGray->runAction(engine::EaseSineInOut::create(engine::FadeTo::create(kBackdropFadeSeconds, 0)));
    }
    if (!m_panelNode) {
        removeFromParentAndCleanup(true);
        return;
    }
    m_panelNode->runAction(engine::Sequence::create(
        engine::EaseElasticIn::create(engine::MoveTo::create(kExitSeconds, m_positionPanelOut), kExitElasticPeriod),
        engine::CallFunc::create([this] { removeFromParentAndCleanup(true); })));
}

void VELDO_PanelLayer::onBtnCloseClick(engine::Ref*) { runCloseAnimationAndRemove(); }

// ---- input ----

bool VELDO_PanelLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void VELDO_PanelLayer::onKeyReleased(KeyCode code, engine::Event*) {
    if (code == KeyCode::Back) onBtnCloseClick(nullptr);
}
