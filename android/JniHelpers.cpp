/*
 * Carries calls and text between C++ and static Java methods, on whichever thread asks. JNI_OnLoad
 * stores the VM first and then the application's class loader; getEnv reads that VM and attaches
 * the calling thread if needed, and findClass looks classes up through the stored loader. Text
 * crosses as UTF-16, converted by hand from and to standard UTF-8. The jniCommon functions at the
 * end pair a C++ argument list with a JNI signature and pass the work to JniStaticCall, turning a
 * call without a result into 0, false or an empty string. Failed lookups and Java exceptions are
 * logged and cleared here.
 */
#include "JniHelpers.h"

#include "JniLocalRef.h"
#include "JniStaticCall.h"
#include "JavaClassNames.h"

// engine: warnings for failed lookups and cleared exceptions
#include "Log.h"

#include <mutex>
#include <type_traits>

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_4;
constexpr char32_t kReplacement = 0xFFFD;

/// The VM and the application's class loader, set once at load time and read from any thread.
struct JavaState {
    // Guards the three fields below. It is not recursive, so the functions here copy what they
    // need under the lock and release it before making JNI calls, which may come back into this
    // code.
    std::mutex mutex;
    JavaVM* vm = nullptr;
    jobject classLoader = nullptr; // global reference
    // Belongs together with classLoader: both are replaced under one lock, so a reader sees either
    // a loader with its method or two nulls.
    jmethodID loadClass = nullptr;
};

JavaState& javaState() {
    static JavaState state;
    return state;
}

/// Detaches a thread that getEnv attached, when the thread ends: the VM aborts the process if a
/// native thread that it knows about exits while still attached.
struct AttachedThread {
    // Stays null on a thread that was already attached when getEnv saw it, such as one started by
    // Java; the destructor then leaves that attachment alone.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local AttachedThread t_attachedThread;

// Desktop JDKs declare the out-parameter as void**, Android's headers as JNIEnv**.
template <class Vm>
jint attachCurrentThread(Vm* vm, JNIEnv** env) {
    // The test must sit in a template: the branch not taken is discarded instead of compiled, and
    // a JNIEnv** does not convert to the void** that the desktop header wants.
    if constexpr (std::is_invocable_v<decltype(&Vm::AttachCurrentThread), Vm*, JNIEnv**, void*>) {
        return vm->AttachCurrentThread(env, nullptr);
    } else {
        return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
    }
}

// Writes the shortest UTF-8 form, one to four bytes. U+20AC takes the three-byte branch and gives
// E2 82 AC. Values are not checked here: callers must pass no surrogate and nothing above
// 0x10FFFF.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

/// Decodes one code point at `i` and advances past it; malformed input yields U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    // The caller guarantees that i is below s.size(). Each path from here moves i forward by at
    // least one, which is what lets the loop in utf8ToUtf16 end.
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this sequence length. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80, so it is refused.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte (80 to BF) or a byte from F8 up cannot begin a sequence.
        ++i;
        return kReplacement;
    }
    // The sequence would run past the end. Skipping just the lead means its remaining bytes are
    // judged by themselves: a final E2 82 yields two replacement characters.
    if (i + length > s.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            // Step over the lead alone, since the byte that broke the sequence may be a valid
            // character: E2 41 42 becomes U+FFFD, then "A" and "B".
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Besides overlong forms, this refuses values beyond Unicode's range and encoded surrogates,
    // which would otherwise reach the UTF-16 output as unpaired halves.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

} // namespace

// --- Set-up -------------------------------------------------------------------------------------

void JniHelpers::setJavaVM(JavaVM* vm) {
    std::lock_guard lock(javaState().mutex);
    javaState().vm = vm;
}

JavaVM* JniHelpers::getJavaVM() {
    std::lock_guard lock(javaState().mutex);
    return javaState().vm;
}

