/*
 * Drives a page from entry to exit and shows its popups. On entry input is off until the curtain
 * has slid away or the engine's transition has finished; runScene switches it off again, brings a
 * curtain in and lets the end callback replace the scene. Both directions share the curtain
 * sprite, its positions and the animation flag. Vote and promotion popups are governed by values
 * in the settings store, with times in whole minutes since the epoch.
 */
#include "VELDO_PageLayer.h"

#include "VELDO_AdvManager.h"
#include "VELDO_AspectBand.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_Banner.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Bridge.h"
#include "VELDO_GameManager.h"
#include "VELDO_InfoLayer.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_Network.h"
#include "VELDO_PopupManager.h"
#include "VELDO_PromoBox.h"
#include "VELDO_SafeFileName.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_VotePopup.h"

#include "ActionEase.h"
#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Clock.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "FileUtils.h"
#include "Image.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Random.h"
#include "Scene.h"
#include "TransitionScene.h"
#include "UserDefault.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kEnterBackground = "NOTIFY_EnterBackground";
constexpr const char* kEnterForeground = "NOTIFY_EnterForeground";
constexpr const char* kCurtainImage = "TransazioneA";
constexpr const char* kCurtainInSound = "tran_in.mp3";
constexpr const char* kCurtainOutSound = "tran_out.mp3";
constexpr float kCurtainPlaceSeconds = 0.01f;
constexpr int kVotePopupSize = 60;
constexpr int kPromoBoxSize = 80;
constexpr int kMinutesNextVote = 10080;        // 7 days
constexpr int kMinutesNextVoteAfterVote = 40320; // 28 days

// The reference screen each band's curtain picture was made for.
struct CurtainReference {
    float width;
    float height;
};

// The band's number is the index into the table, so the rows must keep the order of the Band
// values and a new band needs a row of its own.
const CurtainReference& curtainReferenceFor(VELDO_AspectBand::Band band) {
    static constexpr CurtainReference kReferences[] = {
        {1024.f, 768.f},
        {960.f, 640.f},
        {1136.f, 640.f},
        {2048.f, 976.f},
    };
    return kReferences[static_cast<int>(band)];
}

std::mutex& siteMutex() {
    // Made on the heap and never freed, so it still exists for code that runs while static objects
    // are destroyed; the address below is kept the same way.
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::string& siteUrl() {
    static auto* url = new std::string();
    return *url;
}

// runScene handles TRANSITION_CURTAIN before coming here; passed to this function it would get the
// short default flip.
engine::Scene* wrapInTransition(int transition, engine::Scene* scene) {
    using engine::TransitionSlideIn;
    switch (transition) {
    case VELDO_PageLayer::TRANSITION_FLIP_ANGULAR_SLOW:
        return engine::TransitionFlipAngular::create(0.5f, scene, engine::TransitionScene::Orientation::LEFT_OVER);
    case VELDO_PageLayer::TRANSITION_ROTO_ZOOM:
        return engine::TransitionRotoZoom::create(0.5f, scene);
    case VELDO_PageLayer::TRANSITION_SLIDE_IN_LEFT:
        return TransitionSlideIn::create(1.5f, scene, TransitionSlideIn::Side::LEFT);
    case VELDO_PageLayer::TRANSITION_SLIDE_IN_RIGHT:
        return TransitionSlideIn::create(1.5f, scene, TransitionSlideIn::Side::RIGHT);
    case VELDO_PageLayer::TRANSITION_SLIDE_IN_BOTTOM:
        return TransitionSlideIn::create(1.5f, scene, TransitionSlideIn::Side::BOTTOM);
    case VELDO_PageLayer::TRANSITION_SLIDE_IN_TOP:
        return TransitionSlideIn::create(1.5f, scene, TransitionSlideIn::Side::TOP);
    default: // 1, 4, 5 and anything unknown
        return engine::TransitionFlipAngular::create(0.1f, scene);
    }
}

} // namespace

VELDO_PageLayer::~VELDO_PageLayer() {
    // init can fail before the observers are added, and then there is nothing to remove.
    if (m_observing) {
        auto& center = engine::NotificationCenter::getInstance();
        center.removeObserver(this, kEnterBackground);
        center.removeObserver(this, kEnterForeground);
    }
}

