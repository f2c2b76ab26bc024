#pragma once

#include <jni.h>

namespace engine {
class Application;
}

/// Made by the game's top floor (game/app), which the device's native library links with this one:
/// a new application delegate. Declared weak here, so this library also loads without the game
/// (its own tests); the entry then logs that no delegate can be made.
extern "C" engine::Application* pimbora_create_application_delegate() __attribute__((weak));

/// The application-init entry the platform's Android shell calls once with the JNI environment: one
/// debug line under the tag "main", then a new application delegate, kept by a process-wide owner
/// (a delegate of an earlier call is deleted first). Main thread.
extern "C" JNIEXPORT void android_app_init(JNIEnv* env);

/// The delegate the entry made (null before the first call or without the game).
[[nodiscard]] engine::Application* androidAppDelegate();