bool JniHelpers::cacheClassLoader(JNIEnv* env, const char* anchorClassName) {
    if (!env || !anchorClassName) {
        return false;
    }
    JniLocalRef<jclass> anchor(env, env->FindClass(anchorClassName));
    if (checkAndClearException(env, anchorClassName) || !anchor) {
        engine::logWarning(std::string("JNI: class ") + anchorClassName + " not found; no class loader cached");
        return false;
    }
    // The class of a jclass object is java.lang.Class, and that is where getClassLoader is
    // declared; the call further down is then made on the anchor itself.
    JniLocalRef<jclass> classClass(env, env->GetObjectClass(anchor.get()));
    jmethodID getClassLoader = env->GetMethodID(classClass.get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (checkAndClearException(env, "Class.getClassLoader") || !getClassLoader) {
        return false;
    }
    JniLocalRef<jobject> loader(env, env->CallObjectMethod(anchor.get(), getClassLoader));
    if (checkAndClearException(env, "Class.getClassLoader") || !loader) {
        return false; // a class of the boot loader: plain lookups already see it
    }
    return setClassLoader(env, loader.get());
}

// Replaces the cached loader; a null loader empties the cache and sends findClass back to plain
// FindClass. When preparing the new loader fails, the function returns before the swap and the
// earlier one stays in use.
bool JniHelpers::setClassLoader(JNIEnv* env, jobject loader) {
    if (!env) {
        return false;
    }
    jobject global = nullptr;
    jmethodID loadClass = nullptr;
    if (loader) {
        JniLocalRef<jclass> loaderClass(env, env->FindClass("java/lang/ClassLoader"));
        // The method is looked up on the base class ClassLoader. CallObjectMethod dispatches
        // virtually, so the ID also reaches an override in the actual loader's class.
        loadClass = loaderClass ? env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                                : nullptr;
        if (checkAndClearException(env, "ClassLoader.loadClass") || !loadClass) {
            return false;
        }
        // The reference passed in may be a local one, valid on this thread and until the native
        // call returns; a global reference can be kept and used from other threads.
        global = env->NewGlobalRef(loader);
        if (!global) {
            checkAndClearException(env, "NewGlobalRef");
            return false;
        }
    }
    jobject previous = nullptr;
    {
        std::lock_guard lock(javaState().mutex);
        previous = javaState().classLoader;
        javaState().classLoader = global;
        javaState().loadClass = loadClass;
    }
    // Released after the swap and outside the lock, so the shared state no longer names the old
    // reference when it is deleted.
    if (previous) {
        env->DeleteGlobalRef(previous);
    }
    return true;
}

// Returns the environment of the calling thread, or null without a VM or when attaching fails. A
// JNIEnv belongs to one thread, so the result must not be stored for use on another.
JNIEnv* JniHelpers::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (status == JNI_OK) {
        return env;
    }
    if (status != JNI_EDETACHED) {
        engine::logWarning("JNI: no environment for this thread (JNI version refused)");
        return nullptr;
    }
    if (attachCurrentThread(vm, &env) != JNI_OK || !env) {
        engine::logWarning("JNI: attaching the thread to the Java VM failed");
        return nullptr;
    }
    // Reached after a successful attach made here, and it arms the detach at thread end. Later
    // calls on this thread find it attached and return earlier.
    t_attachedThread.vm = vm;
    return env;
}

// Returns a local reference that the caller must delete, or null after clearing any exception. On
// a native thread with no Java caller, local references last until it detaches, so leaked ones
// pile up.
jclass JniHelpers::findClass(JNIEnv* env, const char* className) {
    if (!env || !className || !*className) {
        return nullptr;
    }
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard lock(javaState().mutex);
        loader = javaState().classLoader;
        loadClass = javaState().loadClass;
    }
    jclass found = nullptr;
    // FindClass on a natively attached thread searches the system loader, which does not know the
    // application's classes; the cached loader finds them from any thread.
    if (loader) {
        // loadClass expects the dotted binary name while callers use the JNI slash form:
        // java/lang/String is turned into java.lang.String.
        std::string dotted(className);
        for (char& c : dotted) {
            if (c == '/') {
                c = '.';
            }
        }
        JniLocalRef<jstring> name(env, newJavaString(env, dotted.c_str()));
        if (!name) {
            return nullptr;
        }
        found = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name.get()));
    } else {
        found = env->FindClass(className);
    }
    if (checkAndClearException(env, className) || !found) {
        engine::logWarning(std::string("JNI: class ") + className + " not found");
        if (found) {
            env->DeleteLocalRef(found);
        }
        return nullptr;
    }
    return found;
}

