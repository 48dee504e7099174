#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// A weak handle to a component of type T that may be declared where T is still incomplete (the motor
/// and the actor, a gun and its holder, know each other): it keeps an `engine::Handle` to the component
/// and converts to T only where it is read or set, where T must be complete. It reads null once the
/// component is destroyed, and a copy made inside a template instantiation points at the copy, as any
/// engine handle does.
template <typename T>
class ComponentHandle {
public:
    ComponentHandle() = default;
    ComponentHandle(T* component) : handle_(component) {}  // NOLINT: implicit, like a pointer

    ComponentHandle& operator=(T* component) {
        handle_ = component;
        return *this;
    }

    /// The component, or null when none was set or it is destroyed.
    T* Get() const { return static_cast<T*>(handle_.Get()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return handle_.Get() != nullptr; }
    void Reset() { handle_ = engine::Handle<engine::Component>(); }

    friend bool operator==(const ComponentHandle& a, const ComponentHandle& b) {
        return a.handle_.Get() == b.handle_.Get();
    }

private:
    engine::Handle<engine::Component> handle_;
};

}  // namespace game
