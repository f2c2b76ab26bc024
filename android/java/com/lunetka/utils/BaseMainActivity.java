package com.lunetka.utils;

import pimbora.standin.Recorder;

/**
 * Stand-in for the application's activity helpers that the native bridge calls: store, web, review,
 * device information, analytics, preferences, orientation and files. Every method only records its
 * call and answers what the test scripted.
 */
public final class BaseMainActivity {
    private BaseMainActivity() {}

    public static void openURL(String url) { Recorder.call("openURL", url); }
    public static void openStore(String link) { Recorder.call("openStore", link); }
    public static void openSettings() { Recorder.call("openSettings"); }
    public static void startReviewManager() { Recorder.call("startReviewManager"); }
    public static void openReviewsPage() { Recorder.call("openReviewsPage"); }
    public static void openFacebookUrlScheme(String appUrl, String webUrl) { Recorder.call("openFacebookUrlScheme", appUrl, webUrl); }
    public static void takeScreenshot(byte[] data, int width, int height) { Recorder.call("takeScreenshot", data, width, height); }
    public static void startPrintPaintImage(byte[] data, int length, int a, int b) { Recorder.call("startPrintPaintImage", data, length, a, b); }
    public static void startPdfViewer(String file) { Recorder.call("startPdfViewer", file); }
    public static boolean isPhotoLibraryPermissionStatusDetermined(boolean flag) { return Boolean.parseBoolean(Recorder.call("isPhotoLibraryPermissionStatusDetermined", flag)); }
    public static boolean hasPhotoLibraryPermission() { return Boolean.parseBoolean(Recorder.call("hasPhotoLibraryPermission")); }
    public static int startGetConnectionStatus() { return parseInt(Recorder.call("startGetConnectionStatus")); }
    public static int startGetAndroidVersion() { return parseInt(Recorder.call("startGetAndroidVersion")); }
    public static String startGetAppVersion() { return Recorder.call("startGetAppVersion"); }
    public static String startGetBundleID() { return Recorder.call("startGetBundleID"); }
    public static String startGetAndroidID() { return Recorder.call("startGetAndroidID"); }
    public static String startGetDeviceName() { return Recorder.call("startGetDeviceName"); }
    public static String startGetDeviceModel() { return Recorder.call("startGetDeviceModel"); }
    public static float startAudioDuration(String fullPath) { String v = Recorder.call("startAudioDuration", fullPath); return v == null ? 0.0f : Float.parseFloat(v); }
    public static void startTrackScreenFirebase(String screen) { Recorder.call("startTrackScreenFirebase", screen); }
    public static void startTrackEventAmplitude(String category, String action, String label, String userKind, int value) { Recorder.call("startTrackEventAmplitude", category, action, label, userKind, value); }
    public static void startTrackEventFirebase(String category, String action, String label, String userKind, int value) { Recorder.call("startTrackEventFirebase", category, action, label, userKind, value); }
    public static boolean startSetFirebaseAutoTracking(boolean enabled) { return Boolean.parseBoolean(Recorder.call("startSetFirebaseAutoTracking", enabled)); }
    public static void getAttributionData() { Recorder.call("getAttributionData"); }
    public static String startGetCountry() { return Recorder.call("startGetCountry"); }
    public static boolean getIsAmplitudeInitialized() { return Boolean.parseBoolean(Recorder.call("getIsAmplitudeInitialized")); }
    public static void startInitTrackingAmplitude(String apiKey) { Recorder.call("startInitTrackingAmplitude", apiKey); }
    public static void startInitTrackingFirebase() { Recorder.call("startInitTrackingFirebase"); }
    public static void startSendPendingAttributionData() { Recorder.call("startSendPendingAttributionData"); }
    public static String getAbsoluteAssetPath(String pack, String file) { return Recorder.call("getAbsoluteAssetPath", pack, file); }
    public static void changeDeviceOrientation() { Recorder.call("changeDeviceOrientation"); }
    public static String GetAppGroupPref(String key, String fallback) { return Recorder.call("GetAppGroupPref", key, fallback); }
    public static void SetAppGroupPref(String key, String value) { Recorder.call("SetAppGroupPref", key, value); }
    public static String getDebugSound(int index) { return Recorder.call("getDebugSound", index); }

    private static int parseInt(String value) {
        return value == null ? 0 : Integer.parseInt(value);
    }
}
