#include "AppDelegate.h"

#include "GameManager.h"
#include "GameSettingsKeys.h"
#include "VELDO_Splash.h"

#include "VELDO_AdvManager.h"
#include "VELDO_Bridge.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_UserDefault.h"
#include "VELDO_WorkerThread.h"

#include "AudioEngine.h"
#include "Clock.h"
#include "FileUtils.h"
#include "Director.h"
#include "GLView.h"
#include "HttpClient.h"
#include "Log.h"
#include "MainThreadQueue.h"
#include "NotificationCenter.h"
#include "Random.h"
#include "Scene.h"
#include "UserDefault.h"

#include <chrono>
#include <string>

namespace {

// The object of the background and foreground notifications: a constant that is never dereferenced.
engine::Ref* const kLifeCycleObject = reinterpret_cast<engine::Ref*>(1);

constexpr int kMinutesNextPopupVote = 1440;     // a day
constexpr int kMinutesNextPopupPromo = 4320;    // three days
constexpr int kActionsLeftSession = 2;
constexpr int kActionsLeftTotal = 8;
constexpr int kMinutesNextButtonVote = 2880;    // two days, plus 0 to 12 hours
constexpr std::uint32_t kButtonVoteHourSpread = 13;
constexpr int kMinutesFirstShowAdv = 1800;
// How long leaving waits for cancelled download workers to unwind (they wait for no server).
constexpr std::chrono::seconds kWorkerStopBound{5};
// Rounds of cancelling and running the failure paths when leaving (a reply may start more work).
constexpr int kLeaveRounds = 3;

} // namespace

AppDelegate::~AppDelegate() {
    // Leaving the process (or the host's run): what the network still does is cancelled at once, so
    // a stalled server holds nothing up, and no reply or worker outlives the game. The cancelled
    // replies and worker completions run here, on their failure paths, so no loading flag stays set
    // for a game launched again in the same process; what a reply that had already arrived starts
    // then is cancelled in the next round.
    for (int round = 0; round < kLeaveRounds; ++round) {
        engine::HttpClient::getInstance()->cancelAll();
        if (!VELDO_WorkerThread::cancelAll(kWorkerStopBound)) engine::logWarning("APP: download workers still running");
        if (engine::MainThreadQueue::shared().pending() == 0) break;
        engine::MainThreadQueue::shared().drain();
    }
    engine::AudioEngine::shared().end();
}

void AppDelegate::initGLContextAttrs() {
    m_glContextAttrs = {kRedBits, kGreenBits, kBlueBits, kAlphaBits, kDepthBits, kStencilBits, kMultisamplingCount};
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) {
        director->setOpenGLView(engine::GLView::createWithRect(kViewName, engine::Rect{0.f, 0.f, 1280.f, 720.f}));
    }
    director->setAnimationInterval(1.0 / 60.0);
    director->setProjection(engine::Director::Projection::TwoD);

    // Writes cut short by an earlier crash or kill leave temporary files that nothing else removes.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    (void)files.removeStaleTemporaryFiles(files.getWritablePath());

    (void)VELDO_Bridge::sharedBridge();
    (void)GameManager::sharedInstance();
    VELDO_AdvManager* adv = VELDO_AdvManager::sharedInstance();
    adv->preparePictureFolders();
    adv->loadVELDO_Config();
    adv->loadVELDO_Adv();
    adv->loadVELDO_Banner();

    writeLaunchBookkeeping(engine::Clock::minutesSinceEpoch());

    director->runWithScene(VELDO_Splash::scene());
    return true;
}

void AppDelegate::writeLaunchBookkeeping(int now) {
    engine::UserDefault& store = engine::UserDefault::getInstance();
    const bool firstRun = store.getBoolForKey(GameSettingsKeys::FIRST_RUN, true);

    const std::string version = VELDO_Bridge::sharedBridge()->getAppVersion();
    if (version != store.getStringForKey(GameSettingsKeys::LAST_VERSION_INSTALLED, "0.0")) {
        const auto extraHours = static_cast<int>(engine::Random::uniform32() % kButtonVoteHourSpread);
        store.setStringForKey(GameSettingsKeys::LAST_VERSION_INSTALLED, version);
        store.setIntegerForKey(VELDO_SettingsKeys::TIME_LAST_POPUP, 0);
        store.setIntegerForKey(VELDO_SettingsKeys::ID_NEXT_POPUP, 0);
        store.setIntegerForKey(VELDO_SettingsKeys::MINUTES_NEXT_POPUP_VOTE, now + kMinutesNextPopupVote);
        store.setIntegerForKey(VELDO_SettingsKeys::MINUTES_NEXT_POPUP_PROMO, now + kMinutesNextPopupPromo);
        store.setIntegerForKey(VELDO_SettingsKeys::ACTIONS_GAME_LEFT_SESSION, kActionsLeftSession);
        store.setIntegerForKey(VELDO_SettingsKeys::ACTIONS_GAME_LEFT_TOTAL, kActionsLeftTotal);
        store.setIntegerForKey(GameSettingsKeys::MINUTES_NEXT_BTN_VOTE, now + kMinutesNextButtonVote + 60 * extraHours);
        store.setBoolForKey(VELDO_SettingsKeys::ISVOTED, false);
        store.flush();
    }

    if (firstRun) {
        store.setBoolForKey(GameSettingsKeys::FIRST_RUN, false);
        store.setDoubleForKey(GameSettingsKeys::INSTALL_DATE, static_cast<double>(now));
        store.setIntegerForKey(GameSettingsKeys::TIME_FIRST_SHOW_ADV, now + kMinutesFirstShowAdv);
        VELDO_UserDefault* encrypted = VELDO_UserDefault::sharedUserDefault();
        if (encrypted->getEncryptedStringForKey(VELDO_SettingsKeys::CAMPAIGN_ID, "") == "-1") {
            encrypted->setEncryptedStringForKey(VELDO_SettingsKeys::CAMPAIGN_ID, "");
        }
        store.flush();
    }
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::shared().pauseAll();
    engine::NotificationCenter::getInstance().postNotification("NOTIFY_EnterBackground", kLifeCycleObject);
}

void AppDelegate::applicationWillEnterForeground() {
    VELDO_AdvManager* adv = VELDO_AdvManager::sharedInstance();
    adv->loadVELDO_Config();
    adv->loadVELDO_Adv();
    adv->loadVELDO_Banner();
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::shared().resumeAll();
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setIntegerForKey(VELDO_SettingsKeys::ACTIONS_GAME_LEFT_SESSION, kActionsLeftSession);
    store.flush();
    engine::NotificationCenter::getInstance().postNotification("NOTIFY_EnterForeground", kLifeCycleObject);
}

// The delegate the Android application-init entry (android/AndroidAppInit.h) makes.
extern "C" engine::Application* pimbora_create_application_delegate() { return new AppDelegate(); }
