#pragma once

#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

/// Static helpers around the Java VM: the VM itself, an environment for the calling thread (attaching
/// it when needed and detaching it again when the thread ends), class lookup through the application's
/// class loader, string conversion, exception clearing, and one call helper per Java signature.
/// Every helper may be used from any thread and leaves no Java exception pending. Texts are UTF-8;
/// a null text is passed to Java as an empty string.
class JniHelpers {
public:
    // --- Set-up: once, from JNI_OnLoad (or a test that created the VM itself).
    static void setJavaVM(JavaVM* vm);
    [[nodiscard]] static JavaVM* getJavaVM();
    /// Remembers the class loader of `anchorClassName` (found with the calling thread's loader), so that
    /// threads attached from native code, which see only system classes, still find the app's classes.
    [[nodiscard]] static bool cacheClassLoader(JNIEnv* env, const char* anchorClassName);
    /// Remembers `loader` (a java.lang.ClassLoader) for class lookups; null forgets the cached one, so
    /// lookups use the calling thread's own loader again.
    [[nodiscard]] static bool setClassLoader(JNIEnv* env, jobject loader);

    /// The calling thread's environment at JNI 1.4; attaches the thread when needed (it is detached
    /// again when it ends). Null when there is no VM or attaching fails.
    [[nodiscard]] static JNIEnv* getEnv();

    /// A new local reference to the class ("com/example/Name" form), or null (no exception left pending).
    [[nodiscard]] static jclass findClass(JNIEnv* env, const char* className);
    /// Clears a pending exception and logs it with `context`; true when there was one.
    static bool checkAndClearException(JNIEnv* env, const char* context);

    // --- Strings. Java's own UTF-8 flavour differs for characters outside the basic plane and for NUL,
    // so conversion always goes through UTF-16. Malformed input becomes U+FFFD.
    [[nodiscard]] static std::u16string utf8ToUtf16(std::string_view utf8);
    [[nodiscard]] static std::string utf16ToUtf8(std::u16string_view utf16);
    /// A new local Java string, or null when it could not be made (no exception left pending).
    [[nodiscard]] static jstring newJavaString(JNIEnv* env, const char* utf8);
    /// The string's text; empty for a null string or one that cannot be read.
    [[nodiscard]] static std::string stringFromJava(JNIEnv* env, jstring text);

    // --- Calls of static Java methods: (method name, class name, arguments in order).

    static int jniCommonIntCall(const char* method, const char* className);                           ///< ()I, 0 on failure
    static int jniCommonIntCall(const char* method, const char* className, const char* text);         ///< (S)I
    static int jniCommonIntCall(const char* method, const char* className, const char* text, bool b); ///< (SZ)I
    static int jniCommonIntCall(const char* method, const char* className, const char* text, int i);  ///< (SI)I

    static void jniCommonVoidCall(const char* method, const char* className);                        ///< ()V
    static void jniCommonVoidCall(const char* method, const char* className, const char* text);      ///< (S)V
    /// (Ljava/lang/Object;)V with a java.util.ArrayList of the texts in order.
    static void jniCommonVoidCall(const char* method, const char* className, const std::vector<std::string>& texts);
    static void jniCommonVoidCall(const char* method, const char* className, const char* text, bool b);  ///< (SZ)V
    static void jniCommonVoidCall(const char* method, const char* className, const char* text, long l);  ///< (SJ)V
    static void jniCommonVoidCall(const char* method, const char* className, const char* text, int i);   ///< (SI)V
    static void jniCommonVoidCall(const char* method, const char* className, const char* text,
                                  const char* text2);                                                  ///< (SS)V
    static void jniCommonVoidCall(const char* method, const char* className, unsigned int u);         ///< (I)V
    static void jniCommonVoidCall(const char* method, const char* className, float f);                ///< (F)V

    static float jniCommonFloatCall(const char* method, const char* className); ///< ()F, 0 on failure

    static bool jniCommonBoolCall(const char* method, const char* className);                          ///< ()Z
    static bool jniCommonBoolCall(const char* method, const char* className, bool b);                  ///< (Z)Z
    static bool jniCommonBoolCall(const char* method, const char* className, unsigned int u);          ///< (I)Z
    static bool jniCommonBoolCall(const char* method, const char* className, unsigned int u, bool b);  ///< (IZ)Z
    static bool jniCommonBoolCall(const char* method, const char* className, const char* text);        ///< (S)Z
    static bool jniCommonBoolCall(const char* method, const char* className, const char* text, bool b); ///< (SZ)Z

    static std::string jniCommonStringCall(const char* method, const char* className); ///< ()S, "" on failure
    static std::string jniCommonStringCall(const char* method, const char* className, const char* text,
                                           const char* text2); ///< (SS)S
};
