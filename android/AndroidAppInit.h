#pragma once

#include <jni.h>

namespace engine {
class Application;
}

/// The application-init entry the platform's Android shell calls once with the JNI environment: one
/// debug line under the tag "main", then a new application delegate, kept by a process-wide owner
/// (a delegate of an earlier call is deleted first). Main thread.
extern "C" JNIEXPORT void android_app_init(JNIEnv* env);

/// The delegate the entry made (null before the first call).
[[nodiscard]] engine::Application* androidAppDelegate();
