/*
 * Implements the game's platform bridge by calling static Java methods, and turns the results Java
 * sends back into notifications and selector calls. Outgoing requests go through JniStaticCall or
 * JniHelpers, so a missing or throwing Java method ends in a fallback value or in nothing
 * happening. Results come in through the setResponse methods, which pick an action by type and
 * kind and store data before they announce it. Analytics calls pass the user's setting and the
 * remote switches first. The engine's settings store is shared by the review, tracking and login
 * code.
 */
#include "VELDO_BridgeANDROID.h"

#include "VELDO_AdvManager.h"

#include "JavaClassNames.h"
#include "JniHelpers.h"
#include "JniStaticCall.h"

// framework: the connection check before the attribution request, the response payload
#include "VELDO_Network.h"
#include "VELDO_NotifyResponse.h"

// engine: the settings store, resource paths, the pack-name text object
#include "FileUtils.h"
#include "Image.h"
#include "Log.h"
#include "StringObject.h"
#include "UserDefault.h"

#include <string_view>

// Settings of the build (android/CMakeLists.txt); nothing secret is written into the sources.
#ifndef PIMBORA_ANALYTICS_API_KEY
#define PIMBORA_ANALYTICS_API_KEY ""
#endif
#ifndef PIMBORA_ANALYTICS_USER_KIND
// Used only when the build does not define the macro itself, as with the other defaults here.
#define PIMBORA_ANALYTICS_USER_KIND ""
#endif
#ifndef PIMBORA_MAKER_WEB_ADDRESS
#define PIMBORA_MAKER_WEB_ADDRESS ""
#endif
#ifndef PIMBORA_MAKER_SOCIAL_HANDLE
#define PIMBORA_MAKER_SOCIAL_HANDLE ""
#endif

