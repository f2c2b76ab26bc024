#pragma once

#include <jni.h>

// The native methods of the Java class com.lunetka.utils.UtilActivity: the Java side's results of
// the platform services it runs. Each converts its arguments at once and hands the dispatch to the
// engine's main thread (the next frame), whatever thread Java calls from.

extern "C" {

JNIEXPORT void JNICALL Java_com_lunetka_utils_UtilActivity_nativeSetResponse(JNIEnv* env, jobject object, jint type,
                                                                             jint kind);
/// A null text counts as empty text.
JNIEXPORT void JNICALL Java_com_lunetka_utils_UtilActivity_nativeSetResponseOnDemand(JNIEnv* env, jobject object,
                                                                                     jint type, jint kind,
                                                                                     jstring text);
/// A null array counts as an empty list; a null or unreadable element as empty text (so the
/// identifier/name pairs after it stay paired).
JNIEXPORT void JNICALL Java_com_lunetka_utils_UtilActivity_nativeSetResponseRequestFbFriends(JNIEnv* env,
                                                                                             jobject object,
                                                                                             jint type, jint kind,
                                                                                             jobjectArray list);
}
