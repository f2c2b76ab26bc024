#pragma once

#include <jni.h>

#include <utility>

/// Owns one JNI local reference and deletes it when it goes out of scope. Local references made on a
/// natively attached thread are freed only this way (no Java frame returns to drop them), so every
/// reference our code creates is held by one of these. Not copyable; movable.
/// Usage: `JniLocalRef<jstring> text(env, env->NewString(chars, length));`
template <class T>
class JniLocalRef {
public:
    JniLocalRef() = default;
    JniLocalRef(JNIEnv* env, T object) : m_env(env), m_object(object) {}
    JniLocalRef(const JniLocalRef&) = delete;
    JniLocalRef& operator=(const JniLocalRef&) = delete;
    JniLocalRef(JniLocalRef&& other) noexcept
        : m_env(other.m_env), m_object(std::exchange(other.m_object, nullptr)) {}
    JniLocalRef& operator=(JniLocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            m_env = other.m_env;
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~JniLocalRef() { reset(); }

    [[nodiscard]] T get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    /// Gives up ownership, e.g. to return the reference to Java.
    [[nodiscard]] T release() { return std::exchange(m_object, nullptr); }

    void reset() {
        if (m_object && m_env) {
            m_env->DeleteLocalRef(m_object);
        }
        m_object = nullptr;
    }

private:
    JNIEnv* m_env = nullptr;
    T m_object = nullptr;
};