bool VELDO_PageLayer::init() {
    if (!VELDO_Layer::init()) return false;
    // Set on every init, so a page that wants no entry curtain must turn it off after this call; a
    // value set in its constructor is overwritten.
    setEnablePageLayerAnimationOnEnter(true);
    setKeyBackButtonEnabled(false);   // the page answers the Back key only once it is ready

    auto& center = engine::NotificationCenter::getInstance();
    // Through the layer's member pointers, which still reach a page's own overrides.
    VELDO_Layer* layer = this;
    center.addObserver(layer, &VELDO_Layer::onEnterBackground, kEnterBackground);
    center.addObserver(layer, &VELDO_Layer::onEnterForeground, kEnterForeground);
    m_observing = true;

    VELDO_AdvManager* adv = VELDO_AdvManager::sharedInstance();
    adv->startUpdateBanner();
    (void)adv->checkStoreImagesAndSetUDEF();      // each records its answer in the settings store
    (void)adv->checkStoreVyraImagesAndSetUDEF();

    // Read during init, so a page must clear the flag beforehand, for example in its constructor.
    if (m_actionEventOnInit) VELDO_PopupManager::sharedInstance()->actionEvent();
    return true;
}

void VELDO_PageLayer::switchInputOn() {
    getEventDispatcher()->setEnabled(true);
    setKeyBackButtonEnabled(true);
}

// Back key and event dispatcher go off together, so the player cannot start a second scene change
// while one is running. Any path that then stays on this page must call switchInputOn.
void VELDO_PageLayer::switchInputOff() {
    setKeyBackButtonEnabled(false);
    getEventDispatcher()->setEnabled(false);
}

// The curtain may have been built but not yet added, hence the parent check. The member keeps its
// reference after the removal, so a non-null node does not mean a visible one.
void VELDO_PageLayer::removeTransitionNode() {
    if (m_transitionNode && m_transitionNode->getParent()) m_transitionNode->removeFromParentAndCleanup(true);
}

void VELDO_PageLayer::onEnter() {
    VELDO_Layer::onEnter();
    // Turned on again by endAnimationOnEnter with a curtain, or by onEnterTransitionDidFinish
    // without one. A page that manages input manually has to do it itself.
    getEventDispatcher()->setEnabled(false);
    if (!getEnablePageLayerAnimationOnEnter()) return;

    configTransitionScaleAndPosition();
    if (!m_transitionNode) {
        // No curtain picture: the page is ready at once rather than left without input.
        endAnimationOnEnter();
        return;
    }
    (void)VELDO_AudioEngine::sharedInstance()->playEffect(kCurtainOutSound);
    addChild(m_transitionNode.get(), kCurtainZOrder);
    // Entry begins with the picture covering the screen and slides it down until it lies wholly
    // below the bottom edge.
    m_transitionNode->setPosition(m_transitionInPosition);
    m_transitionNode->runAction(engine::Sequence::create(
        engine::EaseInOut::create(engine::MoveTo::create(kCurtainSeconds, m_transitionEndPosition), kCurtainEaseRate),
        engine::CallFunc::create(this, &VELDO_PageLayer::endAnimationOnEnter)));
}

void VELDO_PageLayer::endAnimationOnEnter() {
    // A page that manages input itself gets only the curtain's removal from this step.
    if (!getManuallyManageKeyBackAndDispatcher()) switchInputOn();
    removeTransitionNode();
}

void VELDO_PageLayer::onEnterTransitionDidFinish() {
    VELDO_Layer::onEnterTransitionDidFinish();
    // With the curtain, its end switches input on instead.
    if (!getManuallyManageKeyBackAndDispatcher() && !getEnablePageLayerAnimationOnEnter()) switchInputOn();
}

void VELDO_PageLayer::onExit() { VELDO_Layer::onExit(); }

void VELDO_PageLayer::onKeyReleased(KeyCode code, engine::Event*) {
    if (code == KeyCode::Back) onBtnBackClick(nullptr);
}

void VELDO_PageLayer::onBtnBackClick(engine::Ref*) {
    runScene(VELDO_GameManager::sharedInstance()->getMainScene(), true, TRANSITION_CURTAIN);
}

