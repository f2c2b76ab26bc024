/*
 * Holds the process-wide bridge and the base bodies that a platform overrides. Most bodies do
 * nothing or report "not available"; the working ones are the file checks, the friends map, the
 * orientation change and the start of analytics. That start runs through a chain of settings
 * checks and may end in a web request, whose reply stores an id and then starts the service. A
 * pending flag joins the two halves, so that only one request is under way at a time.
 */
#include "VELDO_Bridge.h"

#include "VELDO_AdvManager.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Network.h"
#include "VELDO_SettingsKeys.h"
#include "VELDO_UserDefault.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "Director.h"
#include "FileUtils.h"
#include "GLView.h"
#include "HttpClient.h"
#include "LayerColor.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Scene.h"
#include "UserDefault.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

#ifdef __ANDROID__
// Defined by the JNI layer: the bridge that calls into the Java side.
VELDO_Bridge* createAndroidBridge();
#endif

namespace {

// The orientation change's white cover: above every page layer and panel, for one second.
constexpr int kOrientationCoverZOrder = 200;
constexpr float kOrientationCoverSeconds = 1.0f;

// Guards the pointer below, not the calls made on the bridge it points to.
std::mutex g_bridgeMutex;
VELDO_Bridge* g_bridge = nullptr;

// The platform's own bridge, used when nothing was installed before the first `sharedBridge()`.
VELDO_Bridge* createPlatformBridge() {
#ifdef __ANDROID__
    return createAndroidBridge();
#else
    return new VELDO_Bridge();
#endif
}

bool isEmptyName(const char* name) {
    return name == nullptr || name[0] == '\0';
}

} // namespace

VELDO_Bridge* VELDO_Bridge::sharedBridge() {
    std::lock_guard lock(g_bridgeMutex);
    // Check and creation share one lock, so two threads cannot both build a bridge. The mutex is
    // not recursive: a platform constructor that calls `sharedBridge()` would lock it a second
    // time and must not do so.
    if (!g_bridge) g_bridge = createPlatformBridge();
    return g_bridge;
}

void VELDO_Bridge::installBridge(VELDO_Bridge* bridge) {
    VELDO_Bridge* old = nullptr;
    {
        std::lock_guard lock(g_bridgeMutex);
        // Retained before the old one is released, so installing the bridge that is already in
        // place cannot drop its last reference.
        if (bridge) bridge->retain();
        old = g_bridge;
        g_bridge = bridge;
    }
    // Released outside the lock: a destructor may reach for the bridge again.
    if (old) old->release();
}

VELDO_Bridge::VELDO_Bridge() = default;
VELDO_Bridge::~VELDO_Bridge() = default;

void VELDO_Bridge::setSelectorVideoInterrupted(engine::Ref* target, SelectorFunction fn) {
    m_videoInterruptedSelector.set(target, fn);
}
void VELDO_Bridge::setSelectorVideoTouched(engine::Ref* target, SelectorFunction fn) {
    m_videoTouchedSelector.set(target, fn);
}
void VELDO_Bridge::setSelectorImageOnMainViewClicked(engine::Ref* target, SelectorFunction fn) {
    m_imageOnMainViewClickedSelector.set(target, fn);
}
void VELDO_Bridge::setSelectorOnOrientationChanged(engine::Ref* target, SelectorFunction fn) {
    m_orientationChangedSelector.set(target, fn);
}

void VELDO_Bridge::postNotificationDispatchAsync(const std::string& name, engine::Ref* object) {
    engine::NotificationCenter::getInstance().postNotification(name, object);
}

namespace {

// The analytics-id service's form: who asks.
constexpr const char* kAnalyticsAppId = "Pimbora";
constexpr const char* kAnalyticsProjectFamily = "OrvendiApp";
// The first platform level on which the first analytics service runs.
constexpr int kFirstAnalyticsSdkLevel = 23;
// An analytics-id error that leaves the service's switch alone.
constexpr int kAnalyticsIdSoftError = 999;

// The script address of the analytics-id service: the configured one when it is an accepted https
// address (an older configuration may have stored anything), else the build's.
std::string analyticsIdScriptAddress() {
    const std::string stored = engine::UserDefault::getInstance().getStringForKey(VELDO_SettingsKeys::DOMAIN_SCRIPT);
    if (VELDO_AdvManager::isAcceptedScriptAddress(stored)) return stored;
    if (!stored.empty()) engine::logWarning("VELDO: stored analytics-id address refused; using the build's");
    return VELDO_BuildSettings::analyticsIdScriptUrl();
}

} // namespace

