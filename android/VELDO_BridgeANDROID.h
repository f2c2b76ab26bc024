#pragma once

#include "VELDO_Bridge.h"

#include <jni.h>

#include <string>
#include <vector>

/// The bridge on Android: services become calls of static methods of the application's Java classes,
/// and the Java side's results come back through the response dispatchers below (called on the main
/// thread by the exported native callbacks). Services whose Java side cannot be reached answer their
/// documented fallback. Main thread, except `trackEvent`, which may run on any thread (the calling
/// thread is attached to the VM as needed). `const char*` results stay valid on the calling thread
/// until the same service is asked again there.
/// Usage: `VELDO_Bridge::installBridge(new VELDO_BridgeANDROID)` (done by `sharedBridge()` on a device).
class VELDO_BridgeANDROID : public VELDO_Bridge {
public:
    /// The calling thread's JNI environment (attached when needed); null without a VM.
    [[nodiscard]] static JNIEnv* getEnv();

    void openURL(const char* url) override;
    void openStore(const char* link) override;
    void openSettings() override;
    [[nodiscard]] bool requestReview() override;
    void openReviewsPage() override;
    void openFacebookUrlScheme(const char* appUrl, const char* webUrl) override;
    void takeScreenshot(unsigned char* data, long length, int width, int height) override;
    void printPaintImage(unsigned char* data, long length, int a, int b, int c, int d, int e, int f) override;
    [[nodiscard]] bool isPrintingAvailable() override;
    [[nodiscard]] bool isVideoPlayerAvailable() override;
    void startVideoPlayer(const char* file, const char* secondFile, engine::Vec2 position, engine::Size size, bool,
                          bool, bool, bool, bool) override;
    void stopVideo() override;
    void addImageOnMainView(const char* image, int id, float x, float y, float width, float height) override;
    void removeImageFromMainView(int id) override;
    void requestAttributionData() override;
    int loginWithFacebook() override;
    void logoutFromFacebook() override;
    [[nodiscard]] bool isValidFacebookSession() override;
    void fillUserInfo() override;
    int loadFacebookFriends() override;
    int inviteFacebookFriends() override;
    /// 0 once handed to Java; -1 when Java cannot be reached or there is no image.
    int postPhotoWithFacebook(engine::Image* image) override;
    /// 0 once handed to Java; -1 when Java cannot be reached or there is no image.
    int postPhotoWithTwitter(engine::Image* image, const char* text) override;
    [[nodiscard]] bool facebookAppExist() override;
    [[nodiscard]] int getConnectionStatus() override;
    [[nodiscard]] std::string getCountry() override;
    [[nodiscard]] int getAndroidVersion() override;
    [[nodiscard]] const char* getAppVersion() override;
    [[nodiscard]] const char* getBundleIdentifier() override;
    [[nodiscard]] const char* getAndroidID() override;
    [[nodiscard]] const char* getDeviceName() override;
    [[nodiscard]] const char* getDeviceModel() override;
    [[nodiscard]] bool isTwitterEnable() override;
    [[nodiscard]] bool isPhotoLibraryPermissionStatusDetermined(bool request) override;
    [[nodiscard]] bool hasPhotoLibraryPermission() override;
    void trackScreen(const char* screen) override;
    void trackEvent(const char* category, const char* action, const char* label, int value) override;
    void setFirebaseAutoTracking(bool enabled) override;
    void initTrackingAmplitude() override;
    void initTrackingFirebase() override;
    void sendPendingAttributionData() override;
    [[nodiscard]] const char* getDebugSound(int index) override;
    [[nodiscard]] float getAudioDuration(const std::string& file) override;
    void getPaperToy(int number) override;
    [[nodiscard]] bool checkResourcesOnDemand(const std::string& pack, bool request) override;
    [[nodiscard]] std::string getAssetPackPath(const char* pack) override;
    [[nodiscard]] std::string getAppGroupPref(const char* key, const char* fallback) override;
    void setAppGroupPref(const char* key, const char* value) override;
    void changeDeviceOrientation() override;

    /// Whether the Java side has started the first analytics service.
    [[nodiscard]] virtual bool getIsAmplitudeInitialized();

    // ---- Results from the Java side (main thread). Pairs not listed in the source do nothing. ----
    /// Photo share, social, video, platform, overlay-image and orientation results.
    void setResponse(int type, int kind);
    /// Downloadable asset pack results; `text` is the pack name or the failure reason (null = empty).
    void setResponseDataOnDemand(int type, int kind, const char* text);
    /// The friends list: identifier and name, alternately.
    void setResponseRequestFbFriends(int type, int kind, const std::vector<std::string>& list);

    /// The post text of a photo shared on the second social network: the caller's text, cut to 50
    /// characters (code points) when longer, then the game's tag and the maker's address and handle.
    [[nodiscard]] static std::string buildTwitterPostText(const char* text);
};
