/*
 * Runs the opening sequence as a chain of callbacks, each step arranging the next. Building the
 * layer loads whatever art it can and schedules the logo after half a second; the completion of
 * the logo's track starts the picture sequence, whose last step replaces the scene. Missing art is
 * logged and worked around, so the chain still reaches the main scene. The logo sound and the main
 * theme share the background music channel, so starting or stopping the theme also ends the logo
 * sound.
 */
#include "VELDO_Splash.h"

#include "GameManager.h"

#include "VELDO_AspectBand.h"
#include "VELDO_AudioEngine.h"
#include "VELDO_Bridge.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_SkeletonNode.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Application.h"
#include "Director.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Scene.h"
#include "SkeletonAnimation.h"
#include "TextureCache.h"
#include "TrackEntry.h"
#include "TransitionScene.h"
#include "UserDefault.h"

#include <algorithm>

namespace {

constexpr const char* kEnterForeground = "NOTIFY_EnterForeground";
constexpr float kLogoDesignSide = 532.f;
constexpr float kLogoFactor = 0.4f;
constexpr float kLogoFactorBandA = 0.3f;
constexpr int kVideoPaused = 2;

} // namespace

// Returns before any scene exists when the layer fails, so a caller has to check for null before
// running the result.
engine::Scene* VELDO_Splash::scene() {
    VELDO_Splash* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

VELDO_Splash* VELDO_Splash::create() {
    auto* splash = new VELDO_Splash();
    return engine::finishCreate(splash, splash->init());
}

// Both steps depend on how far init got: the file name is non-empty only after the picture was
// loaded, and m_observing is set only after the observer was added.
VELDO_Splash::~VELDO_Splash() {
    if (!m_splashPictureFile.empty()) engine::TextureCache::getInstance().removeTextureForKey(m_splashPictureFile);
    if (m_observing) engine::NotificationCenter::getInstance().removeObserver(this, kEnterForeground);
}

std::string VELDO_Splash::pictureFileFor(const engine::Size& window) {
    return std::string("splash") + VELDO_AspectBand::suffixFor(window) + ".jpg";
}

// The member is held as a plain Node because the header only forward-declares the skeleton class.
// The cast holds as long as init stores nothing but a VELDO_SkeletonNode there.
VELDO_SkeletonNode* VELDO_Splash::getLogo() const { return static_cast<VELDO_SkeletonNode*>(m_logo.get()); }

// Only a failure of the base layer makes this return false; each missing picture or skeleton just
// leaves its member null, which the later steps test for.
bool VELDO_Splash::init() {
    if (!engine::Layer::init()) return false;
    engine::NotificationCenter::getInstance().addObserver(this, &VELDO_Splash::onEnterForeground, kEnterForeground);
    m_observing = true;
    m_screenSize = engine::Director::getInstance()->getWinSize();
    const float width = m_screenSize.width;
    const float height = m_screenSize.height;

    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        const engine::Size size = background->getContentSize();
        // Width and height are stretched separately, so the picture fills the window without
        // borders even if its proportions differ. The size test avoids a division by zero.
        if (size.width > 0.f && size.height > 0.f) background->setScale(width / size.width, height / size.height);
        background->setPosition(width / 2.f, height / 2.f);
        addChild(background, 0);
        m_background = background;
    } else {
        engine::logError("VELDO_Splash: the background " + std::string(kBackground) + " is missing");
    }

    if (VELDO_SkeletonNode* logo = VELDO_SkeletonNode::create(kLogoSkeleton, kLogoAtlas)) {
        const float shorter = std::min(width, height);
        const bool bandA = VELDO_AspectBand::bandFor(m_screenSize) == VELDO_AspectBand::Band::A;
        // Sized from the shorter side, so the logo fits in either orientation: with a shorter side
        // of 1080 and the factor 0.4, 1080 / 532 * 0.4 gives a scale of about 0.81.
        logo->setScale(shorter / kLogoDesignSide * (bandA ? kLogoFactorBandA : kLogoFactor));
        logo->setPosition(0.5f * width, 0.4f * height);
        logo->setVisible(false);
        addChild(logo, 1);
        m_logo = logo;
    } else {
        engine::logError("VELDO_Splash: the logo " + std::string(kLogoSkeleton) + " cannot be loaded; it is skipped");
    }

    m_splashPictureFile = pictureFileFor(m_screenSize);
    if (engine::Sprite* picture = engine::Sprite::create(m_splashPictureFile)) {
        const engine::Size size = picture->getContentSize();
        if (size.width > 0.f && size.height > 0.f) picture->setScale(width / size.width, height / size.height);
        picture->setAnchorPoint({0.5f, 0.5f});
        picture->setPosition(width / 2.f, height / 2.f);
        // Starts transparent and above the logo (order 2 against 1), so that the fade in
        // showPicture gradually covers the logo.
        picture->setOpacity(0);
        addChild(picture, 2);
        m_splashPicture = picture;
    } else {
        engine::logError("VELDO_Splash: the splash picture " + m_splashPictureFile + " is missing");
        // Emptied so that the destructor does not ask the cache to drop a texture that never came
        // from here.
        m_splashPictureFile.clear();
    }

    runAction(engine::Sequence::create(engine::DelayTime::create(kStartDelaySeconds),
                                       engine::CallFunc::create([this] { runSplash(); })));
    return true;
}

