#pragma once

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

/// Reference-counted base of every engine object. Main thread only.
/// Usage: `auto* n = Node::create();` (autoreleased) `parent->addChild(n);` (retained by the parent).
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one reference. Inline: actions and dispatch retain around every call.
    void retain() {
        assert(m_referenceCount > 0);
        ++m_referenceCount;
    }
    /// Drops one reference; deletes at zero.
    void release() {
        assert(m_referenceCount > 0);
        if (--m_referenceCount == 0) delete this;
    }
    Ref* autorelease();                   ///< hands one reference to the pool drained at the end of the frame
    unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    unsigned m_referenceCount = 1;
};

/// Member functions of engine objects, called by the scheduler and by call-function actions.
/// A member function of a derived class is turned into one with `static_cast`; the engine's
/// templates (Node::schedule, CallFunc::create) do that for you.
using SEL_SCHEDULE = void (Ref::*)(float dt);
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Ref* sender);

/// Holds the references handed over by `autorelease` until the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object);
    void drain();                         ///< releases every object added so far (objects added meanwhile too)
    [[nodiscard]] bool contains(const Ref* object) const;
    [[nodiscard]] std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

/// The last step of a `create` function: an object whose init failed is deleted (null is
/// returned), one that succeeded is handed to the autorelease pool.
template <class T>
T* finishCreate(T* object, bool initialised) {
    if (!initialised) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

/// Owning pointer to a Ref: retains on acquire, releases on reset.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_ptr(object) { if (m_ptr) m_ptr->retain(); } // NOLINT: implicit by design
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) { reset(other.m_ptr); return *this; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) { reset(object); return *this; }

    /// Retains the new object before releasing the old one, so resetting to the same object is safe.
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = std::exchange(m_ptr, object);
        if (old) old->release();
    }
    [[nodiscard]] T* get() const { return m_ptr; }
    T* operator->() const { assert(m_ptr); return m_ptr; }
    T& operator*() const { assert(m_ptr); return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator T*() const { return m_ptr; } // NOLINT: reads like the raw pointer it holds

private:
    T* m_ptr = nullptr;
};

} // namespace engine