// Each early return below leaves the remaining services unstarted, so the order of the checks
// decides what runs. The method may be called again later, for example once a connection exists,
// and then goes through all checks afresh.
void VELDO_Bridge::initTracking() {
    namespace keys = VELDO_SettingsKeys;
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    VELDO_UserDefault* secure = VELDO_UserDefault::sharedUserDefault();
    VELDO_AdvManager* manager = VELDO_AdvManager::sharedInstance();

    // Placed ahead of the platform level check, so this service depends on its own switch alone.
    if (manager->getConfigTrackFirebaseEnabled()) initTrackingFirebase();
    // The base `getAndroidVersion` answers -1, which is below 23, so a bridge that does not
    // override it stops here.
    if (getAndroidVersion() < kFirstAnalyticsSdkLevel) return;

    const std::string campaign = secure->getEncryptedStringForKey(keys::CAMPAIGN_ID);
    // Both an empty text and the stored "none" marker mean that there is no campaign.
    const bool hasCampaign = !campaign.empty() && campaign != keys::CAMPAIGN_ID_NONE;
    // The campaign rule blocks only while the paid rule is off. With only-campaign on, only-paid
    // off and no campaign the method ends here; with both switches on it goes on even without a
    // campaign.
    if (settings.getBoolForKey(keys::TRACK_ONLY_CAMPAIGN, false) && !settings.getBoolForKey(keys::TRACK_ONLY_PAID, false) &&
        !hasCampaign) {
        return;
    }
    if (!manager->getConfigTrackAmplitudeEnabled()) return;

    // Without the custom id switch the service needs no id from the server and can start at once.
    if (!settings.getBoolForKey(keys::ENABLE_CUSTOM_AMPLITUDE_ID, false)) {
        initTrackingAmplitude();
        sendPendingAttributionData();
        return;
    }
    // An id stored by an earlier reply is used again, so the server is not asked on later starts.
    if (!secure->getEncryptedStringForKey(keys::USER_ID_AMPLITUDE).empty()) {
        initTrackingAmplitude();
        return;
    }
    // While a request is under way a second call must not send another. Without a connection the
    // flag stays clear, so a later call can still ask.
    if (m_amplitudeIdRequestPending || !VELDO_Network::sharedInstance()->checkConnection()) return;

    // Set before sending; every path through `onAmplitudeUserIdSet` clears it again. A new return
    // added there without clearing it would block further requests from this bridge.
    m_amplitudeIdRequestPending = true;
    std::vector<std::pair<std::string, std::string>> fields = {
        {"country", getCountry()}, {"appId", kAnalyticsAppId}, {"projFamily", kAnalyticsProjectFamily}};
    const std::string previous = secure->getEncryptedStringForKey(keys::PREVIOUS_AMPLITUDE_ID);
    // The field is left out altogether when there is no earlier id, rather than sent empty.
    if (!previous.empty()) fields.emplace_back("previousId", previous);

    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::Post;
    // The two parts are joined as they are, so any separator between them has to be part of one of
    // them.
    request.url = analyticsIdScriptAddress() + VELDO_AdvManager::kAnalyticsIdScript;
    // Percent-encoded: the country and the previous id come from outside and must not add fields.
    request.body = engine::HttpRequest::formEncode(fields);
    request.tag = "getAmplitudeId";
    // The bridge that asked hears the reply, even if another one was installed meanwhile.
    request.callback = [bridge = engine::RefPtr<VELDO_Bridge>(this)](engine::HttpClient* client,
                                                                     engine::HttpResponse* response) {
        bridge->onAmplitudeUserIdSet(client, response);
    };
    engine::HttpClient::getInstance()->send(std::move(request));
}

// Ends in one of three ways: no usable reply clears the pending flag so that a later
// `initTracking` can ask again, an error code may also switch the service off, and a reply without
// an error stores the id and starts the service.
void VELDO_Bridge::onAmplitudeUserIdSet(engine::HttpClient*, engine::HttpResponse* response) {
    namespace keys = VELDO_SettingsKeys;
    if (!response || !response->isSucceed()) {
        engine::logInfo("VELDO: no analytics id received");
        m_amplitudeIdRequestPending = false;
        return;
    }
    pugi::xml_document document;
    const std::string& body = response->getResponseData();
    // The length is passed along, so the body needs no terminating zero, and pugixml parses its
    // own copy, leaving the response untouched.
    if (!document.load_buffer(body.data(), body.size())) {
        engine::logWarning("VELDO: analytics-id reply is not XML");
        m_amplitudeIdRequestPending = false;
        return;
    }
    const pugi::xml_node subscription = document.child("subscription");
    // pugixml answers lookups on missing nodes with empty nodes, so an absent error element reads
    // as 0 and counts as no error.
    const int error = subscription.child("error").text().as_int(0);
    if (error != 0) {
        m_amplitudeIdRequestPending = false;
        // Code 999 only ends this request, and the next `initTracking` may ask again. Any other
        // non-zero code, say 5, turns the service off both in the manager and in the saved
        // settings.
        if (error != kAnalyticsIdSoftError) {
            VELDO_AdvManager::sharedInstance()->setConfigTrackAmplitudeEnabled(false);
            engine::UserDefault::getInstance().setBoolForKey(keys::TRACK_VOLUME_AMPLITUDE_ENABLED, false);
            engine::UserDefault::getInstance().flush();
        }
        return;
    }
    // Stored before the service starts, so a platform's `initTrackingAmplitude` can already read
    // the id, and later calls of `initTracking` find it and skip the request.
    VELDO_UserDefault::sharedUserDefault()->setEncryptedStringForKey(keys::USER_ID_AMPLITUDE,
                                                                    subscription.child("user_id").text().get());
    initTrackingAmplitude();
    m_amplitudeIdRequestPending = false;
    sendPendingAttributionData();
}

