/*
 * Makes one call of a static Java method from start to finish: the constructor finds the
 * environment, class and method, the argument makers turn C++ values into jvalue entries, and one
 * of the call methods runs Java and clears what it threw. Braced arguments are built before the
 * call method's body runs, so a failed argument is already recorded when canCall() is asked. Each
 * stage leaves a mark in the object instead of reporting an error, and the last stage turns it
 * into "no result". An object belongs to the thread that constructed it, because a JNIEnv is valid
 * on its own thread only.
 */
#include "JniStaticCall.h"

#include "JniHelpers.h"

// engine: warnings for missing methods
#include "Log.h"

// The method name is kept as a pointer, not copied, so the caller's text must outlive this object.
// Each early return leaves m_method null, which is what makes isValid() and canCall() false.
JniStaticCall::JniStaticCall(const char* className, const char* methodName, const char* signature)
    : m_methodName(methodName ? methodName : "") {
    m_env = JniHelpers::getEnv();
    if (!m_env || !className || !methodName || !signature) {
        return;
    }
    m_class = JniLocalRef<jclass>(m_env, JniHelpers::findClass(m_env, className));
    if (!m_class) {
        return;
    }
    jmethodID method = m_env->GetStaticMethodID(m_class.get(), methodName, signature);
    // The exception check stands first so that it runs even when the method is null: a failed
    // lookup leaves a NoSuchMethodError pending, and further JNI calls with it pending are not
    // allowed.
    if (JniHelpers::checkAndClearException(m_env, methodName) || !method) {
        engine::logWarning(std::string("JNI: static method ") + className + "." + methodName + signature +
                           " not found");
        return;
    }
    m_method = method;
}

// Takes ownership of a new local reference until the call object goes, while the returned jvalue
// only borrows it. Growing the vector moves the owners but leaves the reference itself unchanged,
// so values handed out earlier stay valid.
jvalue JniStaticCall::keep(jobject object) {
    jvalue value{};
    if (!object) {
        m_argumentFailed = true;
        return value;
    }
    m_arguments.emplace_back(m_env, object);
    value.l = object;
    return value;
}

jvalue JniStaticCall::string(const char* utf8) {
    if (!m_env) {
        m_argumentFailed = true;
        return jvalue{};
    }
    return keep(JniHelpers::newJavaString(m_env, utf8));
}

jvalue JniStaticCall::stringList(const std::vector<std::string>& texts) {
    if (!m_env) {
        m_argumentFailed = true;
        return jvalue{};
    }
    // The class reference is needed only for the lookups and the construction, so it is dropped on
    // return rather than kept with the arguments.
    JniLocalRef<jclass> listClass(m_env, JniHelpers::findClass(m_env, "java/util/ArrayList"));
    jmethodID construct = listClass ? m_env->GetMethodID(listClass.get(), "<init>", "()V") : nullptr;
    jmethodID add = listClass ? m_env->GetMethodID(listClass.get(), "add", "(Ljava/lang/Object;)Z") : nullptr;
    if (JniHelpers::checkAndClearException(m_env, "ArrayList") || !construct || !add) {
        m_argumentFailed = true;
        return jvalue{};
    }
    JniLocalRef<jobject> list(m_env, m_env->NewObject(listClass.get(), construct));
    if (JniHelpers::checkAndClearException(m_env, "ArrayList.<init>") || !list) {
        m_argumentFailed = true;
        return jvalue{};
    }
    for (const std::string& text : texts) {
        // Each item's reference is dropped at the end of its round, as the list holds the string
        // by then. A list of 1000 texts therefore needs one item reference at a time, not 1000.
        JniLocalRef<jstring> item(m_env, JniHelpers::newJavaString(m_env, text.c_str()));
        if (!item) {
            m_argumentFailed = true;
            return jvalue{};
        }
        m_env->CallBooleanMethod(list.get(), add, item.get());
        if (JniHelpers::checkAndClearException(m_env, "ArrayList.add")) {
            m_argumentFailed = true;
            return jvalue{};
        }
    }
    // Ownership passes from the local holder to m_arguments. With get() instead of release() the
    // reference would be deleted twice, the first time before the call.
    return keep(list.release());
}