namespace {

// These descriptors must match the Java declarations exactly, return type included. Otherwise the
// lookup fails and the call is skipped with a warning.
constexpr const char* kStringToVoid = "(Ljava/lang/String;)V";
constexpr const char* kStringStringToVoid = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kStringStringToString = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
constexpr const char* kVoid = "()V";
constexpr const char* kBool = "()Z";
constexpr const char* kToString = "()Ljava/lang/String;";
// Four strings and an int: category, action, label, user kind and value. The arguments must follow
// this order, because JNI reads each jvalue by the type the signature gives.
constexpr const char* kTrackEventSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";

// Engine settings read or written here.
constexpr const char* kUserEnableTrack = "UDEF_USER_ENABLE_TRACK";
// Only read in this code; requestReview() does not set it.
constexpr const char* kIsVoted = "ISVOTED";
constexpr const char* kActionsLeftTotal = "ACTIONS_GAME_LEFT_TOTAL";
constexpr const char* kActionsLeftSession = "ACTIONS_GAME_LEFT_SESSION";
constexpr int kActionsLeftTotalAfterReview = 8;
constexpr int kActionsLeftSessionAfterReview = 2;
constexpr const char* kPendingAttributionData = "UDEF_PENDING_ATTRIBUTION_DATA";
constexpr const char* kFillUserId = "FILLUSER_ID";
constexpr const char* kFillUserName = "FILLUSER_NAME";
constexpr const char* kNickname = "NICKNAME";

// Notifications posted by the dispatchers.
constexpr const char* kNotifyResponseMessage = "NOTIFY_ResponseMessage";
constexpr const char* kNotifyFacebook = "NOTIFY_Facebook";
constexpr const char* kNotifyOnDemandResources = "NOTIFY_OnDemandResources";

// Counted in code points, not bytes, so 50 accented letters fit although they take more than 50
// bytes.
constexpr std::size_t kTwitterTextMaxCharacters = 50;

engine::UserDefault& settings() {
    return engine::UserDefault::getInstance();
}

// The remote configuration's analytics switches, as the content manager holds them (it starts from
// the persisted values and the configuration reply changes them).
bool amplitudeSwitchOn() {
    // Asked anew at each use, so a changed configuration applies from the next event on.
    return VELDO_AdvManager::sharedInstance()->getConfigTrackAmplitudeEnabled();
}
bool firebaseSwitchOn() {
    return VELDO_AdvManager::sharedInstance()->getConfigTrackFirebaseEnabled();
}

bool trackingAllowed() {
    // A user who has never chosen counts as having agreed, because the default is true. A stored
    // false stops tracking whatever the remote switches say.
    if (!settings().getBoolForKey(kUserEnableTrack, true)) {
        return false;
    }
    // One open switch is enough here; callers that need a particular service check it separately.
    return amplitudeSwitchOn() || firebaseSwitchOn();
}

// A text answer kept per thread, so that the pointer handed out stays valid for the caller even
// when a worker asks the same service meanwhile.
const char* keep(std::string& slot, std::string value) {
    // The next call of the same getter on the same thread replaces this text, so a caller that
    // needs it longer must copy it.
    slot = std::move(value);
    return slot.c_str();
}

std::string callString(const char* className, const char* method, const char* fallback) {
    JniStaticCall call(className, method, kToString);
    // The fallback must not be null. It stands in for a missing method, an exception or a null
    // string, while an empty string from Java is returned as it is.
    return call.callString().value_or(fallback);
}

void callVoid(const char* className, const char* method) {
    JniStaticCall call(className, method, kVoid);
    call.callVoid();
}

void callVoidWithString(const char* className, const char* method, const char* text) {
    JniStaticCall call(className, method, kStringToVoid);
    // A null text does not stop the call: Java receives an empty string.
    if (call.isValid()) {
        call.callVoid({call.string(text)});
    }
}

bool callBool(const char* className, const char* method) {
    JniStaticCall call(className, method, kBool);
    // A failed call and a Java answer of false look the same to the caller.
    return call.callBool().value_or(false);
}

/// Byte offset just past the first `count` code points of UTF-8 `text` (its size when shorter), so
/// that a cut never splits a character.
std::size_t prefixOfCodePoints(std::string_view text, std::size_t count) {
    // For "aéb" and a count of 2 the bytes are 61 C3 A9 62: the first round ends at offset 1, the
    // second steps over C3 and A9 to offset 3. The result is 3, and the letter stays whole.
    std::size_t i = 0;
    std::size_t counted = 0;
    while (i < text.size() && counted < count) {
        ++i;
        // In UTF-8 a byte of the form 10xxxxxx continues a character. The size test comes first so
        // that text ending in the middle of a character is not read past its end.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            ++i; // continuation bytes belong to the same character
        }
        ++counted;
    }
    return i;
}

// The code tells listeners what happened; the object carries extra data and stays null when there
// is none.
void postResponse(VELDO_BridgeANDROID& bridge, const char* name, enNotifyResponse code, engine::Ref* object = nullptr) {
    bridge.postNotificationDispatchAsync(name, VELDO_NotifyResponse::create(code, object));
}

} // namespace

/// The bridge `sharedBridge()` creates on a device.
VELDO_Bridge* createAndroidBridge() {
    return new VELDO_BridgeANDROID();
}

JNIEnv* VELDO_BridgeANDROID::getEnv() {
    return JniHelpers::getEnv();
}

// ---- Store, web and review -----------------------------------------------------------------------

void VELDO_BridgeANDROID::openURL(const char* url) {
    callVoidWithString(CLASS_NAME, "openURL", url);
}

void VELDO_BridgeANDROID::openStore(const char* link) {
    callVoidWithString(CLASS_NAME, "openStore", link);
}

void VELDO_BridgeANDROID::openSettings() {
    callVoid(CLASS_NAME, "openSettings");
}

bool VELDO_BridgeANDROID::requestReview() {
    // A user recorded as having voted is not asked again, and the counters stay as they are.
    if (settings().getBoolForKey(kIsVoted, false)) {
        return false;
    }
    JniStaticCall call(CLASS_NAME, "startReviewManager", kVoid);
    // Without the Java method nothing was asked, so the counters below must not be changed.
    if (!call.isValid()) {
        return false;
    }
    call.callVoid();
    // Both counters start again, at 8 and 2, and are saved together by the flush below.
    settings().setIntegerForKey(kActionsLeftTotal, kActionsLeftTotalAfterReview);
    settings().setIntegerForKey(kActionsLeftSession, kActionsLeftSessionAfterReview);
    settings().flush();
    return true;
}