// Returns true if an exception was pending, and clears it. Run it after a JNI call that may throw,
// before the next one: most JNI functions must not be called while an exception is pending.
bool JniHelpers::checkAndClearException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) {
        return false;
    }
    // The throwable is fetched before the clear, which would drop it, and the clear comes before
    // the lookups below, which are not allowed with an exception pending.
    JniLocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    std::string description = "?";
    // Describe it through Object.toString; a failure here is cleared and leaves the "?".
    JniLocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    jmethodID toString = objectClass ? env->GetMethodID(objectClass.get(), "toString", "()Ljava/lang/String;") : nullptr;
    if (toString && thrown) {
        JniLocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
        // The order matters: stringFromJava makes further JNI calls and runs this function again,
        // so it is entered only when toString threw nothing. That also keeps the recursion from
        // starting over.
        if (!env->ExceptionCheck() && text) {
            description = stringFromJava(env, text.get());
        }
    }
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
    engine::logWarning(std::string("JNI: exception cleared after ") + (context ? context : "call") + ": " +
                       description);
    return true;
}

// --- Strings ------------------------------------------------------------------------------------

std::u16string JniHelpers::utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a byte gives at most one unit, since a four-byte sequence becomes two
    // units and a malformed byte one.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i);
        // Code points above the 16-bit range are split into a surrogate pair. For U+1F600, v is
        // 0xF600: the top ten bits give D83D and the low ten DE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string JniHelpers::utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i consumes the low half, which would otherwise be read as a lone surrogate.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement); // a lone surrogate
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Null text becomes an empty Java string. NewString is used because NewStringUTF expects modified
// UTF-8, in which characters above U+FFFF are not the usual four bytes. The result is a local
// reference owned by the caller.
jstring JniHelpers::newJavaString(JNIEnv* env, const char* utf8) {
    if (!env) {
        return nullptr;
    }
    const std::u16string units = utf8ToUtf16(utf8 ? std::string_view(utf8) : std::string_view());
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (checkAndClearException(env, "NewString")) {
        if (text) {
            env->DeleteLocalRef(text);
        }
        return nullptr;
    }
    return text;
}

std::string JniHelpers::stringFromJava(JNIEnv* env, jstring text) {
    if (!env || !text) {
        return {};
    }
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length > 0 ? length : 0), u'\0');
    if (length > 0) {
        // The region call copies into our buffer, so there is nothing to release afterwards,
        // unlike GetStringChars.
        env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    }
    if (checkAndClearException(env, "GetStringRegion")) {
        return {};
    }
    return utf16ToUtf8(units);
}

// --- Calls --------------------------------------------------------------------------------------

int JniHelpers::jniCommonIntCall(const char* method, const char* className) {
    // The signature has to match the Java declaration exactly, return type included, or the static
    // method is not found. A result of 0 may be Java's own answer or a failed call; the caller
    // cannot tell them apart.
    JniStaticCall call(className, method, "()I");
    return call.callInt().value_or(0);
}

int JniHelpers::jniCommonIntCall(const char* method, const char* className, const char* text) {
    JniStaticCall call(className, method, "(Ljava/lang/String;)I");
    // Validity is tested first, so the text argument is not built for a method that could not be
    // resolved. The other calls with text follow the same order.
    return call.isValid() ? call.callInt({call.string(text)}).value_or(0) : 0;
}

int JniHelpers::jniCommonIntCall(const char* method, const char* className, const char* text, bool b) {
    JniStaticCall call(className, method, "(Ljava/lang/String;Z)I");
    return call.isValid() ? call.callInt({call.string(text), JniStaticCall::boolean(b)}).value_or(0) : 0;
}