// ---- Harmless defaults. ----

void VELDO_Bridge::openURL(const char*) {}
// Goes through the virtual `openURL`, so a platform that overrides only that one gets working
// store links too.
void VELDO_Bridge::openStore(const char* link) { openURL(link); }
void VELDO_Bridge::openSettings() {}
bool VELDO_Bridge::requestReview() { return false; }
void VELDO_Bridge::openReviewsPage() {}
// The app address is ignored here; the web page serves as the fallback that needs no installed
// app.
void VELDO_Bridge::openFacebookUrlScheme(const char*, const char* webUrl) { openURL(webUrl); }
void VELDO_Bridge::takeScreenshot(unsigned char*, long, int, int) {}
void VELDO_Bridge::printPaintImage(unsigned char*, long, int, int, int, int, int, int) {}
bool VELDO_Bridge::isPrintingAvailable() { return false; }
bool VELDO_Bridge::isVideoPlayerAvailable() { return false; }
void VELDO_Bridge::startVideoPlayer(const char*, const char*, engine::Vec2, engine::Size, bool, bool, bool, bool,
                                    bool) {}
void VELDO_Bridge::removeVideoPlayer() {}
int VELDO_Bridge::getVideoPlayerPlaybackStatus() { return -1; }
bool VELDO_Bridge::isVideoPlayerFullScreen() { return false; }
void VELDO_Bridge::playVideo() {}
void VELDO_Bridge::stopVideo() {}
void VELDO_Bridge::pauseVideo() {}
void VELDO_Bridge::setIsFullscreen(bool) {}
void VELDO_Bridge::addImageOnMainView(const char*, int, float, float, float, float) {}
void VELDO_Bridge::removeImageFromMainView(int) {}
void VELDO_Bridge::requestAttributionData() {}
int VELDO_Bridge::loginWithFacebook() { return -1; }
void VELDO_Bridge::logoutFromFacebook() {}
bool VELDO_Bridge::isValidFacebookSession() { return false; }
void VELDO_Bridge::fillUserInfo() {}
int VELDO_Bridge::loadFacebookFriends() { return -1; }
int VELDO_Bridge::inviteFacebookFriends() { return -1; }
int VELDO_Bridge::postPhotoWithFacebook(engine::Image*) { return -1; }
bool VELDO_Bridge::facebookAppExist() { return false; }
int VELDO_Bridge::postPhotoWithTwitter(engine::Image*, const char*) { return -1; }
int VELDO_Bridge::postPhotoWithWeibo(engine::Image*, const char*) { return -1; }
int VELDO_Bridge::getConnectionStatus() { return 0; }
// `initTracking` sends this text as the "country" field, so with the default the field is present
// but empty.
std::string VELDO_Bridge::getCountry() { return {}; }
int VELDO_Bridge::getAndroidVersion() { return -1; }
// Literals: static storage, so the texts stay valid on every thread.
const char* VELDO_Bridge::getAppVersion() { return "1.0"; }
const char* VELDO_Bridge::getBundleIdentifier() { return "com.orvendiapp"; }
const char* VELDO_Bridge::getAndroidID() { return "000000"; }
const char* VELDO_Bridge::getDeviceName() { return ""; }
const char* VELDO_Bridge::getDeviceModel() { return ""; }
bool VELDO_Bridge::isRetina() { return false; }
bool VELDO_Bridge::isTwitterEnable() { return false; }
bool VELDO_Bridge::isWeiboEnable() { return false; }
void VELDO_Bridge::saveScreenshot(engine::Node*) {}
bool VELDO_Bridge::isPhotoLibraryPermissionStatusDetermined(bool) { return false; }
bool VELDO_Bridge::hasPhotoLibraryPermission() { return false; }
bool VELDO_Bridge::isCameraPermissionStatusDetermined(bool) { return false; }
bool VELDO_Bridge::hasCameraPermission() { return false; }
bool VELDO_Bridge::hasShareFilePermission() { return false; }