void VELDO_BridgeANDROID::openReviewsPage() {
    callVoid(CLASS_NAME, "openReviewsPage");
}

void VELDO_BridgeANDROID::openFacebookUrlScheme(const char* appUrl, const char* webUrl) {
    JniStaticCall call(CLASS_NAME, "openFacebookUrlScheme", kStringStringToVoid);
    if (call.isValid()) {
        call.callVoid({call.string(appUrl), call.string(webUrl)});
    }
}

// ---- Pictures, printing, video and overlay ---------------------------------------------------------

void VELDO_BridgeANDROID::takeScreenshot(unsigned char* data, long length, int width, int height) {
    // If the bytes cannot be copied, for instance null data with a positive length, the Java
    // method is not called at all.
    JniStaticCall call(CLASS_NAME, "takeScreenshot", "([BII)V");
    if (call.isValid()) {
        call.callVoid({call.bytes(data, length), JniStaticCall::integer(width), JniStaticCall::integer(height)});
    }
}

void VELDO_BridgeANDROID::printPaintImage(unsigned char* data, long length, int a, int b, int, int, int, int) {
    JniStaticCall call(CLASS_NAME, "startPrintPaintImage", "([BIII)V");
    if (call.isValid()) {
        // The length goes to Java beside the array. Narrowing it is harmless, because bytes()
        // refuses a length that does not fit and the call is then not made. The last four
        // parameters of this method are not used.
        call.callVoid({call.bytes(data, length), JniStaticCall::integer(static_cast<jint>(length)),
                       JniStaticCall::integer(a), JniStaticCall::integer(b)});
    }
}

bool VELDO_BridgeANDROID::isPrintingAvailable() {
    return false;
}

bool VELDO_BridgeANDROID::isVideoPlayerAvailable() {
    return true;
}

void VELDO_BridgeANDROID::startVideoPlayer(const char*, const char*, engine::Vec2, engine::Size, bool, bool, bool,
                                           bool, bool) {
    // The activity plays its own trailer full screen; what the caller asks for does not reach it.
    callVoid(CLASS_NAME_MAIN_ACTIVITY, "startTrailerFullscreen");
}

void VELDO_BridgeANDROID::stopVideo() {
    callVoid(CLASS_NAME_MAIN_ACTIVITY, "stopVideo");
}

void VELDO_BridgeANDROID::addImageOnMainView(const char* image, int id, float x, float y, float width, float height) {
    JniStaticCall call(CLASS_NAME_MAIN_ACTIVITY, "addImageOnMainView", "(Ljava/lang/String;IFFFF)V");
    if (call.isValid()) {
        call.callVoid({call.string(image), JniStaticCall::integer(id), JniStaticCall::real(x), JniStaticCall::real(y),
                       JniStaticCall::real(width), JniStaticCall::real(height)});
    }
}

void VELDO_BridgeANDROID::removeImageFromMainView(int id) {
    // No validity check is needed first: integer() works without an environment, and callVoid()
    // tests the method itself.
    JniStaticCall call(CLASS_NAME_MAIN_ACTIVITY, "removeImageFromMainView", "(I)V");
    call.callVoid({JniStaticCall::integer(id)});
}

// ---- Social network --------------------------------------------------------------------------------

int VELDO_BridgeANDROID::loginWithFacebook() {
    callVoid(CLASS_NAME_SOCIAL, "startLoginWithFacebook");
    // The same 1 comes back whether or not the Java method ran, so it is no proof that a login
    // started.
    return 1;
}

void VELDO_BridgeANDROID::logoutFromFacebook() {
    callVoid(CLASS_NAME_SOCIAL, "logoutFacebook");
}

bool VELDO_BridgeANDROID::isValidFacebookSession() {
    return callBool(CLASS_NAME_SOCIAL, "isValidFacebookSession");
}

void VELDO_BridgeANDROID::fillUserInfo() {
    callVoid(CLASS_NAME_SOCIAL, "fillFBUserInfo");
}

