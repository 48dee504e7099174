#pragma once

#include <type_traits>

#include "engine/core/Assert.h"
#include "engine/scene/Object.h"

namespace engine {

namespace detail {

struct CloneState;
/// The deep copy running on this thread, if any (handles copied then are redirected afterwards).
constinit inline thread_local CloneState* activeClone = nullptr;

}  // namespace detail

/// Type-independent part of a handle: the weak id and the clone fix-up records.
class HandleBase {
public:
    /// True while a clone is being built on this thread (handles copied then are redirected afterwards).
    static bool CloneInProgress() { return detail::activeClone != nullptr; }
    /// The weak id of the referenced object (the empty id for an empty handle).
    ObjectId Id() const { return id_; }

protected:
    HandleBase() = default;
    explicit HandleBase(ObjectId id) : id_(id) {}
    /// Records a handle copied during a clone so that it can be pointed at the copy of its target
    /// (replacing an earlier record of the same handle).
    static void RecordForClone(HandleBase& handle, Object* target);
    /// Drops the clone record of a handle that is destroyed or reassigned while a clone is built.
    static void ForgetForClone(HandleBase& handle);
    /// Takes another handle's id; during a clone the handle is recorded for redirection.
    void Assign(ObjectId id) {
        id_ = id;
        if (CloneInProgress()) [[unlikely]]
            NoteClone();
    }

    ObjectId id_;

private:
    friend class Object;
    void NoteClone();
};

/// A weak reference to a node or component: reads as null once the object is destroyed. It is an index
/// and a generation into the object table: eight bytes, copied freely, checked by one table read.
/// Copying a handle inside a deep copy (Instantiate) redirects it to the copy of its target when the
/// target belongs to the copied tree.
template <typename T>
class Handle : public HandleBase {
    static_assert(std::is_base_of_v<Object, std::remove_const_t<T>>, "handles refer to nodes and components");

public:
    /// An empty handle.
    Handle() = default;
    /// A handle to the object (null allowed).
    Handle(T* object) { Reset(object); }  // NOLINT: implicit on purpose, like a pointer
    /// Copies the reference (redirected during a deep copy).
    Handle(const Handle& other) : HandleBase() { Assign(other.id_); }
    /// Takes the reference; the source is left empty.
    Handle(Handle&& other) noexcept : HandleBase() {
        Assign(other.id_);
        other.Clear();
    }
    /// A handle destroyed while a clone is built must not be redirected afterwards.
    ~Handle() {
        if (CloneInProgress()) [[unlikely]]
            ForgetForClone(*this);
    }
    /// Copies the reference.
    Handle& operator=(const Handle& other) {
        if (this != &other) Assign(other.id_);
        return *this;
    }
    /// Takes the reference; the source is left empty.
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Assign(other.id_);
            other.Clear();
        }
        return *this;
    }
    /// Points the handle at another object (null allowed).
    Handle& operator=(T* object) {
        Reset(object);
        return *this;
    }

    /// The object, or null once it was destroyed (or when the handle is empty).
    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    /// True while the object exists.
    explicit operator bool() const { return Get() != nullptr; }
    /// Member access; the object must exist (asserted in builds with checks).
    T* operator->() const {
        T* object = Get();
        ENGINE_ASSERT(object, "member access through a handle whose object was destroyed or never set");
        return object;
    }
    /// Dereference; the object must exist (asserted in builds with checks).
    T& operator*() const { return *operator->(); }
    /// Points the handle at an object (null empties it).
    void Reset(T* object = nullptr) {
        if (CloneInProgress()) [[unlikely]]
            ForgetForClone(*this);
        id_ = object ? static_cast<const Object*>(object)->Identity() : ObjectId{};
    }
    /// Two handles are equal when they refer to the same live object (or both read null).
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    /// Compares with a raw pointer.
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    void Clear() {
        if (CloneInProgress()) [[unlikely]]
            ForgetForClone(*this);
        id_ = {};
    }
};

}  // namespace engine
