#pragma once

#include "JniLocalRef.h"

#include <jni.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

/// One call of a static Java method on the calling thread's environment: looks the class and the
/// method up, makes the Java arguments (kept alive until the call object goes), calls, and clears any
/// Java exception, so a missing class or method or a throwing method just gives "no result".
/// Usage: `JniStaticCall call("com/x/Y", "open", "(Ljava/lang/String;)V"); call.callVoid({call.string(url)});`
class JniStaticCall {
public:
    JniStaticCall(const char* className, const char* methodName, const char* signature);
    JniStaticCall(const JniStaticCall&) = delete;
    JniStaticCall& operator=(const JniStaticCall&) = delete;

    /// True when the environment, the class and the method were all found.
    [[nodiscard]] bool isValid() const { return m_method != nullptr; }
    /// True when the environment and the class were found (the method may still be missing).
    [[nodiscard]] bool hasClass() const { return static_cast<bool>(m_class); }
    [[nodiscard]] JNIEnv* env() const { return m_env; }

    // Arguments. An argument that cannot be made marks the call failed: it is then not made at all.
    [[nodiscard]] jvalue string(const char* utf8); ///< null → empty string
    [[nodiscard]] jvalue stringList(const std::vector<std::string>& texts); ///< a java.util.ArrayList
    [[nodiscard]] jvalue bytes(const unsigned char* data, long length);     ///< a byte[] copy
    [[nodiscard]] static jvalue boolean(bool value);
    [[nodiscard]] static jvalue integer(jint value);
    [[nodiscard]] static jvalue longInteger(jlong value);
    [[nodiscard]] static jvalue real(float value);

    /// Each returns no value when the call could not be made or the Java method threw.
    bool callVoid(std::initializer_list<jvalue> args = {});
    [[nodiscard]] std::optional<int> callInt(std::initializer_list<jvalue> args = {});
    [[nodiscard]] std::optional<bool> callBool(std::initializer_list<jvalue> args = {});
    [[nodiscard]] std::optional<float> callFloat(std::initializer_list<jvalue> args = {});
    /// Also no value when the method returned a null string.
    [[nodiscard]] std::optional<std::string> callString(std::initializer_list<jvalue> args = {});

private:
    [[nodiscard]] bool canCall() const { return m_method != nullptr && !m_argumentFailed; }
    [[nodiscard]] bool finishCall();
    [[nodiscard]] jvalue keep(jobject object);

    JNIEnv* m_env = nullptr;
    JniLocalRef<jclass> m_class;
    jmethodID m_method = nullptr;
    const char* m_methodName = "";
    bool m_argumentFailed = false;
    std::vector<JniLocalRef<jobject>> m_arguments;
};