int VELDO_BridgeANDROID::loadFacebookFriends() {
    callVoid(CLASS_NAME_SOCIAL, "startLoadFacebookFriends");
    return 1;
}

int VELDO_BridgeANDROID::inviteFacebookFriends() {
    return 0;
}

int VELDO_BridgeANDROID::postPhotoWithFacebook(engine::Image* image) {
    JniStaticCall call(CLASS_NAME_SOCIAL, "startPostPhotoWithFacebook", "([BII)V");
    // The picture is tested before its data is read. The result is 0 when Java ran without an
    // exception and -1 otherwise, which says nothing about whether the post was published.
    if (!image || !call.isValid()) {
        return -1;
    }
    const bool sent = call.callVoid({call.bytes(image->getData(), static_cast<long>(image->getDataLen())),
                                     JniStaticCall::integer(image->getWidth()),
                                     JniStaticCall::integer(image->getHeight())});
    return sent ? 0 : -1;
}

int VELDO_BridgeANDROID::postPhotoWithTwitter(engine::Image* image, const char* text) {
    JniStaticCall call(CLASS_NAME_SOCIAL, "startPostPhotoWithTwitter", "([BIILjava/lang/String;)V");
    if (!image || !call.isValid()) {
        return -1;
    }
    // The text is built only once the call is known to be possible, and the local string outlives
    // the conversion in call.string().
    const std::string post = buildTwitterPostText(text);
    const bool sent = call.callVoid({call.bytes(image->getData(), static_cast<long>(image->getDataLen())),
                                     JniStaticCall::integer(image->getWidth()),
                                     JniStaticCall::integer(image->getHeight()), call.string(post.c_str())});
    return sent ? 0 : -1;
}

bool VELDO_BridgeANDROID::facebookAppExist() {
    return callBool(CLASS_NAME_SOCIAL, "facebookAppExist");
}

bool VELDO_BridgeANDROID::isTwitterEnable() {
    return callBool(CLASS_NAME_SOCIAL, "isTwitterEnabled");
}

std::string VELDO_BridgeANDROID::buildTwitterPostText(const char* text) {
    // A null text is treated as empty, so the post then starts with the space before the tag.
    const std::string_view caller = text ? std::string_view(text) : std::string_view();
    const std::size_t cut = prefixOfCodePoints(caller, kTwitterTextMaxCharacters);
    std::string post(caller.substr(0, cut));
    // With 60 plain letters the cut is 50, so the post holds the first 50, then "... " and
    // "#Pimbora". With exactly 50 nothing was cut, and a single space follows. The limit covers
    // the caller's text only; the tag and the maker's details come on top.
    post += cut < caller.size() ? "... " : " ";
    post += "#Pimbora";
    post += " by ";
    post += PIMBORA_MAKER_WEB_ADDRESS;
    post += ' ';
    post += PIMBORA_MAKER_SOCIAL_HANDLE;
    return post;
}

// ---- Device and app information --------------------------------------------------------------------

int VELDO_BridgeANDROID::getConnectionStatus() {
    // Gives 0 when the call fails, so 0 does not prove that Java answered.
    return JniHelpers::jniCommonIntCall("startGetConnectionStatus", CLASS_NAME);
}

std::string VELDO_BridgeANDROID::getCountry() {
    return callString(CLASS_NAME, "startGetCountry", "");
}

int VELDO_BridgeANDROID::getAndroidVersion() {
    return JniHelpers::jniCommonIntCall("startGetAndroidVersion", CLASS_NAME);
}

const char* VELDO_BridgeANDROID::getAppVersion() {
    thread_local std::string answer;
    // Each getter has its own slot, so asking for the version does not disturb a device name
    // obtained earlier on the same thread.
    return keep(answer, callString(CLASS_NAME, "startGetAppVersion", "1.0"));
}

const char* VELDO_BridgeANDROID::getBundleIdentifier() {
    thread_local std::string answer;
    return keep(answer, callString(CLASS_NAME, "startGetBundleID", "com.orvendiapp"));
}

const char* VELDO_BridgeANDROID::getAndroidID() {
    thread_local std::string answer;
    return keep(answer, callString(CLASS_NAME, "startGetAndroidID", "000000"));
}