void VELDO_Splash::runSplash() {
    VELDO_AudioEngine* audio = VELDO_AudioEngine::sharedInstance();
    audio->playBackgroundMusic(kLogoSound, false);
    audio->setBackgroundMusicVolume(kMusicVolume);
    VELDO_SkeletonNode* logo = getLogo();
    spine::TrackEntry* entry = nullptr;
    if (logo && logo->getSkeleton()) {
        logo->setVisible(true);
        entry = logo->getSkeleton()->setAnimation(0, kLogoAnimation, false);
    }
    if (!entry) {
        // No logo, or no animation in it: nothing would ever complete, so go on at once.
        if (logo) engine::logError("VELDO_Splash: the logo has no \"animation\"; going on without it");
        startBackgroundMusic();
        startGame();
        return;
    }
    // The track was started without looping, since a looping one reports completion after each
    // pass and would start the picture sequence again.
    entry->setCompleteListener([this](spine::TrackEntry&) { showPicture(); });
}

// Both branches take the same time: 1.0 s until the theme, then 0.3 s and 0.1 s until startGame,
// 1.4 s in all. Without a picture a plain delay of 0.4 s stands in for the fade and the pause.
void VELDO_Splash::showPicture() {
    auto* music = engine::CallFunc::create([this] { startBackgroundMusic(); });
    auto* start = engine::CallFunc::create([this] { startGame(); });
    if (!m_splashPicture) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kPictureDelaySeconds), music,
                                           engine::DelayTime::create(kPictureFadeSeconds + kSwitchDelaySeconds), start));
        return;
    }
    m_splashPicture->runAction(engine::Sequence::create(engine::DelayTime::create(kPictureDelaySeconds), music,
                                                        engine::FadeTo::create(kPictureFadeSeconds, 255),
                                                        engine::DelayTime::create(kSwitchDelaySeconds), start));
}

void VELDO_Splash::startBackgroundMusic() {
    VELDO_AudioEngine* audio = VELDO_AudioEngine::sharedInstance();
    if (engine::UserDefault::getInstance().getBoolForKey(VELDO_SettingsKeys::MUSIC_DISABLED, false)) {
        // Stopping is needed even though the theme has not begun, because the logo sound may still
        // be playing on this channel.
        audio->stopBackgroundMusic();
        return;
    }
    audio->playBackgroundMusic(kMainTheme, true);
    audio->setBackgroundMusicVolume(kMusicVolume);
}

void VELDO_Splash::startGame() {
    GameManager* manager = GameManager::sharedInstance();
    engine::Scene* next = manager->getScene(manager->getMainScene(), false);
    if (!next) {
        // Nothing to replace the splash with: report it and end the run rather than hang on the splash.
        engine::logError("VELDO_Splash: the main scene cannot be built; the game ends");
        VELDO_Bridge::sharedBridge()->trackEvent("Error", "Splash", "startGame", 0);
        engine::Director::getInstance()->end();
        return;
    }
    if (engine::Application::getAndroidSdkLevel() > kLastPlainReplaceSdkLevel) {
        next = engine::TransitionFade::create(kFadeTransitionSeconds, next, engine::Color3B{255, 255, 255});
    }
    engine::Director::getInstance()->replaceScene(next);
}

// Resumes a video only if it is reported as paused; in every other state the player is left as it
// is.
void VELDO_Splash::onEnterForeground(engine::Ref*) {
    VELDO_Bridge* bridge = VELDO_Bridge::sharedBridge();
    if (bridge->getVideoPlayerPlaybackStatus() == kVideoPaused) bridge->playVideo();
}
