#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/scene/Collision.h"
#include "engine/scene/MessageArgument.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace engine {

class FrameLoop;

/// Which callbacks a component type overrides; the frame loop visits only these.
enum ComponentCallback : unsigned {
    kCallbackStart = 1u << 0,
    kCallbackUpdate = 1u << 1,
    kCallbackFixedUpdate = 1u << 2,
    kCallbackLateUpdate = 1u << 3,
    /// OnTriggerEnter, OnTriggerStay or OnTriggerExit (the physics world pairs triggers only with a
    /// listener).
    kCallbackTrigger = 1u << 4,
    /// OnCollisionEnter, OnCollisionStay or OnCollisionExit.
    kCallbackCollision = 1u << 5,
};

/// A behaviour attached to a node. Derive through ComponentOf<T> (which provides copying and tells the
/// frame loop which callbacks the type overrides).
///
/// Callback order, for a node that belongs to a scene:
/// - Added to an active node: Awake, then OnEnable (when enabled). Added to an inactive node: nothing until
///   the node first becomes active in the hierarchy, then Awake and OnEnable. In a scene still loading:
///   nothing until the scene is marked loaded.
/// - Start runs once, before the component's first FixedUpdate or Update, at the start of the next physics
///   or frame phase after it was enabled (a component added during Update starts in the next frame).
/// - Each frame: FixedUpdate (zero or more physics steps), Update, LateUpdate; only for enabled components
///   on active nodes, and only for types that override them.
/// - Deactivating a node (or an ancestor) or disabling the component: OnDisable. Reactivating/enabling:
///   OnEnable.
/// - Destruction (at the end of the frame): OnDisable (if it was enabled), then OnDestroy (if it was
///   awoken); for a node, the whole subtree gets OnDisable first, then OnDestroy, parents before children.
/// - Routines stop when the owner is destroyed or its node becomes inactive in the hierarchy; disabling the
///   component alone does not stop them.
/// Components of a detached node tree (a prototype outside every scene) receive no callbacks.
/// Exceptions thrown by callbacks are caught by the frame loop and logged as errors.
class Component : public Object {
public:
    ~Component() override;

    /// The node this component is attached to.
    Node* GetNode() const { return node_; }
    /// The name of the node.
    const std::string& Name() const;
    /// True when the component itself is enabled.
    bool Enabled() const { return enabled_; }
    /// Enables or disables the component (OnEnable/OnDisable follow when its node is active).
    void SetEnabled(bool enabled);
    /// True when enabled and the node is active in the hierarchy (and in a scene).
    bool IsActiveAndEnabled() const { return onEnabled_; }

    /// Finds a component of type T on the same node.
    template <typename T>
    T* GetComponent() const;

    /// Creation callback: once, when the component first becomes part of an active node in a scene.
    virtual void Awake() {}
    /// The component became enabled and active.
    virtual void OnEnable() {}
    /// The component became disabled or inactive (also before OnDestroy).
    virtual void OnDisable() {}
    /// First-frame callback: once, before the first FixedUpdate or Update.
    virtual void Start() {}
    /// Frame callback.
    virtual void Update() {}
    /// Physics-step callback.
    virtual void FixedUpdate() {}
    /// Late-frame callback, after Update and the frame routines.
    virtual void LateUpdate() {}
    /// Contact began (delivered by the physics module).
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    /// Contact continues.
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    /// Contact ended.
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    /// Another collider entered this trigger (or this trigger entered it).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// Another collider stays in the trigger.
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    /// Another collider left the trigger.
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    /// The application was paused (true) or resumed (false).
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    /// The application gained (true) or lost (false) focus.
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    /// The application is quitting.
    virtual void OnApplicationQuit() {}
    /// Destruction callback; last call the component receives.
    virtual void OnDestroy() {}

    /// A copy of this component with its configured state, not attached to any node.
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    /// The callbacks this component's type overrides (a ComponentCallback mask).
    virtual unsigned CallbackMask() const = 0;

    /// Starts a routine owned by this component: it runs at once up to its first wait. Refused (with a
    /// warning, returning an empty handle) when the node is not active in a scene.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops one routine of this component (ignored when it already ended). A handle of another
    /// component's routine is refused with a warning: that routine goes on.
    void StopRoutine(const RoutineHandle& handle);
    /// Stops every routine of this component (its delayed calls stay).
    void StopAllRoutines();

    /// Calls `call` once after delaySeconds of game time, under a name that cancels it. Delayed calls run
    /// in the routine phase (after Update), never before the next frame, stand still while the time scale
    /// is 0, and run whether the component is enabled or its node active; they end with the component.
    /// Refused with a warning outside a scene. Several calls may share a name.
    void DelayCall(std::string name, float delaySeconds, std::function<void()> call);
    /// Calls `call` after delaySeconds of game time, then every intervalSeconds (refused with a warning
    /// when not positive), until it is cancelled or the component ends.
    void RepeatCall(std::string name, float delaySeconds, float intervalSeconds, std::function<void()> call);
    /// Cancels this component's delayed calls with the name (also from inside one of them).
    void CancelCall(std::string_view name);
    /// Cancels every delayed call of this component.
    void CancelCalls();
    /// True while a delayed call with the name is pending.
    bool IsCallPending(std::string_view name) const;
    /// True while any delayed call of this component is pending.
    bool IsCallPending() const;