const char* VELDO_PageLayer::curtainSuffixFor(const engine::Size& window) { return VELDO_AspectBand::suffixFor(window); }

void VELDO_PageLayer::configTransitionScaleAndPosition() {
    removeTransitionNode();   // a curtain still moving belongs to a change that is being replaced
    const engine::Size& screen = getScreenSize();
    const VELDO_AspectBand::Band aspect = VELDO_AspectBand::bandFor(screen);
    const CurtainReference& band = curtainReferenceFor(aspect);
    const std::string file = std::string(kCurtainImage) + VELDO_AspectBand::suffixFor(aspect) + ".png";
    engine::Sprite* curtain = engine::Sprite::create(file);
    const float imageWidth = curtain ? curtain->getContentSize().width : 0.f;
    // A width of zero is refused as well, because the scales below divide by it.
    if (!curtain || imageWidth <= 0.f) {
        engine::logError("VELDO_PageLayer: the curtain picture " + file + " is missing; pages change without it");
        // Callers test this member to learn whether there is a curtain; keeping an earlier sprite
        // would make them run a stale one.
        m_transitionNode.reset();
        return;
    }
    curtain->setScaleX(screen.width / imageWidth);
    // The vertical scale follows the reference screen, not the picture's own height, so a picture
    // may be taller than the screen. With a reference of 1024 × 768, a picture 2048 wide and a
    // screen of 2048 × 1536, X is 2048 / 2048 = 1 and Y is (1536 / 768) × (1024 / 2048) = 1.
    curtain->setScaleY((screen.height / band.height) * (band.width / imageWidth));
    // Anchored at the bottom centre, so y = 0 puts the picture's lower edge on the screen's lower
    // edge.
    curtain->setAnchorPoint({0.5f, 0.f});
    m_transitionNode = curtain;
    // The bounding box includes the scale, so it is read only after both scales are set. A picture
    // 1800 high at a Y scale of 0.5 waits at y = -900, its top edge just touching the screen's
    // bottom.
    m_transitionOutPosition = {screen.width / 2.f, -curtain->getBoundingBox().size.height};
    m_transitionInPosition = {screen.width / 2.f, 0.f};
    m_transitionEndPosition = m_transitionOutPosition;
}

void VELDO_PageLayer::runScene(int type, bool animate, TransitionTypes transition) {
    // Kept in a member because the curtain's end callback takes no arguments and runs about a
    // second later.
    m_nextSceneType = type;
    switchInputOff();
    // Overwrites this page's own entry flag, which here serves to carry `animate` to
    // endAnimationOnExit, where it is passed on for the next scene.
    setEnablePageLayerAnimationOnEnter(animate);
    if (transition == TRANSITION_CURTAIN) {
        configTransitionScaleAndPosition();
        // Without a curtain picture the change happens at once, through the same end step.
        if (!m_transitionNode) {
            endAnimationOnExit();
            return;
        }
        (void)VELDO_AudioEngine::sharedInstance()->playEffect(kCurtainInSound);
        addChild(m_transitionNode.get(), kCurtainZOrder);
        // Leaving runs the opposite way to entry: the picture starts below the screen and rises
        // until it covers it, about 1.01 s in all, and only then is the scene replaced.
        m_transitionNode->setPosition(m_transitionOutPosition);
        m_transitionNode->runAction(engine::Sequence::create(
            engine::MoveTo::create(kCurtainPlaceSeconds, m_transitionOutPosition),
            engine::EaseInOut::create(engine::MoveTo::create(kCurtainSeconds, m_transitionInPosition), kCurtainEaseRate),
            engine::CallFunc::create(this, &VELDO_PageLayer::endAnimationOnExit)));
        return;
    }
    // The engine's transition already animates the change, so the next page is requested without
    // its entry curtain, whatever `animate` says.
    engine::Scene* scene = VELDO_GameManager::sharedInstance()->getScene(type, false);
    if (!scene) {
        engine::logError("VELDO_PageLayer: no scene of type " + std::to_string(type) + "; staying on this page");
        switchInputOn();
        return;
    }
    engine::Director::getInstance()->replaceScene(wrapInTransition(transition, scene));
}

