#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/render/VisibilityReceiver.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

/// What a state query answers: the playing state of a layer (or the one a transition leads to).
struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    int tagHash = 0;
    /// Playback position in state lengths: the whole part counts the loops done (2.25 is a quarter into the
    /// third loop); a state that does not loop keeps counting past 1 while its last pose holds.
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 1.0f;
    float speedMultiplier = 1.0f;
    bool loop = false;
    /// True for the state's name or its "<layer>.<state>" path.
    bool IsName(std::string_view name) const;
    /// True when the state carries the tag ("Calm", "Reload").
    bool IsTag(std::string_view tag) const;
};

/// Animators that cannot be seen: AlwaysAnimate plays on, CullUpdateTransforms plays without writing the
/// pose, CullCompletely stands still.
enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };
/// Normal follows game time (stops at time scale 0); UnscaledTime plays through pauses.
enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 1 };

/// A component of the animator's node that sets IK goals: called in the animator's IK pass, once per layer
/// whose "ikPass" is on, after LateUpdate. Derive a component from it as well as from ComponentOf.
class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    /// Sets the goals, hints and look-at of one layer's IK pass.
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

/// A component of the animator's node that moves the body itself from the root motion (DeltaPosition,
/// DeltaRotation): while one exists the animator does not move its node.
class AnimatorMoveReceiver {
public:
    virtual ~AnimatorMoveReceiver() = default;
    /// Moves the node by the root motion of the pass just run, in place of the animator.
    virtual void OnAnimatorMove() = 0;
};

/// Plays an animator controller on its node: parameters, layered state machines with transitions, timed
/// events, state behaviours, the bones' poses, root motion, a humanoid rig and its IK goals. Animators
/// evaluate in the frame's animation pass (after Update and the frame routines, before LateUpdate) and solve
/// IK in the IK pass (after LateUpdate).
///
/// Template fields: "controller" (resource path), "applyRootMotion", "speed", "cullingMode" (0..2),
/// "updateMode" (0, 1), "bones" ({"Head": "Armature/Hips/Spine/Head", ...}: humanoid bones by node path from
/// the animator's node; a bone not named there is the first descendant of the bone's own name).
class Animator : public ComponentOf<Animator>, public VisibilityReceiver {
public:
    /// The fastest a state plays, either way: its speed x speed parameter x the animator's speed is held to
    /// +-MaxStateSpeed times its length.
    static constexpr float MaxStateSpeed = 100.0f;

    /// An animator without a controller: it animates nothing until one is set.
    Animator();
    /// A copy for Instantiate: the settings and controller, not the parameters, states or bound nodes.
    Animator(const Animator& other);
    Animator& operator=(const Animator&) = delete;
    /// Leaves the animation pass.
    ~Animator() override;

    /// Reads the template fields.
    void Load(const nlohmann::json& fields);
    /// The name hash parameters, states and tags are looked up by.
    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    /// Plays another controller from its default states (null stops animating).
    void SetController(std::shared_ptr<const AnimatorController> controller);
    /// The controller played, null when none.
    const AnimatorController* Controller() const { return controller_.get(); }

    /// A float parameter's value (its default before the first pass); 0 with a warning for an unknown name.
    float GetFloat(std::string_view name) const;
    /// A float parameter's value by name hash; 0, quietly, for an unknown hash.
    float GetFloat(int hash) const;
    /// Sets a float parameter; a value that is not finite is refused (the parameter keeps its value). A
    /// setter of the wrong type (SetFloat on an int, SetInteger on a bool, ...) changes nothing and warns
    /// once per parameter name.
    void SetFloat(std::string_view name, float value);
    /// Sets a float parameter by name hash (an unknown hash is ignored quietly).
    void SetFloat(int hash, float value);
    /// Moves the float toward value, smoothed over dampTime seconds (deltaTime is the step of this call).
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    /// An int parameter's value; 0 with a warning for an unknown name.
    int GetInteger(std::string_view name) const;
    /// Sets an int parameter (a warning for an unknown name).
    void SetInteger(std::string_view name, int value);
    /// A bool or trigger parameter's value; false with a warning for an unknown name.
    bool GetBool(std::string_view name) const;
    /// Sets a bool or a trigger parameter.
    void SetBool(std::string_view name, bool value);
    /// Sets a trigger: it stays set until a transition that tests it starts (or ResetTrigger).
    void SetTrigger(std::string_view name);
    /// Clears a trigger that no transition has taken yet.
    void ResetTrigger(std::string_view name);
    /// True when the controller has a parameter of the name (asks without warning).
    bool HasParameter(std::string_view name) const;

