#pragma once

#include "Selector.h"

#include "Ref.h"
#include "Types.h"

#include <map>
#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
class Image;
class Node;
} // namespace engine

/// Strengths of haptic feedback; only the values pass through to the platform.
enum enHapticFeedback : int {
    HAPTIC_FEEDBACK_LIGHT = 0,
    HAPTIC_FEEDBACK_MEDIUM = 1,
    HAPTIC_FEEDBACK_HEAVY = 2,
};

/// Friend identifier → friend name.
using VELDO_FriendsMap = std::map<std::string, std::string>;

/// The one object through which the app reaches the platform around it. Every service is a virtual
/// operation whose base body is a harmless default; a platform (the Android side, the desktop host,
/// a test) derives from it and installs its implementation with `installBridge` before first use.
/// The file checks and the orientation change have real bodies here that platforms keep.
/// Main thread, except `trackEvent`, which download workers also call: implementations keep it
/// thread-safe. Every `const char*` result is owned by the bridge; a caller that keeps it copies it.
class VELDO_Bridge : public engine::Ref {
public:
    /// The process-wide bridge, created on first use as the platform's implementation (or the one
    /// installed before). Never destroyed.
    static VELDO_Bridge* sharedBridge();
    /// Makes `bridge` the process-wide bridge (retained); the previous one is released. A null
    /// bridge drops the installed one, so the next `sharedBridge()` builds the platform default.
    /// Call it before anything keeps the result of `sharedBridge()`.
    static void installBridge(VELDO_Bridge* bridge);

    VELDO_Bridge();
    ~VELDO_Bridge() override;

    // Response selectors, called by the platform's response dispatcher with a null sender.
    // A null target or function clears the selector. Targets are not retained.
    void setSelectorVideoInterrupted(engine::Ref* target, SelectorFunction fn);
    void setSelectorVideoTouched(engine::Ref* target, SelectorFunction fn);
    void setSelectorImageOnMainViewClicked(engine::Ref* target, SelectorFunction fn);
    void setSelectorOnOrientationChanged(engine::Ref* target, SelectorFunction fn);
    [[nodiscard]] const Selector& getVideoInterruptedSelector() const { return m_videoInterruptedSelector; }
    [[nodiscard]] const Selector& getVideoTouchedSelector() const { return m_videoTouchedSelector; }
    [[nodiscard]] const Selector& getImageOnMainViewClickedSelector() const { return m_imageOnMainViewClickedSelector; }
    [[nodiscard]] const Selector& getOrientationChangedSelector() const { return m_orientationChangedSelector; }

    /// Posts the named notification with the object through the notification centre at once, on the
    /// calling thread (despite the name, nothing is deferred).
    void postNotificationDispatchAsync(const std::string& name, engine::Ref* object);

    // Analytics bootstrap: starts the analytics services as the configuration allows, and handles
    // the reply of the analytics-id request.
    void initTracking();
    void onAmplitudeUserIdSet(engine::HttpClient* client, engine::HttpResponse* response);

    /// True while an analytics-id request is in flight.
    [[nodiscard]] bool getAmplitudeIdRequestPending() const { return m_amplitudeIdRequestPending; }
    void setAmplitudeIdRequestPending(bool pending) { m_amplitudeIdRequestPending = pending; }

