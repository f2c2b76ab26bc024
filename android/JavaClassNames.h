#pragma once

// The Java classes of the Android application that the native side calls, in JNI slash form.

/// Store, web, review, device information, analytics, preferences, orientation, files.
inline constexpr const char* CLASS_NAME = "com/lunetka/utils/BaseMainActivity";
/// Social-network log-in and posting.
inline constexpr const char* CLASS_NAME_SOCIAL = "com/lunetka/utils/NativeUtilsSocial";
/// The native video and the overlay image.
inline constexpr const char* CLASS_NAME_MAIN_ACTIVITY = "com/orvendiapp/pimbora/MainActivity";
/// The encrypted preferences.
inline constexpr const char* CLASS_NAME_USER_DEFAULT = "com/lunetka/utils/NativeUtilsUserDefault";
