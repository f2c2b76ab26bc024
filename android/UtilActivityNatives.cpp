/*
 * Receives results from Java, copies them into C++ values on the calling thread and queues a job
 * that hands them to the Android bridge on the main thread. The copying has to come first: the
 * environment and the references passed in are valid only on that thread and until the native
 * method returns. A queued job therefore captures plain integers, strings or vectors and no JNI
 * object.
 */
#include "UtilActivityNatives.h"

#include "JniHelpers.h"
#include "JniLocalRef.h"
#include "VELDO_BridgeANDROID.h"

// engine: results are dispatched on the main thread
#include "Log.h"
#include "MainThreadQueue.h"

#include <string>
#include <utility>
#include <vector>

namespace {

/// Runs `dispatch` on the Android bridge during the next frame. Java may call from its UI thread,
/// while the notifications and selectors reach scene objects that only the main thread may touch.
template <class Dispatch>
void dispatchOnMainThread(Dispatch dispatch) {
    engine::MainThreadQueue::shared().post([dispatch = std::move(dispatch)]() {
        // The bridge is looked up when the job runs, not when it is posted, so no pointer to it
        // waits in the queue. The cast gives null for another kind of bridge.
        auto* bridge = dynamic_cast<VELDO_BridgeANDROID*>(VELDO_Bridge::sharedBridge());
        if (!bridge) {
            engine::logWarning("JNI: a Java result arrived but the bridge is not the Android one; dropped");
            return;
        }
        dispatch(*bridge);
    });
}

// Gives one text per array element, in the same order. The elements must be Java strings, since
// they are cast without a check.
std::vector<std::string> stringsFromJavaArray(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> texts;
    if (!env || !array) {
        return texts;
    }
    const jsize count = env->GetArrayLength(array);
    if (JniHelpers::checkAndClearException(env, "GetArrayLength")) {
        return texts;
    }
    texts.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (jsize i = 0; i < count; ++i) {
        // The holder frees each element's reference before the next round, so a long array does
        // not pile up local references.
        JniLocalRef<jobject> element(env, env->GetObjectArrayElement(array, i));
        if (JniHelpers::checkAndClearException(env, "GetObjectArrayElement")) {
            // An empty text holds the place, so later indexes do not shift: if the second of four
            // elements fails, the result still has four texts and the third stays third.
            texts.emplace_back();
            continue;
        }
        texts.push_back(JniHelpers::stringFromJava(env, static_cast<jstring>(element.get())));
    }
    return texts;
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_lunetka_utils_UtilActivity_nativeSetResponse(JNIEnv*, jobject, jint type, jint kind) {
    dispatchOnMainThread([type, kind](VELDO_BridgeANDROID& bridge) { bridge.setResponse(type, kind); });
}

JNIEXPORT void JNICALL Java_com_lunetka_utils_UtilActivity_nativeSetResponseOnDemand(JNIEnv* env, jobject, jint type,
                                                                                     jint kind, jstring text) {
    // The Java string must be read now, as its reference ends when this method returns, before the
    // job runs.
    std::string characters = JniHelpers::stringFromJava(env, text);
    dispatchOnMainThread([type, kind, characters = std::move(characters)](VELDO_BridgeANDROID& bridge) {
        // The pointer lives as long as the job's own string, which covers this call; the bridge
        // copies the text before using it.
        bridge.setResponseDataOnDemand(type, kind, characters.c_str());
    });
}

JNIEXPORT void JNICALL Java_com_lunetka_utils_UtilActivity_nativeSetResponseRequestFbFriends(JNIEnv* env, jobject,
                                                                                             jint type, jint kind,
                                                                                             jobjectArray list) {
    std::vector<std::string> texts = stringsFromJavaArray(env, list);
    // The vector is moved into the job, which owns it until the bridge has read it.
    dispatchOnMainThread([type, kind, texts = std::move(texts)](VELDO_BridgeANDROID& bridge) {
        bridge.setResponseRequestFbFriends(type, kind, texts);
    });
}

} // extern "C"
