#pragma once

#include <memory>

#include "engine/scene/Object.h"

namespace engine {

/// Type-independent part of a handle: the liveness record and the clone fix-up hook.
class HandleBase {
public:
    /// True while a clone is being built on this thread (handles copied then are redirected afterwards).
    static bool CloneInProgress();

protected:
    using FixFunction = void (*)(HandleBase& handle, Object* copy);
    /// Records a handle copied during a clone so that it can be pointed at the copy of its target
    /// (replacing an earlier record of the same handle).
    static void RecordForClone(HandleBase& handle, Object* target, FixFunction fix);
    /// Drops the clone record of a handle that is destroyed or reassigned while a clone is built.
    static void ForgetForClone(HandleBase& handle);
};

/// A weak reference to a node or component: reads as null once the object is destroyed.
/// Copying a handle inside a deep copy (Instantiate) redirects it to the copy of its target when the
/// target belongs to the copied tree.
template <typename T>
class Handle : public HandleBase {
public:
    /// An empty handle.
    Handle() = default;
    /// A handle to the object (null allowed).
    Handle(T* object) { Reset(object); }  // NOLINT: implicit on purpose, like a pointer
    /// Copies the reference (redirected during a deep copy).
    Handle(const Handle& other) : life_(other.life_), object_(other.object_) { NoteClone(); }
    /// A handle destroyed while a clone is built must not be redirected afterwards.
    ~Handle() {
        if (CloneInProgress()) ForgetForClone(*this);
    }
    /// Copies the reference.
    Handle& operator=(const Handle& other) {
        life_ = other.life_;
        object_ = other.object_;
        NoteClone();
        return *this;
    }
    /// Points the handle at another object (null allowed).
    Handle& operator=(T* object) {
        Reset(object);
        return *this;
    }

    /// The object, or null once it was destroyed (or when the handle is empty).
    T* Get() const { return life_ && life_->object ? object_ : nullptr; }
    /// True while the object exists.
    explicit operator bool() const { return Get() != nullptr; }
    /// Member access; the object must exist.
    T* operator->() const { return Get(); }
    /// Dereference; the object must exist.
    T& operator*() const { return *Get(); }
    /// Points the handle at an object (null empties it).
    void Reset(T* object = nullptr) {
        if (CloneInProgress()) ForgetForClone(*this);
        object_ = object;
        life_ = object ? static_cast<const Object*>(object)->Life() : nullptr;
    }
    /// Two handles are equal when they refer to the same live object (or both read null).
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    /// Compares with a raw pointer.
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    void NoteClone() {
        if (!CloneInProgress()) return;
        if (object_) {
            RecordForClone(*this, object_, &Fix);
        } else {
            ForgetForClone(*this);
        }
    }
    static void Fix(HandleBase& base, Object* copy) {
        auto& self = static_cast<Handle&>(base);
        self.Reset(static_cast<T*>(copy));
    }

    std::shared_ptr<ObjectLife> life_;
    T* object_ = nullptr;
};

}  // namespace engine