void VELDO_PageLayer::endAnimationOnExit() {
    engine::Scene* scene =
        VELDO_GameManager::sharedInstance()->getScene(m_nextSceneType, getEnablePageLayerAnimationOnEnter());
    if (!scene) {
        // Without a next page the curtain would hide a page that takes no input: give this one back.
        engine::logError("VELDO_PageLayer: no scene of type " + std::to_string(m_nextSceneType) +
                         "; staying on this page");
        removeTransitionNode();
        switchInputOn();
        return;
    }
    // The curtain is left in place on success, so this page stays covered until the new scene
    // takes over.
    engine::Director::getInstance()->replaceScene(scene);
}

void VELDO_PageLayer::showInfoLayer() {
    engine::Node* layer = createInfoLayer();
    if (!layer) return;
    layer->setTag(kInfoLayerTag);
    addChild(layer, kInfoLayerZOrder);
}

void VELDO_PageLayer::showPopupVote() {
    // The lowest bit plus one gives 1 or 2, and text and picture share it: a draw of 6 selects
    // popup_voto_msg1 with popup_voto_img1.png, a draw of 7 the second pair.
    const int variant = static_cast<int>(engine::Random::uniform32() & 1u) + 1;
    const std::string key = "popup_voto_msg" + std::to_string(variant);
    const char* localized = VELDO_LocalizedString(key.c_str());
    char text[1024];
    // A missing translation becomes an empty text, and anything beyond 1023 bytes is cut off.
    std::snprintf(text, sizeof text, "%s", localized ? localized : "");
    const std::string image = "popup_voto_img" + std::to_string(variant) + ".png";
    engine::Node* popup = createVotePopup(text, image, kVotePopupSize);
    if (!popup) return;
    popup->setTag(kVotePopupTag);
    addChild(popup, kVotePopupZOrder);
}

void VELDO_PageLayer::voteAppOnStore(engine::Ref*) {
    if (VELDO_Network::sharedInstance()->checkConnection()) {
        auto& store = engine::UserDefault::getInstance();
        store.setBoolForKey(VELDO_SettingsKeys::ISVOTED, true);
        // Written out before the reviews page opens, since the app may go to the background there
        // and be ended. closePopupVote reads this flag to choose the longer pause.
        store.flush();
        VELDO_Bridge::sharedBridge()->openReviewsPage();
        VELDO_Bridge::sharedBridge()->trackEvent("Vote", "Popup", "Vote Click", 0);
        return;
    }
    showMessageBox(VELDO_LocalizedString("noconnessione"), 4, nullptr, false, false, 0);
}

void VELDO_PageLayer::closePopupVote(engine::Ref*) {
    using namespace VELDO_SettingsKeys;
    auto& store = engine::UserDefault::getInstance();
    const int now = engine::Clock::minutesSinceEpoch();
    const bool voted = store.getBoolForKey(ISVOTED, false);
    store.setIntegerForKey(TIME_LAST_POPUP, now);
    store.setIntegerForKey(ACTIONS_GAME_LEFT_TOTAL, VELDO_PopupManager::kTotalActions);
    store.setIntegerForKey(ACTIONS_GAME_LEFT_SESSION, VELDO_PopupManager::kSessionActions);
    store.setIntegerForKey(MINUTES_NEXT_POPUP_VOTE, now + kMinutesNextVote);
    // Replaces the value just written. With now = 1000000 the next prompt is due at 1010080, or at
    // 1040320 after a vote. The flag is not cleared here, so later closings also get the longer
    // pause.
    if (voted) store.setIntegerForKey(MINUTES_NEXT_POPUP_VOTE, now + kMinutesNextVoteAfterVote);
    store.flush();
}

void VELDO_PageLayer::setMakerSiteUrl(const std::string& url) {
    std::lock_guard lock(siteMutex());
    siteUrl() = url;
}

std::string VELDO_PageLayer::getMakerSiteUrl() {
    // The result is copied while the lock is held, so a later change of the address cannot touch
    // the string the caller works with.
    std::lock_guard lock(siteMutex());
    return siteUrl();
}

