#pragma once

// The one Java VM of an android test program. Header-only because the test folder builds only its
// *_test.cpp files; the inline `shared()` makes one VM per process whatever the number of test files.

#include "JniHelpers.h"
#include "JniLocalRef.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <string>
#include <vector>

// The VM's own allocations live where LeakSanitizer cannot scan (code cache, Java heap), and its
// threads synchronise in ways ThreadSanitizer cannot see. Suppressed by the VM's allocator functions
// and library only, so leaks and races of our code are still reported. Weak: every test file of an
// executable includes this header, and the sanitizer runtimes look these hooks up by name.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
    return "leak:os::malloc\nleak:os::strdup\nleak:os::realloc\n";
}
extern "C" __attribute__((weak, used)) const char* __tsan_default_suppressions() {
    return "called_from_lib:libjvm.so\nrace:libjvm.so\n";
}

/// A real VM started through the invocation interface, with our stand-in Java classes loaded by their
/// own class loader (as an app's classes are, so that natively attached threads cannot see them
/// without the cached loader) and the bridge library loaded from one of them, which runs JNI_OnLoad.
/// Created on first use and never destroyed: a VM cannot be created twice in one process.
class JavaTestVm {
public:
    static JavaTestVm& shared() {
        static JavaTestVm* vm = new JavaTestVm;
        return *vm;
    }

    [[nodiscard]] JavaVM* vm() const { return m_vm; }
    [[nodiscard]] JNIEnv* env() const { return m_env; } ///< the main (test) thread's environment
    [[nodiscard]] jobject classLoader() const { return m_loader; } ///< the loader of our stand-in classes

    /// A global reference to one of our stand-in classes ("pkg/Name"), or a failed test.
    jclass standInClass(const char* className) {
        std::string dotted(className);
        for (char& c : dotted) {
            if (c == '/') c = '.';
        }
        JniLocalRef<jstring> name(m_env, JniHelpers::newJavaString(m_env, dotted.c_str()));
        JniLocalRef<jobject> found(m_env, m_env->CallObjectMethod(m_loader, m_loadClass, name.get()));
        expectNoException("loadClass");
        return found ? static_cast<jclass>(m_env->NewGlobalRef(found.get())) : nullptr;
    }

    // --- The call recorder of the stand-ins.
    void reset() {
        callRecorder("reset", "()V");
        JniLocalRef<jclass> store(m_env, JniHelpers::findClass(m_env, "com/lunetka/utils/NativeUtilsUserDefault"));
        jmethodID clear = m_env->GetStaticMethodID(store.get(), "clear", "()V");
        m_env->CallStaticVoidMethod(store.get(), clear);
        expectNoException("clear");
    }
    std::vector<std::string> takeCalls() {
        jmethodID method = recorderMethod("takeCalls", "()[Ljava/lang/String;");
        JniLocalRef<jobjectArray> calls(m_env, static_cast<jobjectArray>(m_env->CallStaticObjectMethod(m_recorder, method)));
        expectNoException("takeCalls");
        std::vector<std::string> out;
        const jsize count = calls ? m_env->GetArrayLength(calls.get()) : 0;
        for (jsize i = 0; i < count; ++i) {
            JniLocalRef<jstring> call(m_env, static_cast<jstring>(m_env->GetObjectArrayElement(calls.get(), i)));
            out.push_back(JniHelpers::stringFromJava(m_env, call.get()));
        }
        return out;
    }
    /// The method's next results; a null value makes a String method return null.
    void script(const char* method, const char* value) {
        JniLocalRef<jstring> name(m_env, JniHelpers::newJavaString(m_env, method));
        JniLocalRef<jstring> text(m_env, value ? JniHelpers::newJavaString(m_env, value) : nullptr);
        callRecorder("script", "(Ljava/lang/String;Ljava/lang/String;)V", name.get(), text.get());
    }
    /// A string result built inside Java from hexadecimal code points ("1F600 41").
    void scriptCodePoints(const char* method, const char* hexCodePoints) {
        JniLocalRef<jstring> name(m_env, JniHelpers::newJavaString(m_env, method));
        JniLocalRef<jstring> text(m_env, JniHelpers::newJavaString(m_env, hexCodePoints));
        callRecorder("scriptCodePoints", "(Ljava/lang/String;Ljava/lang/String;)V", name.get(), text.get());
    }
    void scriptThrow(const char* method) {
        JniLocalRef<jstring> name(m_env, JniHelpers::newJavaString(m_env, method));
        callRecorder("scriptThrow", "(Ljava/lang/String;)V", name.get());
    }
    /// Code points (hex) of the last string argument Java received, as Java itself counts them.
    std::string lastCodePoints() {
        jmethodID method = recorderMethod("lastCodePoints", "()Ljava/lang/String;");
        JniLocalRef<jstring> text(m_env, static_cast<jstring>(m_env->CallStaticObjectMethod(m_recorder, method)));
        expectNoException("lastCodePoints");
        return JniHelpers::stringFromJava(m_env, text.get());
    }