jvalue JniStaticCall::bytes(const unsigned char* data, long length) {
    // Null data is accepted with length 0, which gives an empty array, but refused with length 5.
    // The upper bound is the largest jsize, so the cast below cannot change the value.
    if (!m_env || length < 0 || (!data && length > 0) || length > 0x7fffffffL) {
        m_argumentFailed = true;
        return jvalue{};
    }
    const auto size = static_cast<jsize>(length);
    jbyteArray array = m_env->NewByteArray(size);
    if (JniHelpers::checkAndClearException(m_env, "NewByteArray") || !array) {
        m_argumentFailed = true;
        return jvalue{};
    }
    if (size > 0) {
        m_env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(data));
        if (JniHelpers::checkAndClearException(m_env, "SetByteArrayRegion")) {
            // The array has no owner until keep() takes it, so this path must delete it by hand.
            m_env->DeleteLocalRef(array);
            m_argumentFailed = true;
            return jvalue{};
        }
    }
    return keep(array);
}

jvalue JniStaticCall::boolean(bool value) {
    jvalue v{};
    v.z = value ? JNI_TRUE : JNI_FALSE;
    return v;
}

jvalue JniStaticCall::integer(jint value) {
    jvalue v{};
    v.i = value;
    return v;
}

jvalue JniStaticCall::longInteger(jlong value) {
    jvalue v{};
    v.j = value;
    return v;
}

jvalue JniStaticCall::real(float value) {
    jvalue v{};
    v.f = value;
    return v;
}

// Must follow the Java call directly, before its result is used or another JNI call is made. The
// environment cannot be null here, since canCall() needs a method and a method is found only with
// an environment.
bool JniStaticCall::finishCall() {
    return !JniHelpers::checkAndClearException(m_env, m_methodName);
}

bool JniStaticCall::callVoid(std::initializer_list<jvalue> args) {
    if (!canCall()) {
        return false;
    }
    m_env->CallStaticVoidMethodA(m_class.get(), m_method, args.begin());
    return finishCall();
}

std::optional<int> JniStaticCall::callInt(std::initializer_list<jvalue> args) {
    if (!canCall()) {
        return std::nullopt;
    }
    const jint result = m_env->CallStaticIntMethodA(m_class.get(), m_method, args.begin());
    // After an exception the raw result means nothing, so it is dropped; a 0 that Java really
    // returned still arrives as a value.
    return finishCall() ? std::optional<int>(result) : std::nullopt;
}

std::optional<bool> JniStaticCall::callBool(std::initializer_list<jvalue> args) {
    if (!canCall()) {
        return std::nullopt;
    }
    const jboolean result = m_env->CallStaticBooleanMethodA(m_class.get(), m_method, args.begin());
    return finishCall() ? std::optional<bool>(result == JNI_TRUE) : std::nullopt;
}

std::optional<float> JniStaticCall::callFloat(std::initializer_list<jvalue> args) {
    if (!canCall()) {
        return std::nullopt;
    }
    const jfloat result = m_env->CallStaticFloatMethodA(m_class.get(), m_method, args.begin());
    return finishCall() ? std::optional<float>(result) : std::nullopt;
}

std::optional<std::string> JniStaticCall::callString(std::initializer_list<jvalue> args) {
    if (!canCall()) {
        return std::nullopt;
    }
    JniLocalRef<jstring> result(m_env,
                                static_cast<jstring>(m_env->CallStaticObjectMethodA(m_class.get(), m_method, args.begin())));
    if (!finishCall() || !result) {
        return std::nullopt;
    }
    // The text is copied into a std::string before the holder deletes the Java reference.
    return JniHelpers::stringFromJava(m_env, result.get());
}