    /// A parameter's id in the controller played (-1, quietly, when it has none of the name), for callers
    /// that set the same parameters every frame: the by-id setters skip the name's look-up. An id holds
    /// until the controller changes (Controller() tells); the setters ignore an id out of range.
    int ParameterId(std::string_view name) const;
    /// SetFloat by id.
    void SetFloatById(int id, float value);
    /// The damped SetFloat by id.
    void SetFloatById(int id, float value, float dampTime, float deltaTime);
    /// SetInteger by id.
    void SetIntegerById(int id, int value);
    /// SetBool by id.
    void SetBoolById(int id, bool value);
    /// SetTrigger by id.
    void SetTriggerById(int id);
    /// ResetTrigger by id.
    void ResetTriggerById(int id);

    /// The controller's layer count, 0 without a controller.
    int LayerCount() const;
    /// A layer's name, empty for an index out of range.
    std::string_view GetLayerName(int layer) const;
    /// The index of a layer name, -1 when absent.
    int GetLayerIndex(std::string_view name) const;
    /// How much a layer blends over those below it (0 for an index out of range).
    float GetLayerWeight(int layer) const;
    /// The base layer always counts as weight 1.
    void SetLayerWeight(int layer, float weight);

    /// The state a layer plays (its default state before the first pass); empty for an index out of range.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The state a running transition leads to; an empty info (hashes 0) outside transitions.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    /// True while a layer blends from one state into another.
    bool IsInTransition(int layer) const;
    /// True when a layer has a state of the name hash (short name or "<layer>.<state>").
    bool HasState(int layer, int stateHash) const;
    /// Switches at once to a state (by name or "<layer>.<state>"); layer -1 finds it in any layer; a
    /// normalised time below 0 starts it from 0. An unknown state is refused with a warning.
    void Play(std::string_view state, int layer = -1, float normalizedTime = -1.0f);
    /// Blends into a state over normalizedDuration lengths of the current state.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                   float normalizedTime = -1.0f);
    /// Blends into a state over a number of seconds.
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1,
                              float normalizedTime = -1.0f);

    /// The factor on every state's speed.
    float Speed() const { return speed_; }
    /// Multiplies every state's speed; a value that is not finite is refused (the speed stays).
    void SetSpeed(float speed);
    /// True when the root motion moves the node (unless a move receiver does it).
    bool ApplyRootMotion() const { return applyRootMotion_; }
    /// Lets the root motion move the node, or only reports it (DeltaPosition, Velocity).
    void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
    /// What the animator does while no camera sees it.
    AnimatorCullingMode CullingMode() const { return cullingMode_; }
    /// Chooses what the animator does while no camera sees it.
    void SetCullingMode(AnimatorCullingMode mode) { cullingMode_ = mode; }
    /// The clock the animator plays on.
    AnimatorUpdateMode UpdateMode() const { return updateMode_; }
    /// Plays on game time, or on unscaled time through pauses.
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
    /// Playback mode: the animator stands still in its pose until StopPlayback.
    void StartPlayback() { playback_ = true; }
    /// Ends playback mode: the animator plays on from where it stood.
    void StopPlayback() { playback_ = false; }
    /// True while the animator stands still in playback mode.
    bool IsInPlayback() const { return playback_; }
    /// Whether a camera sees the animator's renderers (set by the render model, which follows every
    /// renderer below the animator's node; true until told otherwise).
    void SetVisible(bool visible) { visible_ = visible; }
    /// True while a camera sees the animator's renderers; the culling mode applies when false.
    bool IsVisible() const { return visible_; }
    /// The render model reports the renderers of the whole subtree, not only the node's.
    bool FollowsSubtree() const override { return true; }
    /// A camera began to see the animator's renderers.
    void OnBecameVisible() override { SetVisible(true); }
    /// No camera sees the animator's renderers any more.
    void OnBecameInvisible() override { SetVisible(false); }

    /// The root motion of the last animation pass, in world space.
    glm::vec3 DeltaPosition() const;
    /// The turn of the root motion of the last animation pass (identity before the first).
    glm::quat DeltaRotation() const;
    /// DeltaPosition per second of that pass.
    glm::vec3 Velocity() const;

    /// True when the rig has at least one humanoid bone.
    bool IsHuman() const;
    /// The node of a humanoid bone, null when the rig has none.
    Node* GetBoneTransform(HumanBodyBones bone) const;

    /// IK goals, for OnAnimatorIK: reset to weight 0 at the start of each layer's IK pass. A position,
    /// rotation or weight that is not finite is refused (the goal keeps what it had); weights are held to
    /// 0..1.
    void SetIKPosition(AvatarIKGoal goal, glm::vec3 position);
    /// The world rotation the goal's end bone (hand, foot) should take.
    void SetIKRotation(AvatarIKGoal goal, glm::quat rotation);
    /// How far the limb reaches toward the goal's position, 0..1.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    /// How far the end bone turns toward the goal's rotation, 0..1.
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    /// Where the middle joint (knee, elbow) should point; without one the limb keeps its bend.
    void SetIKHintPosition(AvatarIKGoal goal, glm::vec3 position);
    /// The goal's position, or the end bone's animated position when none was set in this pass.
    glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
    /// The goal's rotation, or the end bone's animated rotation when none was set in this pass.
    glm::quat GetIKRotation(AvatarIKGoal goal) const;
    /// The goal's position weight in this pass (0 before any was set).
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    /// Turns head and body toward a point in the IK pass.
    void SetLookAtPosition(glm::vec3 position);
    /// How much the look-at turns, overall and for body and head, each 0..1; clampWeight limits the turn
    /// (1 allows none, 0 a half turn). The rig has no eyes: eyesWeight is ignored.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);

    /// Advances the animator by a step now (the animation pass calls this with the frame's step).
    void Evaluate(float deltaTime);
    /// Runs the IK pass now (the frame's IK phase calls this).
    void SolveIK();
    /// Binds the rig again: bones and posed nodes are looked up anew (after the hierarchy changed).
    void Rebind();

    /// Nothing yet: the rig binds on first use, once the template's children exist.
    void Awake() override;
    /// Joins the animation and IK passes.
    void OnEnable() override;
    /// Leaves the passes and forgets the parameters and states: enabled again, it starts afresh.
    void OnDisable() override;