// ---- File checks: real bodies, kept by every platform. ----

bool VELDO_Bridge::existFile(const char* name) {
    if (isEmptyName(name)) return false;
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool VELDO_Bridge::existCacheFile(const char* name) {
    // The cache lives in the writable directory.
    return VELDO_Bridge::existFile(name);
}

bool VELDO_Bridge::existBundleFile(const char* name) {
    if (isEmptyName(name)) return false;
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) return false;
    // An existing but empty (or unreadable) file counts as missing. Reading one byte answers the
    // same question as reading the whole file, without loading large sounds just to test them.
    std::ifstream in(path, std::ios::binary);
    char byte = 0;
    // On an empty file the read hits the end at once and puts the stream in a failed state, so the
    // chain yields false; a path that could not be opened already fails at the first test.
    return in && in.read(&byte, 1) && in.gcount() == 1;
}

void VELDO_Bridge::trackScreen(const char*) {}
void VELDO_Bridge::trackEvent(const char*, const char*, const char*, int) {}
void VELDO_Bridge::setFirebaseAutoTracking(bool) {}
// This and the next two are the hooks the analytics start calls. With the empty bodies all checks
// and the id request still run, but no service starts.
void VELDO_Bridge::initTrackingAmplitude() {}
void VELDO_Bridge::initTrackingFirebase() {}
void VELDO_Bridge::sendPendingAttributionData() {}
const char* VELDO_Bridge::getDebugSound(int) { return ""; }
float VELDO_Bridge::getAudioDuration(const std::string&) { return 0.f; }
void VELDO_Bridge::scheduleNotificationMessage(const char*, int) {}
void VELDO_Bridge::getPaperToy(int) {}

// Points at the member itself, so the pointer stays valid after `setFacebookFriends`, which
// replaces the contents and not the map.
VELDO_FriendsMap* VELDO_Bridge::getFacebookFriends() { return &m_facebookFriends; }

void VELDO_Bridge::setFacebookFriends(const VELDO_FriendsMap* friends) {
    // Copied, so the bridge never points at a map its caller frees.
    if (friends == &m_facebookFriends) return;
    if (friends) {
        m_facebookFriends = *friends;
    } else {
        m_facebookFriends.clear();
    }
}

void VELDO_Bridge::impactFeedBack(enHapticFeedback) {}
bool VELDO_Bridge::checkResourcesOnDemand(const std::string&, bool) { return false; }
std::string VELDO_Bridge::getAssetPackPath(const char*) { return {}; }
void VELDO_Bridge::ARCall(int) {}
void VELDO_Bridge::ARReturn() {}
bool VELDO_Bridge::ARisSupported() { return false; }
std::string VELDO_Bridge::getAppGroupPref(const char*, const char*) { return {}; }
void VELDO_Bridge::setAppGroupPref(const char*, const char*) {}

// Turns the picture by swapping width and height, so a second call restores the first shape. The
// cover is added before the view changes, so that it is already in the scene when the new layout
// is drawn.
void VELDO_Bridge::changeDeviceOrientation() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        engine::logWarning("BRIDGE: orientation change without a view, nothing to turn");
        return;
    }
    // The white cover hides the frame in which the picture is laid out for the new shape.
    if (engine::Scene* scene = director->getRunningScene()) {
        const engine::Size window = director->getWinSize();
        // A square with the longer side covers both shapes: for a 1280 x 720 window it is 1280 x
        // 1280, which still fills the screen at 720 x 1280.
        const float side = std::max(window.width, window.height);
        engine::LayerColor* cover = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, side, side);
        scene->addChild(cover, kOrientationCoverZOrder);
        // The cover removes itself when the delay is over, so no pointer to it has to be kept.
        cover->runAction(engine::Sequence::create(engine::DelayTime::create(kOrientationCoverSeconds),
                                                  engine::RemoveSelf::create(true)));
    } else {
        // Nothing is on screen to cover; the view still turns.
        engine::logInfo("BRIDGE: orientation change with no running scene, no cover");
    }
    // Read once before the change, because both calls below need the old values: 1280 x 720
    // becomes 720 x 1280 in each.
    const engine::Size frame = view->getFrameSize();
    view->setFrameSize(frame.height, frame.width);
    // Frame and design resolution get the same size and so the same proportions, which leaves
    // `NO_BORDER` nothing to crop.
    view->setDesignResolutionSize(frame.height, frame.width, engine::ResolutionPolicy::NO_BORDER);
}