    // ---- Platform services, in the order of their virtual slots. ----
    virtual void openURL(const char* url);
    virtual void openStore(const char* link);                                       ///< default: openURL(link)
    virtual void openSettings();
    [[nodiscard]] virtual bool requestReview();                                     ///< default: false
    virtual void openReviewsPage();
    virtual void openFacebookUrlScheme(const char* appUrl, const char* webUrl);     ///< default: openURL(webUrl)
    virtual void takeScreenshot(unsigned char* data, long length, int width, int height);
    virtual void printPaintImage(unsigned char* data, long length, int, int, int, int, int, int);
    [[nodiscard]] virtual bool isPrintingAvailable();
    [[nodiscard]] virtual bool isVideoPlayerAvailable();
    virtual void startVideoPlayer(const char* file, const char* secondFile, engine::Vec2 position, engine::Size size,
                                  bool, bool, bool, bool, bool);
    virtual void removeVideoPlayer();
    [[nodiscard]] virtual int getVideoPlayerPlaybackStatus();                      ///< default: -1
    [[nodiscard]] virtual bool isVideoPlayerFullScreen();
    virtual void playVideo();
    virtual void stopVideo();
    virtual void pauseVideo();
    virtual void setIsFullscreen(bool fullscreen);
    virtual void addImageOnMainView(const char* image, int id, float x, float y, float width, float height);
    virtual void removeImageFromMainView(int id);
    virtual void requestAttributionData();
    virtual int loginWithFacebook();                                                ///< default: -1
    virtual void logoutFromFacebook();
    [[nodiscard]] virtual bool isValidFacebookSession();
    virtual void fillUserInfo();
    virtual int loadFacebookFriends();                                              ///< default: -1
    virtual int inviteFacebookFriends();                                            ///< default: -1
    virtual int postPhotoWithFacebook(engine::Image* image);                        ///< default: -1
    [[nodiscard]] virtual bool facebookAppExist();
    virtual int postPhotoWithTwitter(engine::Image* image, const char* text);       ///< default: -1
    virtual int postPhotoWithWeibo(engine::Image* image, const char* text);         ///< default: -1
    [[nodiscard]] virtual int getConnectionStatus();                               ///< non-zero = connected; default 0
    [[nodiscard]] virtual std::string getCountry();                                ///< default: empty
    [[nodiscard]] virtual int getAndroidVersion();                                 ///< platform SDK level; default -1
    [[nodiscard]] virtual const char* getAppVersion();                             ///< default: "1.0"
    [[nodiscard]] virtual const char* getBundleIdentifier();                       ///< default: "com.orvendiapp"
    [[nodiscard]] virtual const char* getAndroidID();                              ///< default: "000000"
    [[nodiscard]] virtual const char* getDeviceName();                             ///< default: ""
    [[nodiscard]] virtual const char* getDeviceModel();                            ///< default: ""
    [[nodiscard]] virtual bool isRetina();
    [[nodiscard]] virtual bool isTwitterEnable();
    [[nodiscard]] virtual bool isWeiboEnable();
    virtual void saveScreenshot(engine::Node* node);
    [[nodiscard]] virtual bool isPhotoLibraryPermissionStatusDetermined(bool request);
    [[nodiscard]] virtual bool hasPhotoLibraryPermission();
    [[nodiscard]] virtual bool isCameraPermissionStatusDetermined(bool request);
    [[nodiscard]] virtual bool hasCameraPermission();
    [[nodiscard]] virtual bool hasShareFilePermission();
    [[nodiscard]] virtual bool existFile(const char* name);                        ///< in the writable directory
    [[nodiscard]] virtual bool existCacheFile(const char* name);                   ///< the cache is the writable directory
    [[nodiscard]] virtual bool existBundleFile(const char* name);                  ///< packaged and not empty
    virtual void trackScreen(const char* screen);
    virtual void trackEvent(const char* category, const char* action, const char* label, int value);
    virtual void setFirebaseAutoTracking(bool enabled);
    virtual void initTrackingAmplitude();
    virtual void initTrackingFirebase();
    virtual void sendPendingAttributionData();
    [[nodiscard]] virtual const char* getDebugSound(int index);                    ///< default: ""
    [[nodiscard]] virtual float getAudioDuration(const std::string& file);         ///< default: 0
    virtual void scheduleNotificationMessage(const char* message, int delay);
    virtual void getPaperToy(int number);
    /// The friends map owned by the bridge (never null).
    [[nodiscard]] virtual VELDO_FriendsMap* getFacebookFriends();
    /// Replaces the friends with a copy of `friends` (null empties them); the caller keeps its map.
    virtual void setFacebookFriends(const VELDO_FriendsMap* friends);
    virtual void impactFeedBack(enHapticFeedback strength);
    [[nodiscard]] virtual bool checkResourcesOnDemand(const std::string& pack, bool request);
    [[nodiscard]] virtual std::string getAssetPackPath(const char* pack);          ///< default: empty
    virtual void ARCall(int mode);
    virtual void ARReturn();
    [[nodiscard]] virtual bool ARisSupported();
    /// Default: empty text; the fallback is not used.
    [[nodiscard]] virtual std::string getAppGroupPref(const char* key, const char* fallback);
    virtual void setAppGroupPref(const char* key, const char* value);
    /// Covers the screen with white for 1 s and swaps the frame size and the design resolution.
    virtual void changeDeviceOrientation();

private:
    Selector m_videoInterruptedSelector;
    Selector m_videoTouchedSelector;
    Selector m_imageOnMainViewClickedSelector;
    Selector m_orientationChangedSelector;
    bool m_amplitudeIdRequestPending = false;
    VELDO_FriendsMap m_facebookFriends;
};