private:
    struct Rig;
    struct Playing;
    /// Runtime state that a copy starts without (the copy binds its own nodes).
    template <typename T>
    struct Fresh {
        std::unique_ptr<T> value;
        Fresh() = default;
        Fresh(const Fresh&) {}
        Fresh& operator=(const Fresh&) {
            value.reset();
            return *this;
        }
        ~Fresh();
    };

    int ParameterIndex(std::string_view name, bool warn) const;
    int ParameterIndex(int hash) const;
    /// True when the parameter has one of the setter's types; otherwise warns once per parameter.
    bool Settable(int index, AnimatorParameterType type, AnimatorParameterType other, const char* setter);
    void WarnWrongType(const AnimatorParameterDef& def, const char* setter);
    void SetFlag(int index, bool value, const char* setter);
    /// True when id names a parameter of the controller played.
    bool ValidId(int id) const;
    /// The node's IK and root motion receivers, found again only when its components change.
    void BindReceivers(const Node& node);
    /// True while the node's components are those the receivers were found among.
    bool ReceiversBound(const Node& node) const;
    /// Calls each active and enabled receiver of the kind (IK or move) in component order; true when one
    /// was called.
    template <typename Call>
    bool CallReceivers(bool ik, Call&& call);
    Playing* EnsurePlaying();
    Rig* EnsureRig();
    void StartState(int layer, int state, float normalizedTime);
    void BeginTransition(int layer, int destination, float seconds, float offset);
    void UpdateLayer(int layer, float deltaTime);
    bool TryTransitions(int layer);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void FireEvents(int layer, int state, float from, float to);
    float StateSpeed(int layer, int state) const;
    /// A state speed beyond +-MaxStateSpeed held to it (NaN, from a factor of 0, is 0).
    static float HeldSpeed(float speed);
    AnimatorStateInfo Info(int layer, int state, float normalizedTime) const;
    void CallEnter(int layer, int state);
    void CallExit(int layer, int state, float normalizedTime);
    void CallUpdate(int layer, int state, float normalizedTime);
    void ApplyPose();
    void ApplyRootMotion(float deltaTime);
    int ResolveLayer(std::string_view state, int layer, int& stateIndex) const;

    std::string controllerPath_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<std::pair<std::string, std::string>> bonePaths_;
    bool applyRootMotion_ = false;
    float speed_ = 1.0f;
    AnimatorCullingMode cullingMode_ = AnimatorCullingMode::AlwaysAnimate;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    bool playback_ = false;
    bool visible_ = true;
    std::vector<int> wrongTypeWarned_;  ///< hashes of the parameters a wrong-type setter was warned about
    /// The node's components that receive IK or root motion, by component index. A node's components are
    /// only ever appended or taken out, so the list holds while the node has as many components as when it
    /// was bound and the last is the same object (any component appended since would be the last).
    struct Receiver {
        int index;
        AnimatorIKReceiver* ik;
        AnimatorMoveReceiver* move;
    };
    std::vector<Receiver> receivers_;
    int receiversCount_ = -1;
    int receiversLast_ = 0;
    Fresh<Rig> rig_;
    Fresh<Playing> playing_;
};

}  // namespace engine