const char* VELDO_BridgeANDROID::getDeviceName() {
    thread_local std::string answer;
    return keep(answer, callString(CLASS_NAME, "startGetDeviceName", "Android device"));
}

const char* VELDO_BridgeANDROID::getDeviceModel() {
    thread_local std::string answer;
    return keep(answer, callString(CLASS_NAME, "startGetDeviceModel", "Model not found"));
}

bool VELDO_BridgeANDROID::isPhotoLibraryPermissionStatusDetermined(bool request) {
    // The bool argument picks the overload with the signature (Z)Z; an unsigned value would look
    // for a method taking an int.
    return JniHelpers::jniCommonBoolCall("isPhotoLibraryPermissionStatusDetermined", CLASS_NAME, request);
}

bool VELDO_BridgeANDROID::hasPhotoLibraryPermission() {
    return JniHelpers::jniCommonBoolCall("hasPhotoLibraryPermission", CLASS_NAME);
}

const char* VELDO_BridgeANDROID::getDebugSound(int index) {
    thread_local std::string answer;
    JniStaticCall call(CLASS_NAME, "getDebugSound", "(I)Ljava/lang/String;");
    // The index is passed on unchecked, and a failed call gives an empty text, not a null pointer.
    return keep(answer, call.callString({JniStaticCall::integer(index)}).value_or(""));
}

float VELDO_BridgeANDROID::getAudioDuration(const std::string& file) {
    // The Java side reads the file itself, so it gets the resolved path (or the name as given when
    // the search paths do not know it).
    std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        path = file;
    }
    JniStaticCall call(CLASS_NAME, "startAudioDuration", "(Ljava/lang/String;)F");
    if (!call.isValid()) {
        return 0.0f;
    }
    // A duration of 0 also stands for a missing Java method or one that threw.
    return call.callFloat({call.string(path.c_str())}).value_or(0.0f);
}

void VELDO_BridgeANDROID::getPaperToy(int number) {
    // The number is written without padding: 3 gives "PaperToys_3.pdf", 12 gives
    // "PaperToys_12.pdf".
    const std::string file = "PaperToys_" + std::to_string(number) + ".pdf";
    callVoidWithString(CLASS_NAME, "startPdfViewer", file.c_str());
}

// ---- Analytics -------------------------------------------------------------------------------------

void VELDO_BridgeANDROID::trackScreen(const char* screen) {
    // Both tests are needed: trackingAllowed() brings in the user's choice but is also true when
    // only the other service is switched on.
    if (!trackingAllowed() || !firebaseSwitchOn()) {
        return; // screen views reach only the second service
    }
    callVoidWithString(CLASS_NAME, "startTrackScreenFirebase", screen);
}

void VELDO_BridgeANDROID::trackEvent(const char* category, const char* action, const char* label, int value) {
    if (!trackingAllowed()) {
        return;
    }
    // Each service is called on its own: a missing method for one does not silence the other.
    auto send = [&](const char* method) {
        // Each service gets its own call object and its own Java strings, so a failure stays with
        // that service.
        JniStaticCall call(CLASS_NAME, method, kTrackEventSignature);
        if (call.isValid()) {
            call.callVoid({call.string(category), call.string(action), call.string(label),
                           call.string(PIMBORA_ANALYTICS_USER_KIND), JniStaticCall::integer(value)});
        }
    };
    // Java is asked at every event, so events begin to flow as soon as it reports the service
    // ready.
    if (getIsAmplitudeInitialized()) {
        send("startTrackEventAmplitude");
    }
    if (firebaseSwitchOn()) {
        send("startTrackEventFirebase");
    }
}

void VELDO_BridgeANDROID::setFirebaseAutoTracking(bool enabled) {
    (void)JniHelpers::jniCommonBoolCall("startSetFirebaseAutoTracking", CLASS_NAME, enabled);
}

void VELDO_BridgeANDROID::requestAttributionData() {
    // Without a connection the request is dropped; nothing here repeats it later.
    if (VELDO_Network::sharedInstance()->checkConnection()) {
        callVoid(CLASS_NAME, "getAttributionData");
    }
}