int JniHelpers::jniCommonIntCall(const char* method, const char* className, const char* text, int i) {
    JniStaticCall call(className, method, "(Ljava/lang/String;I)I");
    return call.isValid() ? call.callInt({call.string(text), JniStaticCall::integer(i)}).value_or(0) : 0;
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className) {
    JniStaticCall call(className, method, "()V");
    call.callVoid();
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, const char* text) {
    JniStaticCall call(className, method, "(Ljava/lang/String;)V");
    if (call.isValid()) {
        call.callVoid({call.string(text)});
    }
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, const std::vector<std::string>& texts) {
    // The list travels as a plain Object, so the Java method must declare its parameter as Object;
    // one declared as List or String[] would not match.
    JniStaticCall call(className, method, "(Ljava/lang/Object;)V");
    if (call.isValid()) {
        call.callVoid({call.stringList(texts)});
    }
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, const char* text, bool b) {
    JniStaticCall call(className, method, "(Ljava/lang/String;Z)V");
    if (call.isValid()) {
        call.callVoid({call.string(text), JniStaticCall::boolean(b)});
    }
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, const char* text, long l) {
    // The C++ type of the last argument selects the Java method: a long looks for J, an int for I,
    // a bool for Z. Changing a caller's variable type therefore changes which Java overload is
    // sought.
    JniStaticCall call(className, method, "(Ljava/lang/String;J)V");
    if (call.isValid()) {
        call.callVoid({call.string(text), JniStaticCall::longInteger(l)});
    }
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, const char* text, int i) {
    JniStaticCall call(className, method, "(Ljava/lang/String;I)V");
    if (call.isValid()) {
        call.callVoid({call.string(text), JniStaticCall::integer(i)});
    }
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, const char* text, const char* text2) {
    JniStaticCall call(className, method, "(Ljava/lang/String;Ljava/lang/String;)V");
    if (call.isValid()) {
        call.callVoid({call.string(text), call.string(text2)});
    }
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, unsigned int u) {
    JniStaticCall call(className, method, "(I)V");
    // Java has no unsigned int, so the bits are passed on as signed: 4294967295 arrives as -1.
    call.callVoid({JniStaticCall::integer(static_cast<jint>(u))});
}

void JniHelpers::jniCommonVoidCall(const char* method, const char* className, float f) {
    JniStaticCall call(className, method, "(F)V");
    call.callVoid({JniStaticCall::real(f)});
}

float JniHelpers::jniCommonFloatCall(const char* method, const char* className) {
    JniStaticCall call(className, method, "()F");
    return call.callFloat().value_or(0.0f);
}

bool JniHelpers::jniCommonBoolCall(const char* method, const char* className) {
    JniStaticCall call(className, method, "()Z");
    return call.callBool().value_or(false);
}

bool JniHelpers::jniCommonBoolCall(const char* method, const char* className, bool b) {
    JniStaticCall call(className, method, "(Z)Z");
    return call.callBool({JniStaticCall::boolean(b)}).value_or(false);
}

bool JniHelpers::jniCommonBoolCall(const char* method, const char* className, unsigned int u) {
    JniStaticCall call(className, method, "(I)Z");
    return call.callBool({JniStaticCall::integer(static_cast<jint>(u))}).value_or(false);
}

bool JniHelpers::jniCommonBoolCall(const char* method, const char* className, unsigned int u, bool b) {
    JniStaticCall call(className, method, "(IZ)Z");
    return call.callBool({JniStaticCall::integer(static_cast<jint>(u)), JniStaticCall::boolean(b)}).value_or(false);
}

bool JniHelpers::jniCommonBoolCall(const char* method, const char* className, const char* text) {
    JniStaticCall call(className, method, "(Ljava/lang/String;)Z");
    // False covers a missing method and a failed call as well as Java's own false.
    return call.isValid() && call.callBool({call.string(text)}).value_or(false);
}

bool JniHelpers::jniCommonBoolCall(const char* method, const char* className, const char* text, bool b) {
    JniStaticCall call(className, method, "(Ljava/lang/String;Z)Z");
    return call.isValid() && call.callBool({call.string(text), JniStaticCall::boolean(b)}).value_or(false);
}

std::string JniHelpers::jniCommonStringCall(const char* method, const char* className) {
    JniStaticCall call(className, method, "()Ljava/lang/String;");
    return call.callString().value_or(std::string());
}

std::string JniHelpers::jniCommonStringCall(const char* method, const char* className, const char* text,
                                            const char* text2) {
    JniStaticCall call(className, method, "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (!call.isValid()) {
        return {};
    }
    return call.callString({call.string(text), call.string(text2)}).value_or(std::string());
}

// --- Library entry ------------------------------------------------------------------------------

/// Called by the VM when the application loads the library: keep the VM, and the class loader of the
/// application's classes while we run on a thread that can see them.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    // Must come first, because getEnv reads the stored VM and returns null without it.
    JniHelpers::setJavaVM(vm);
    JNIEnv* env = JniHelpers::getEnv();
    if (!env || !JniHelpers::cacheClassLoader(env, CLASS_NAME)) {
        engine::logWarning("JNI: application class loader not cached; lookups use the thread's own loader");
    }
    // Returned even when caching failed, so the library still loads; an unsupported version here
    // would make the VM refuse it.
    return kJniVersion;
}