    void expectNoException(const char* where) {
        if (m_env->ExceptionCheck()) {
            m_env->ExceptionDescribe();
            ADD_FAILURE() << "Java exception in the test harness: " << where;
        }
    }

private:
    JavaTestVm() {
        JavaVMOption options[] = {
            {const_cast<char*>("-Djava.class.path=/nonexistent"), nullptr}, // our classes come through their own loader
            {const_cast<char*>("-Xcheck:jni"), nullptr},                    // misuse of JNI fails loudly
            {const_cast<char*>("-Xrs"), nullptr},                           // leave the process's signals alone
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&m_vm, reinterpret_cast<void**>(&m_env), &args) != JNI_OK) {
            std::fprintf(stderr, "cannot create the Java VM\n");
            std::abort();
        }
        makeClassLoader();
        loadBridgeLibrary();
        m_recorder = standInClass("pimbora/standin/Recorder");
        if (!m_recorder) {
            std::abort();
        }
    }

    void makeClassLoader() {
        JNIEnv* e = m_env;
        // Every step is checked: the VM runs with -Xcheck:jni, which flags unchecked calls.
        auto check = [e](const void* made) {
            if (e->ExceptionCheck() || !made) {
                e->ExceptionDescribe();
                std::abort();
            }
        };
        JniLocalRef<jclass> fileClass(e, e->FindClass("java/io/File"));
        check(fileClass.get());
        JniLocalRef<jstring> path(e, JniHelpers::newJavaString(e, PIMBORA_JAVA_STANDINS_DIR));
        JniLocalRef<jobject> file(e, e->NewObject(fileClass.get(), e->GetMethodID(fileClass.get(), "<init>", "(Ljava/lang/String;)V"), path.get()));
        check(file.get());
        JniLocalRef<jobject> uri(e, e->CallObjectMethod(file.get(), e->GetMethodID(fileClass.get(), "toURI", "()Ljava/net/URI;")));
        check(uri.get());
        JniLocalRef<jclass> uriClass(e, e->FindClass("java/net/URI"));
        check(uriClass.get());
        JniLocalRef<jobject> url(e, e->CallObjectMethod(uri.get(), e->GetMethodID(uriClass.get(), "toURL", "()Ljava/net/URL;")));
        check(url.get());
        JniLocalRef<jclass> urlClass(e, e->FindClass("java/net/URL"));
        check(urlClass.get());
        JniLocalRef<jobjectArray> urls(e, e->NewObjectArray(1, urlClass.get(), url.get()));
        check(urls.get());
        JniLocalRef<jclass> loaderClass(e, e->FindClass("java/net/URLClassLoader"));
        check(loaderClass.get());
        JniLocalRef<jobject> loader(e, e->NewObject(loaderClass.get(), e->GetMethodID(loaderClass.get(), "<init>", "([Ljava/net/URL;)V"), urls.get()));
        check(loader.get());
        m_loader = e->NewGlobalRef(loader.get());
        JniLocalRef<jclass> classLoader(e, e->FindClass("java/lang/ClassLoader"));
        check(classLoader.get());
        m_loadClass = e->GetMethodID(classLoader.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        check(m_loadClass);
    }

    void loadBridgeLibrary() {
        jclass boot = standInClass("pimbora/standin/Boot");
        JniLocalRef<jstring> path(m_env, JniHelpers::newJavaString(m_env, PIMBORA_ANDROID_BRIDGE_LIBRARY));
        m_env->CallStaticVoidMethod(boot, m_env->GetStaticMethodID(boot, "load", "(Ljava/lang/String;)V"), path.get());
        if (m_env->ExceptionCheck()) {
            m_env->ExceptionDescribe();
            std::abort();
        }
        m_env->DeleteGlobalRef(boot);
    }

    jmethodID recorderMethod(const char* name, const char* signature) {
        return m_env->GetStaticMethodID(m_recorder, name, signature);
    }

    template <class... Args>
    void callRecorder(const char* name, const char* signature, Args... args) {
        m_env->CallStaticVoidMethod(m_recorder, recorderMethod(name, signature), args...);
        expectNoException(name);
    }

    JavaVM* m_vm = nullptr;
    JNIEnv* m_env = nullptr;
    jobject m_loader = nullptr;
    jmethodID m_loadClass = nullptr;
    jclass m_recorder = nullptr;
};

/// Base of the JVM tests: a clean recorder and encrypted store, and no Java exception left behind.
class JavaTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaTestVm::shared().reset();
        JavaTestVm::shared().takeCalls();
    }
    void TearDown() override {
        EXPECT_FALSE(env()->ExceptionCheck()) << "a Java exception was left pending";
        env()->ExceptionClear();
    }
    static JNIEnv* env() { return JavaTestVm::shared().env(); }
    static JavaTestVm& java() { return JavaTestVm::shared(); }
};