bool VELDO_BridgeANDROID::getIsAmplitudeInitialized() {
    return callBool(CLASS_NAME, "getIsAmplitudeInitialized");
}

void VELDO_BridgeANDROID::initTrackingAmplitude() {
    // NOTE: the key goes to Java only; it is never logged.
    callVoidWithString(CLASS_NAME, "startInitTrackingAmplitude", PIMBORA_ANALYTICS_API_KEY);
}

void VELDO_BridgeANDROID::initTrackingFirebase() {
    callVoid(CLASS_NAME, "startInitTrackingFirebase");
}

void VELDO_BridgeANDROID::sendPendingAttributionData() {
    // The stored text only decides whether to call. It is not passed to Java and is not cleared
    // here.
    if (!settings().getStringForKey(kPendingAttributionData, "").empty()) {
        callVoid(CLASS_NAME, "startSendPendingAttributionData");
    }
}

// ---- Asset packs, preferences, orientation --------------------------------------------------------

bool VELDO_BridgeANDROID::checkResourcesOnDemand(const std::string&, bool) {
    return false;
}

std::string VELDO_BridgeANDROID::getAssetPackPath(const char* pack) {
    JniStaticCall call(CLASS_NAME, "getAbsoluteAssetPath", kStringStringToString);
    if (!call.isValid()) {
        return {};
    }
    // An empty result means that no path was obtained, so callers must test for it before adding a
    // file name.
    return call.callString({call.string(pack), call.string("")}).value_or("");
}

std::string VELDO_BridgeANDROID::getAppGroupPref(const char* key, const char* fallback) {
    JniStaticCall call(CLASS_NAME, "GetAppGroupPref", kStringStringToString);
    if (!call.isValid()) {
        return {};
    }
    // The fallback is only an argument for Java. When the call fails the result is empty text, not
    // the fallback.
    return call.callString({call.string(key), call.string(fallback)}).value_or("");
}

void VELDO_BridgeANDROID::setAppGroupPref(const char* key, const char* value) {
    JniStaticCall call(CLASS_NAME, "SetAppGroupPref", kStringStringToVoid);
    if (call.isValid()) {
        call.callVoid({call.string(key), call.string(value)});
    }
}

void VELDO_BridgeANDROID::changeDeviceOrientation() {
    JniStaticCall call(CLASS_NAME, "changeDeviceOrientation", kVoid);
    // Asks for the class, not the method, so the base class still does its part when only the Java
    // method is missing; callVoid() below then does nothing.
    if (!call.hasClass()) {
        return; // without the Java side the screen is left as it is
    }
    // The base class goes first, so its work is done by the time Java is called.
    VELDO_Bridge::changeDeviceOrientation();
    call.callVoid();
}

// ---- Results from the Java side -------------------------------------------------------------------