    /// Registers a message handler without argument. A handler without argument also receives messages
    /// sent with an argument (the argument is ignored). Registering a name again replaces the handler.
    template <typename C>
    void RegisterMessage(std::string name, void (C::*method)());
    /// Registers a message handler with one argument (by value, const reference or reference). A handler
    /// by non-const reference receives only messages sent with a non-const lvalue.
    template <typename C, typename A>
    void RegisterMessage(std::string name, void (C::*method)(A));

    /// Sends a message to the components of this component's node.
    void SendMessage(std::string_view name);
    /// Sends a message with an argument to the components of this component's node.
    template <typename A>
    void SendMessage(std::string_view name, A&& argument);

protected:
    Component() = default;
    /// Copies the configuration (enabled flag, message handlers), not the attachment.
    Component(const Component& other);
    /// Assigns the configuration, keeping the attachment.
    Component& operator=(const Component& other);

private:
    friend class Node;
    friend class FrameLoop;
    friend class Object;
    friend class RoutineScheduler;

    /// One registered message handler.
    struct MessageHandler {
        std::string name;
        std::type_index argType = typeid(void);
        /// Takes its argument by non-const reference (and may change it).
        bool changesArgument = false;
        std::function<void(Component&, void*)> invoke;
    };
    void AddHandler(MessageHandler handler);
    void ScheduleCall(std::string name, float delaySeconds, float intervalSeconds,
                      std::function<void()> call);
    /// Calls this component's handler for the message when it has one; reports argument type mismatches
    /// and a const or temporary argument for a handler that would change it.
    void Deliver(std::string_view name, const MessageArgument& argument);
    static std::string TypeName(const char* mangled);

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnabled_ = false;
    bool started_ = false;
    int routineCount_ = 0;
    /// Place in each callback list: an index into its items, -1 when not listed, -2 - i when waiting at
    /// index i to be merged in.
    int slots_[4] = {-1, -1, -1, -1};
    /// When the component was added to its node: the frame order of the callback lists.
    uint32_t sequence_ = 0;
    std::vector<MessageHandler> handlers_;
};

/// CRTP base that every component type derives from: `class Gun : public ComponentOf<Gun>`, or
/// `class Rifle : public ComponentOf<Rifle, Gun>` to derive from another component type. It provides
/// CloneComponent (through T's copy constructor) and detects which frame callbacks T overrides, so that
/// the frame loop never visits components that would do nothing.
template <typename T, typename Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;

    /// A copy of this component made with T's copy constructor.
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    /// The frame and contact callbacks T overrides.
    unsigned CallbackMask() const override {
        unsigned mask = 0;
        if (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) mask |= kCallbackStart;
        if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kCallbackUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kCallbackFixedUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kCallbackLateUpdate;
        using TriggerCall = void (Component::*)(Collider&);
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerCall> ||
            !std::is_same_v<decltype(&T::OnTriggerStay), TriggerCall> ||
            !std::is_same_v<decltype(&T::OnTriggerExit), TriggerCall>) {
            mask |= kCallbackTrigger;
        }
        using CollisionCall = void (Component::*)(const Collision&);
        if (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionCall> ||
            !std::is_same_v<decltype(&T::OnCollisionStay), CollisionCall> ||
            !std::is_same_v<decltype(&T::OnCollisionExit), CollisionCall>) {
            mask |= kCallbackCollision;
        }
        return mask;
    }
};

template <typename C>
void Component::RegisterMessage(std::string name, void (C::*method)()) {
    MessageHandler handler;
    handler.name = std::move(name);
    handler.invoke = [method](Component& self, void*) { (static_cast<C&>(self).*method)(); };
    AddHandler(std::move(handler));
}

template <typename C, typename A>
void Component::RegisterMessage(std::string name, void (C::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MessageHandler handler;
    handler.name = std::move(name);
    handler.argType = typeid(Arg);
    handler.changesArgument = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    handler.invoke = [method](Component& self, void* argument) {
        (static_cast<C&>(self).*method)(*static_cast<Arg*>(argument));
    };
    AddHandler(std::move(handler));
}

template <typename T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

template <typename A>
void Component::SendMessage(std::string_view name, A&& argument) {
    if (node_) node_->SendMessage(name, std::forward<A>(argument));
}

template <typename T>
T* Object::Instantiate(const T& source, Node* parent) {
    Node* copy = Instantiate(*static_cast<const Component&>(source).GetNode(), parent);
    return static_cast<T*>(ComponentAt(copy, IndexOnNode(source)));
}

template <typename T>
T* Object::Instantiate(const T& source, glm::vec3 position, glm::quat rotation, Node* parent) {
    Node* copy = Instantiate(*static_cast<const Component&>(source).GetNode(), position, rotation, parent);
    return static_cast<T*>(ComponentAt(copy, IndexOnNode(source)));
}

}  // namespace engine