void VELDO_PageLayer::openOrvendiAppSite() {
    const std::string site = getMakerSiteUrl();
    if (site.empty()) {
        engine::logWarning("VELDO_PageLayer: the maker's web-site address is not set");
        return;
    }
    const char* bundle = VELDO_Bridge::sharedBridge()->getBundleIdentifier();
    char query[512];
    // An app identified as "a.b" gives "?appid=a.b&source=main". It is appended as it stands, so
    // the stored address must not carry a query of its own.
    std::snprintf(query, sizeof query, "?appid=%s&source=%s", bundle ? bundle : "", "main");
    VELDO_Bridge::sharedBridge()->openURL((site + query).c_str());
}

// Checks run from stored flags to file and picture, and nothing is recorded until the box exists,
// so a refusal at any step leaves the banner's state as it was.
bool VELDO_PageLayer::showPopupPromoBanner() {
    using namespace VELDO_SettingsKeys;
    // Holding the shared pointer keeps this banner alive to the end of the method, even if the
    // manager moves on to another one.
    std::shared_ptr<VELDO_Banner> banner = VELDO_AdvManager::sharedInstance()->getCurrentBanner();
    if (!banner) return false;
    auto& store = engine::UserDefault::getInstance();
    const int now = engine::Clock::minutesSinceEpoch();
    // An unset time reads as 0 and counts as due; a time equal to the current minute is due too.
    if (store.getIntegerForKey(MINUTES_NEXT_POPUP_PROMO, 0) > now) return false;
    if (store.getBoolForKey(BANNER_CLICKED, false) || store.getBoolForKey(BANNER_DISABLED, false)) return false;
    // A negative remote repeat time is no repeat either.
    if (store.getBoolForKey(BANNER_SHOWED, false) && banner->getRepeatTime() <= 0) return false;
    // A discount banner named after this app's own package is skipped; without a discount it may
    // still be shown.
    if (banner->getName() == VELDO_BuildSettings::appPackageId() && banner->getDiscount()) return false;

    const std::string fileName = banner->getFileName();
    if (fileName.empty()) return false;
    const std::string path = VELDO_SafeFileName::pathIn(VELDO_AdvManager::sharedInstance()->getCachePath(),
                                                        VELDO_SafeFileName::List::banner, fileName);
    if (path.empty() || !engine::FileUtils::getInstance().isFileExist(path)) return false;
    engine::Image image;
    // Decoded only as a test, within the pixel limit: the box below is given the path, not this
    // image, and a cached file that is damaged or oversized is refused before anything appears.
    if (!image.initWithImageFile(path, VELDO_BuildSettings::remotePictureMaxPixels()) || image.getWidth() < 1 || image.getHeight() < 1) {
        engine::logWarning("VELDO_PageLayer: the banner picture " + path + " does not load");
        return false;
    }
    engine::Node* box = createPromoBox(path, kPromoBoxSize);
    if (!box) return false;
    addChild(box, kPromoBoxZOrder);
    // Marked after the box was made, so a failed box leaves the banner eligible for another try.
    store.setBoolForKey(BANNER_SHOWED, true);
    store.flush();
    VELDO_Bridge::sharedBridge()->trackEvent("Banner", "View", banner->getName().c_str(), 0);
    return true;
}

// The selectors are connected here rather than in showPopupVote, so an override that builds
// another popup must connect both itself, or votes and the next prompt time go unrecorded.
engine::Node* VELDO_PageLayer::createVotePopup(const std::string& text, const std::string& image, int sizeValue) {
    VELDO_VotePopup* popup = VELDO_VotePopup::create(text, image, static_cast<float>(sizeValue));
    if (!popup) return nullptr;
    popup->setVoteButtonPressedSelector(this, &VELDO_PageLayer::voteAppOnStore);
    popup->setClosePanelSelector(this, &VELDO_PageLayer::closePopupVote);
    return popup;
}

engine::Node* VELDO_PageLayer::createPromoBox(const std::string& path, int sizeValue) {
    return VELDO_PromoBox::create(path, static_cast<float>(sizeValue));
}

engine::Node* VELDO_PageLayer::createInfoLayer() {
    VELDO_InfoLayer* layer = VELDO_InfoLayer::create();
    // Logged at this point because showInfoLayer returns silently when it gets null.
    if (!layer) engine::logError("VELDO_PageLayer: the info layer could not be made");
    return layer;
}
