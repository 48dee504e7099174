#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
struct AnimatorStateInfo;

/// Game code attached to a state of an animator controller: the controller file names the type and its
/// settings, and every animator playing the controller gets its own instance, so a behaviour may keep state.
/// The hooks run inside the animation pass of the frame.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    /// A copy with the same settings, for another animator.
    virtual std::unique_ptr<StateMachineBehaviour> Clone() const = 0;
    /// Reads the settings given in the controller file (missing keys keep their defaults).
    virtual void Load(const nlohmann::json& settings) { (void)settings; }

    /// The state began: it became the destination of a transition, or was played directly.
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {
        (void)animator, (void)state, (void)layerIndex;
    }
    /// Every animation pass while the state plays (also as the destination of a transition).
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {
        (void)animator, (void)state, (void)layerIndex;
    }
    /// The state ended: a transition out of it finished, or another state was played directly.
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {
        (void)animator, (void)state, (void)layerIndex;
    }
};

/// CRTP helper: `class ReloadState : public StateMachineBehaviourOf<ReloadState>` gets Clone through its copy
/// constructor.
template <typename T>
class StateMachineBehaviourOf : public StateMachineBehaviour {
public:
    /// A copy through T's copy constructor, for each animator that plays the controller.
    std::unique_ptr<StateMachineBehaviour> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

/// Maps the behaviour type names of controller files to factories. Game code registers its behaviours
/// before the controllers that name them load.
class StateBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

    /// Registers T (default-constructible) under a type name.
    template <typename T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    /// Registers a factory under a type name (a second registration replaces the first).
    static void Register(std::string name, Factory factory);
    /// Forgets a type name.
    static void Unregister(std::string_view name);
    /// True when the type name is registered.
    static bool IsRegistered(std::string_view name);
    /// A new behaviour of the type, null for an unknown name.
    static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
};

}  // namespace engine