void VELDO_BridgeANDROID::setResponse(int type, int kind) {
    // The type picks the group and the kind the event within it; an unknown pair is ignored. This
    // runs on the main thread when it comes through the native methods, as listeners and selectors
    // require.
    switch (type) {
    case 3:
        // Kinds 0 to 2 go out under the general notification name, 300 to 304 under the Facebook
        // one. Kind 305, the friend list, carries data and is handled by
        // setResponseRequestFbFriends().
        switch (kind) {
        case 0: postResponse(*this, kNotifyResponseMessage, NOTIFY_RESPONSE_SHARE_KIND_0); break;
        case 1: postResponse(*this, kNotifyResponseMessage, NOTIFY_RESPONSE_SHARE_KIND_1); break;
        case 2: postResponse(*this, kNotifyResponseMessage, NOTIFY_RESPONSE_SHARE_KIND_2); break;
        case 300: postResponse(*this, kNotifyFacebook, NOTIFY_RESPONSE_SOCIAL_300); break;
        case 301:
            // The stored identity is emptied and saved before the notification goes out, so a
            // listener does not read the former user.
            settings().setStringForKey(kFillUserId, "");
            settings().setStringForKey(kFillUserName, "");
            settings().setStringForKey(kNickname, "");
            settings().flush();
            postResponse(*this, kNotifyFacebook, NOTIFY_RESPONSE_SOCIAL_USER_CLEARED);
            break;
        case 302:
            // Java does not send the identity with the result, so it is fetched here, ahead of the
            // notification. A failed fetch gives empty text, which replaces what was stored. The
            // nickname is left alone.
            settings().setStringForKey(kFillUserId, JniHelpers::jniCommonStringCall("getFacebookId", CLASS_NAME_SOCIAL));
            settings().setStringForKey(kFillUserName,
                                       JniHelpers::jniCommonStringCall("getFacebookName", CLASS_NAME_SOCIAL));
            settings().flush();
            postResponse(*this, kNotifyFacebook, NOTIFY_RESPONSE_SOCIAL_USER_FILLED);
            break;
        case 303: postResponse(*this, kNotifyFacebook, NOTIFY_RESPONSE_SOCIAL_303); break;
        case 304: postResponse(*this, kNotifyFacebook, NOTIFY_RESPONSE_SOCIAL_304); break;
        default: break;
        }
        break;
    case 5:
        // These events go straight to the registered selectors with a null argument, and no
        // notification is posted.
        if (kind == 500) {
            getVideoInterruptedSelector().call(nullptr);
        } else if (kind == 501) {
            getVideoTouchedSelector().call(nullptr);
        }
        break;
    case 6:
        // The range check keeps the sum below within four values: kind 602 becomes
        // NOTIFY_RESPONSE_PLATFORM_600 + 2. The enumerators for 600 to 603 must therefore stay
        // consecutive and in this order.
        if (kind >= 600 && kind <= 603) {
            postResponse(*this, kNotifyResponseMessage,
                         static_cast<enNotifyResponse>(NOTIFY_RESPONSE_PLATFORM_600 + (kind - 600)));
        }
        break;
    case 8:
        if (kind == 700) {
            getImageOnMainViewClickedSelector().call(nullptr);
        } else if (kind == 701) {
            getOrientationChangedSelector().call(nullptr);
        }
        break;
    default:
        break;
    }
}

void VELDO_BridgeANDROID::setResponseDataOnDemand(int type, int kind, const char* text) {
    // Only type 7 carries asset pack results; setResponse() has no case for it.
    if (type != 7) {
        return;
    }
    // A copy with null turned into empty text, so the comparison and the calls below need no null
    // check.
    const std::string name = text ? text : "";
    if (kind == 0) {
        trackEvent("Ondemand", "Request Ok", name.c_str(), 0);
        // The pack name travels with this notification only; the two failure notifications carry
        // no object.
        postResponse(*this, kNotifyOnDemandResources, NOTIFY_RESPONSE_ASSET_PACK_READY,
                     engine::StringObject::create(name));
    } else if (kind == 1 && name == "low_space") {
        // This test must come before the plain kind 1 below, which would otherwise report low
        // space as an ordinary failure.
        trackEvent("Ondemand", "Warning", "Low disk space", 0);
        postResponse(*this, kNotifyOnDemandResources, NOTIFY_RESPONSE_ASSET_PACK_LOW_SPACE);
    } else if (kind == 1) {
        // Here the text is the error reported by Java, and it is used as the event's label.
        trackEvent("Ondemand", "Request Error", name.c_str(), 0);
        postResponse(*this, kNotifyOnDemandResources, NOTIFY_RESPONSE_ASSET_PACK_FAILED);
    }
}

void VELDO_BridgeANDROID::setResponseRequestFbFriends(int type, int kind, const std::vector<std::string>& list) {
    if (type != 3 || kind != 305) {
        return;
    }
    VELDO_FriendsMap* friends = getFacebookFriends();
    // Pairs of identifier and name; a last identifier without a name is ignored, and a friend
    // already known keeps the name it has.
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        // Five texts give two pairs, at 0 and 2; at 4 the test 5 < 5 fails and the last text is
        // left out. Adding 1 to the index, not taking 1 from the size, also keeps an empty list
        // from wrapping round.
        friends->emplace(list[i], list[i + 1]);
    }
    // Posted after the map is filled, and also for an empty list, so a listener waiting for the
    // answer still hears of it.
    postResponse(*this, kNotifyFacebook, NOTIFY_RESPONSE_SOCIAL_FRIENDS);
}
