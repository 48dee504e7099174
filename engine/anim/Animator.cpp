/*
 * Runs a controller's layered state machines on a node and its descendants. The controller is
 * shared and read-only; what belongs to this animator sits in Playing (parameters, layer
 * positions, behaviours, IK goals) and in Rig (the bound nodes), both built on first use. Evaluate
 * advances the layers in order, blends their poses into the nodes and then moves the root, while
 * SolveIK runs from its own phase. Behaviours, events and receivers are called in the middle of
 * this and may call back into the animator, so state is settled before such calls or read again
 * after them.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

// Accepts the state's short name or its full path. The comparison is by hash, so the text itself
// is not kept in the info.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int hash = AnimatorHash(name);
    return hash == shortNameHash || hash == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
    return AnimatorHash(tag) == tagHash;
}

/// The nodes the animator writes: humanoid bones and every pose path of the controller, with the local pose
/// they had when first bound (what a state that does not pose a node leaves it at).
struct Animator::Rig {
    // One channel per pose path of the controller, in the same order, so the indices from
    // PoseChannels address it directly. Position and rotation collect the result of the layers so
    // far, while the from and to fields hold the two sides of a blend. In mark, bit 1 means the
    // from side was written in this layer and bit 2 the to side.
    struct Channel {
        Handle<Node> node;
        glm::vec3 bindPosition{0.0f};
        glm::quat bindRotation{1, 0, 0, 0};
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 fromPosition{0.0f}, toPosition{0.0f};
        glm::quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
        unsigned mark = 0;
    };
    const AnimatorController* controller = nullptr;  ///< the controller the channels were bound for
    std::vector<Channel> channels;
    // Indexed by HumanBodyBones. An empty handle means no node was found for that bone; human
    // turns true as soon as one bone is found.
    std::array<Handle<Node>, static_cast<size_t>(HumanBodyBones::LastBone)> bones;
    bool human = false;
};

/// Where each layer's state machine stands, the parameter values, the behaviours and the IK goals.
struct Animator::Playing {
    // One per controller parameter, at the same index. The definition's type decides which member
    // counts, and triggers share b with bools. The velocity is what SmoothDamp carries from one
    // damped SetFloat to the next.
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;
    };
    // A layer plays one state, or two while a transition runs; next is -1 when there is none. The
    // normalised times are not wrapped: 2.25 in a looping state is a quarter of the way through
    // its third loop.
    struct Layer {
        int current = 0;
        float time = 0.0f;     ///< normalised
        float entered = 0.0f;  ///< the normalised time the current state was entered at
        int next = -1;
        float nextTime = 0.0f;
        float nextEntered = 0.0f;
        float elapsed = 0.0f;
        float duration = 0.0f;  ///< seconds
        float weight = 1.0f;
        bool fresh = true;  ///< the current state has not been advanced yet (its time-0 events are due)
        bool nextFresh = true;
    };
    // What the receivers ask of one limb during an IK pass. A weight has no effect until the
    // matching position or rotation was set, and SolveIK puts the whole goal back to these
    // defaults before it asks the receivers.
    struct Goal {
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
        std::optional<glm::vec3> hint;
        bool positionSet = false;
        bool rotationSet = false;
    };
    std::vector<Value> values;
    std::vector<Layer> layers;
    /// behaviours[layer][state]: this animator's own instances.
    std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> behaviours;
    // Indexed by AvatarIKGoal, in the same order as kChains.
    std::array<Goal, 4> goals;
    glm::vec3 lookAt{0.0f};
    float lookWeight = 0.0f, lookBody = 0.0f, lookHead = 1.0f, lookClamp = 0.5f;
    glm::vec3 deltaPosition{0.0f};
    glm::quat deltaRotation{1, 0, 0, 0};
    // The step that produced deltaPosition; Velocity divides by it.
    float lastStep = 0.0f;
};

// Defined here, where Rig and Playing are complete types: destroying the pointers it holds needs
// their full definitions.
template <typename T>
Animator::Fresh<T>::~Fresh() = default;

Animator::Animator() = default;

// Copies the settings and shares the controller, but takes over neither Playing nor Rig. The copy
// therefore starts in the default states with default parameters, and binds the nodes below its
// own node instead of those of the source.
Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      VisibilityReceiver(),
      controllerPath_(other.controllerPath_),
      controller_(other.controller_),
      bonePaths_(other.bonePaths_),
      applyRootMotion_(other.applyRootMotion_),
      speed_(other.speed_),
      cullingMode_(other.cullingMode_),
      updateMode_(other.updateMode_),
      playback_(other.playback_),
      visible_(other.visible_) {}

// The system holds a plain pointer to this animator, so it has to be taken out here.
// Current(false) avoids making a system just to leave it.
Animator::~Animator() {
    if (auto* system = AnimationSystem::Current(false)) system->Remove(*this);
    ForgetNonFinite(this);
}

void Animator::Load(const nlohmann::json& fields) {
    if (FieldReader::Read(fields, "controller", controllerPath_)) {
        controller_ = controllerPath_.empty() ? nullptr : AnimatorController::Load(controllerPath_);
    }
    FieldReader::Read(fields, "applyRootMotion", applyRootMotion_);
    float speed = speed_;
    if (FieldReader::Read(fields, "speed", speed)) SetSpeed(speed);
    // Starts from the present value, and a number outside the enum's range is ignored: a
    // cullingMode of 3 leaves the mode as it was.
    int mode = static_cast<int>(cullingMode_);
    if (FieldReader::Read(fields, "cullingMode", mode) && mode >= 0 && mode <= 2) {
        cullingMode_ = static_cast<AnimatorCullingMode>(mode);
    }
    mode = static_cast<int>(updateMode_);
    if (FieldReader::Read(fields, "updateMode", mode) && mode >= 0 && mode <= 1) {
        updateMode_ = static_cast<AnimatorUpdateMode>(mode);
    }
    auto bones = fields.find("bones");
    if (bones != fields.end() && bones->is_object()) {
        // A "bones" object replaces the whole mapping and does not merge into it. Unknown bone
        // names are skipped with a warning, and entries whose value is not a text are skipped
        // without one.
        bonePaths_.clear();
        for (auto it = bones->begin(); it != bones->end(); ++it) {
            if (!HumanBoneFromName(it.key())) {
                Log::Warning("Animator: '{}' is not a humanoid bone; it is ignored", it.key());
                continue;
            }
            if (it.value().is_string()) bonePaths_.emplace_back(it.key(), it.value().get<std::string>());
        }
    }
}

// Drops Playing, because its vectors are sized and indexed for the old controller; parameter
// values are lost and behaviours are destroyed without an exit call. The rig stays, with its bones
// and bind poses, but its controller mark is cleared so that EnsureRig builds the channels anew.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    controllerPath_ = controller_ ? controller_->Path() : std::string();
    playing_.value.reset();
    if (rig_.value) rig_.value->controller = nullptr;
}

// --- receivers ----------------------------------------------------------------------------------------

bool Animator::ReceiversBound(const Node& node) const {
    // A cheap test in place of a walk with casts: the bound list is taken as current while the
    // number of components and the id of the last one are unchanged. With no components the count
    // alone decides.
    const int count = node.ComponentCount();
    return count == receiversCount_ &&
           (count == 0 || node.ComponentAtIndex(count - 1)->InstanceId() == receiversLast_);
}

// Casts each component once per change of the node's components, so the passes in between walk a
// short list of real receivers. The list follows component order.
void Animator::BindReceivers(const Node& node) {
    if (ReceiversBound(node)) return;
    receivers_.clear();
    for (int i = 0; i < node.ComponentCount(); ++i) {
        Component* component = node.ComponentAtIndex(i);
        auto* ik = dynamic_cast<AnimatorIKReceiver*>(component);
        auto* move = dynamic_cast<AnimatorMoveReceiver*>(component);
        // A component that implements both interfaces gets one entry with both pointers;
        // CallReceivers picks the one it needs.
        if (ik || move) receivers_.push_back({i, ik, move});
    }
    receiversCount_ = node.ComponentCount();
    receiversLast_ = receiversCount_ > 0 ? node.ComponentAtIndex(receiversCount_ - 1)->InstanceId() : 0;
}

template <typename Call>
bool Animator::CallReceivers(bool ik, Call&& call) {
    // The ik flag chooses which of the two interfaces is called. The result is true when at least
    // one active receiver was called, which ApplyRootMotion takes to mean that the motion has been
    // handled.
    Node* node = GetNode();
    BindReceivers(*node);
    bool any = false;
    for (size_t k = 0; k < receivers_.size(); ++k) {
        // Held as a copy, because the call below can lead back into BindReceivers, which clears
        // the vector.
        const Receiver receiver = receivers_[k];
        if (!(ik ? receiver.ik != nullptr : receiver.move != nullptr)) continue;
        if (!node->ComponentAtIndex(receiver.index)->IsActiveAndEnabled()) continue;
        call(receiver);
        any = true;
        if (ReceiversBound(*node)) continue;
        // A receiver added or removed components: the rest are walked as the node now holds them, from
        // the component after this one on, as a walk without the bound list would.
        for (int i = receiver.index + 1; i < node->ComponentCount(); ++i) {
            Component* component = node->ComponentAtIndex(i);
            auto* ikReceiver = dynamic_cast<AnimatorIKReceiver*>(component);
            auto* moveReceiver = dynamic_cast<AnimatorMoveReceiver*>(component);
            if (!(ik ? ikReceiver != nullptr : moveReceiver != nullptr) || !component->IsActiveAndEnabled())
                continue;
            call(Receiver{i, ikReceiver, moveReceiver});
        }
        // The inner walk has already covered the rest of the node. Going on with the outer loop
        // would use a list that no longer matches it; the next CallReceivers binds it again.
        return true;
    }
    return any;
}

// --- parameters ---------------------------------------------------------------------------------------

int Animator::ParameterIndex(std::string_view name, bool warn) const {
    // Without a controller each name would miss, so this returns -1 without a warning even when
    // warn is set.
    if (!controller_) return -1;
    const int index = controller_->FindParameter(AnimatorHash(name));
    if (index < 0 && warn) Log::Warning("Animator on '{}' has no parameter '{}'", Name(), name);
    return index;
}

int Animator::ParameterIndex(int hash) const {
    return controller_ ? controller_->FindParameter(hash) : -1;
}

// Builds the playing state on first need and returns the same object afterwards; null means there
// is no controller. The pointer holds until SetController or OnDisable resets it, so code that
// calls hooks in between compares it with playing_ before going on.
Animator::Playing* Animator::EnsurePlaying() {
    if (!controller_) return nullptr;
    if (playing_.value) return playing_.value.get();
    auto playing = std::make_unique<Playing>();
    for (const auto& def : controller_->Parameters()) {
        Playing::Value value;
        value.f = def.defaultFloat;
        value.i = def.defaultInt;
        value.b = def.defaultBool;
        playing->values.push_back(value);
    }
    const auto& layers = controller_->Layers();
    playing->layers.resize(layers.size());
    playing->behaviours.resize(layers.size());
    for (size_t l = 0; l < layers.size(); ++l) {
        playing->layers[l].current = layers[l].defaultState;
        // Layer 0 is the base the others blend over and has full weight whatever the controller
        // says. GetLayerWeight, SetLayerWeight and ApplyPose keep to the same rule.
        playing->layers[l].weight = l == 0 ? 1.0f : layers[l].weight;
        playing->behaviours[l].resize(layers[l].states.size());
        for (size_t s = 0; s < layers[l].states.size(); ++s) {
            for (const auto& prototype : layers[l].states[s].behaviours) {
                // The controller is shared between animators, so each one gets its own clones and
                // a behaviour can keep per-animator data.
                playing->behaviours[l][s].push_back(prototype->Clone());
            }
        }
    }
    // Stored only when complete, so an exception while it is being built leaves playing_ empty and
    // not half filled.
    playing_.value = std::move(playing);
    return playing_.value.get();
}

// Before anything has played, this reads the controller's default without building Playing. There
// is no type check: on an Int parameter it returns the float member, not the integer converted.
float Animator::GetFloat(std::string_view name) const {
    const int index = ParameterIndex(name, true);
    return index >= 0 && playing_.value ? playing_.value->values[static_cast<size_t>(index)].f
           : index >= 0                 ? controller_->Parameters()[static_cast<size_t>(index)].defaultFloat
                                        : 0.0f;
}

// An unknown hash gives 0 without a warning, since there is no name to report.
float Animator::GetFloat(int hash) const {
    const int index = ParameterIndex(hash);
    if (index < 0) return 0.0f;
    return playing_.value ? playing_.value->values[static_cast<size_t>(index)].f
                          : controller_->Parameters()[static_cast<size_t>(index)].defaultFloat;
}

namespace {

const char* ParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "Float";
        case AnimatorParameterType::Int:
            return "Int";
        case AnimatorParameterType::Bool:
            return "Bool";
        case AnimatorParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

}  // namespace

// Tells whether a setter may write this parameter. Two types are accepted because bools and
// triggers share a setter path; a setter that fits one type passes it twice. The index must
// already be valid.
bool Animator::Settable(int index, AnimatorParameterType type, AnimatorParameterType other,
                        const char* setter) {
    const AnimatorParameterDef& def = controller_->Parameters()[static_cast<size_t>(index)];
    if (def.type == type || def.type == other) [[likely]]
        return true;
    WarnWrongType(def, setter);
    return false;
}

void Animator::WarnWrongType(const AnimatorParameterDef& def, const char* setter) {
    // Once per name: a caller that sets the wrong type does so every frame.
    if (std::find(wrongTypeWarned_.begin(), wrongTypeWarned_.end(), def.hash) != wrongTypeWarned_.end())
        return;
    wrongTypeWarned_.push_back(def.hash);
    Log::Warning("Animator on '{}': parameter '{}' is of type {}; {} leaves it unchanged", Name(), def.name,
                 ParameterTypeName(def.type), setter);
}

// An unknown hash is ignored silently; the overload that takes a name warns first and then comes
// here. A value that is not finite is refused and the parameter keeps its last one.
void Animator::SetFloat(int hash, float value) {
    const int index = ParameterIndex(hash);
    Playing* playing = EnsurePlaying();
    if (index < 0 || !playing) return;
    if (!Settable(index, AnimatorParameterType::Float, AnimatorParameterType::Float, "SetFloat")) return;
    AssignFinite(playing->values[static_cast<size_t>(index)].f, value, this, "Animator",
                 controller_->Parameters()[static_cast<size_t>(index)].name);
}

void Animator::SetFloat(std::string_view name, float value) {
    if (ParameterIndex(name, true) >= 0) SetFloat(AnimatorHash(name), value);
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloatById(ParameterIndex(name, true), value, dampTime, deltaTime);
}

// Moves the parameter toward value, a part of the way per call. The velocity is kept in the
// parameter's slot between calls, so callers are expected to call this repeatedly, passing the
// time since the last call. An invalid id, such as the -1 of an unknown name, is ignored.
void Animator::SetFloatById(int id, float value, float dampTime, float deltaTime) {
    const int index = ValidId(id) ? id : -1;
    Playing* playing = EnsurePlaying();
    if (index < 0 || !playing) return;
    if (!Settable(index, AnimatorParameterType::Float, AnimatorParameterType::Float, "SetFloat")) return;
    auto& slot = playing->values[static_cast<size_t>(index)];
    const std::string& field = controller_->Parameters()[static_cast<size_t>(index)].name;
    // All three inputs are tested before SmoothDamp, because one NaN would spread into both the
    // value and the stored velocity.
    if (!IsFinite(value) || !IsFinite(dampTime) || !IsFinite(deltaTime)) {
        WarnNonFinite(this, "Animator", field);
        return;
    }
    // The two zero cases differ. With a dampTime of 0 the value jumps to its target and the
    // velocity is cleared. With a dampTime of 0.2 and a deltaTime of 0, as in a paused game,
    // nothing changes.
    if (!(dampTime > 0.0f) || !(deltaTime > 0.0f)) {
        if (!(dampTime > 0.0f)) {
            slot.f = value;
            slot.velocity = 0.0f;
        }
        return;
    }
    // SmoothDamp works on a local copy, so the stored velocity changes only when the new value is
    // accepted.
    float velocity = slot.velocity;
    const float damped = Mathf::SmoothDamp(slot.f, value, velocity, dampTime,
                                           std::numeric_limits<float>::infinity(), deltaTime);
    if (AssignFinite(slot.f, damped, this, "Animator", field))
        slot.velocity = IsFinite(velocity) ? velocity : 0.0f;
}

int Animator::GetInteger(std::string_view name) const {
    const int index = ParameterIndex(name, true);
    if (index < 0) return 0;
    return playing_.value ? playing_.value->values[static_cast<size_t>(index)].i
                          : controller_->Parameters()[static_cast<size_t>(index)].defaultInt;
}

void Animator::SetInteger(std::string_view name, int value) {
    SetIntegerById(ParameterIndex(name, true), value);
}

void Animator::SetIntegerById(int id, int value) {
    const int index = ValidId(id) ? id : -1;
    Playing* playing = EnsurePlaying();
    if (index < 0 || !playing) return;
    if (!Settable(index, AnimatorParameterType::Int, AnimatorParameterType::Int, "SetInteger")) return;
    playing->values[static_cast<size_t>(index)].i = value;
}

// Also reads triggers, which live in the same member: true from SetTrigger until a transition uses
// the trigger up or ResetTrigger clears it.
bool Animator::GetBool(std::string_view name) const {
    const int index = ParameterIndex(name, true);
    if (index < 0) return false;
    return playing_.value ? playing_.value->values[static_cast<size_t>(index)].b
                          : controller_->Parameters()[static_cast<size_t>(index)].defaultBool;
}

// The common end of the bool and trigger setters, by name and by id. The setter text is only for
// the warning about a wrong type.
void Animator::SetFlag(int id, bool value, const char* setter) {
    const int index = ValidId(id) ? id : -1;
    Playing* playing = EnsurePlaying();
    if (index < 0 || !playing) return;
    // Bools and triggers share their storage and their conditions (If, IfNot): either setter serves both.
    if (!Settable(index, AnimatorParameterType::Bool, AnimatorParameterType::Trigger, setter)) return;
    playing->values[static_cast<size_t>(index)].b = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    SetFlag(ParameterIndex(name, true), value, "SetBool");
}

void Animator::SetTrigger(std::string_view name) {
    SetFlag(ParameterIndex(name, true), true, "SetTrigger");
}

void Animator::ResetTrigger(std::string_view name) {
    SetFlag(ParameterIndex(name, true), false, "ResetTrigger");
}

void Animator::SetBoolById(int id, bool value) {
    SetFlag(id, value, "SetBool");
}

void Animator::SetTriggerById(int id) {
    SetFlag(id, true, "SetTrigger");
}

void Animator::ResetTriggerById(int id) {
    SetFlag(id, false, "ResetTrigger");
}

// The id is the parameter's index in the present controller. It saves the name lookup in repeated
// calls, but must be fetched again after SetController, since another controller may order its
// parameters differently. A missing name gives -1, which the ById setters ignore.
int Animator::ParameterId(std::string_view name) const {
    return ParameterIndex(name, false);
}

bool Animator::ValidId(int id) const {
    return controller_ && id >= 0 && id < static_cast<int>(controller_->Parameters().size());
}

void Animator::SetFloatById(int id, float value) {
    Playing* playing = EnsurePlaying();
    if (!ValidId(id) || !playing) return;
    if (!Settable(id, AnimatorParameterType::Float, AnimatorParameterType::Float, "SetFloat")) return;
    AssignFinite(playing->values[static_cast<size_t>(id)].f, value, this, "Animator",
                 controller_->Parameters()[static_cast<size_t>(id)].name);
}

bool Animator::HasParameter(std::string_view name) const {
    return ParameterIndex(name, false) >= 0;
}

// --- layers and states ------------------------------------------------------------------------------

int Animator::LayerCount() const {
    return controller_ ? static_cast<int>(controller_->Layers().size()) : 0;
}

// The view points into the controller's own string, so it must not be kept beyond the controller's
// life.
std::string_view Animator::GetLayerName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    return controller_->Layers()[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
    return controller_ ? controller_->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    if (layer == 0) return 1.0f;
    return playing_.value ? playing_.value->layers[static_cast<size_t>(layer)].weight
                          : controller_->Layers()[static_cast<size_t>(layer)].weight;
}

// Layer 0 is left alone, as its weight is fixed at 1. Other weights are held to 0..1, so 1.5 is
// stored as 1; a value that is not finite leaves the old weight.
void Animator::SetLayerWeight(int layer, float weight) {
    Playing* playing = EnsurePlaying();
    if (!playing || layer <= 0 || layer >= LayerCount()) return;
    float& slot = playing->layers[static_cast<size_t>(layer)].weight;
    if (AssignFinite(slot, weight, this, "Animator", "layerWeight")) slot = std::clamp(slot, 0.0f, 1.0f);
}

// The product of the state's own speed, its optional speed parameter and the animator's speed: 2 *
// 0.5 * 1.5 gives 1.5. A negative result runs the state backwards.
inline float Animator::StateSpeed(int layer, int state) const {
    const AnimatorStateDef& def =
        controller_->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    float multiplier = 1.0f;
    if (def.speedParameter >= 0 && playing_.value)
        multiplier = playing_.value->values[static_cast<size_t>(def.speedParameter)].f;
    // Each factor is finite, so the product is finite, +-infinity, or NaN only where a factor is 0 (and
    // the speed truly 0): held to the limit, it stays finite in the time and root motion it scales.
    const float speed = def.speed * multiplier * speed_;
    if (std::abs(speed) <= MaxStateSpeed) [[likely]]
        return speed;
    return HeldSpeed(speed);
}

// Handles the rare results StateSpeed does not return directly. NaN becomes 0, and anything beyond
// the limit keeps its direction: negative infinity becomes -MaxStateSpeed.
float Animator::HeldSpeed(float speed) {
    return std::isnan(speed) ? 0.0f : std::copysign(MaxStateSpeed, speed);
}

// Fills the info from the controller's definition. The speed and the parameter's multiplier are
// reported separately, and the animator's own speed is in neither. A negative state or a missing
// controller gives a default info.
AnimatorStateInfo Animator::Info(int layer, int state, float normalizedTime) const {
    AnimatorStateInfo info;
    if (!controller_ || state < 0) return info;
    const AnimatorStateDef& def =
        controller_->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.shortNameHash = def.nameHash;
    info.fullPathHash = def.fullPathHash;
    info.tagHash = def.tagHash;
    info.normalizedTime = normalizedTime;
    info.length = def.length;
    info.speed = def.speed;
    info.speedMultiplier = def.speedParameter >= 0 && playing_.value
                               ? playing_.value->values[static_cast<size_t>(def.speedParameter)].f
                               : 1.0f;
    info.loop = def.loop;
    return info;
}

// Before the first pass this reports the default state at time 0. LayerCount is 0 without a
// controller, so the range check also guards the controller access below.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    if (!playing_.value)
        return Info(layer, controller_->Layers()[static_cast<size_t>(layer)].defaultState, 0.0f);
    const auto& state = playing_.value->layers[static_cast<size_t>(layer)];
    return Info(layer, state.current, state.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount() || !playing_.value) return {};
    const auto& state = playing_.value->layers[static_cast<size_t>(layer)];
    return state.next >= 0 ? Info(layer, state.next, state.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    if (layer < 0 || layer >= LayerCount() || !playing_.value) return false;
    return playing_.value->layers[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::HasState(int layer, int stateHash) const {
    if (layer < 0 || layer >= LayerCount()) return false;
    return controller_->Layers()[static_cast<size_t>(layer)].FindStateByHash(stateHash) >= 0;
}

// A layer of 0 or more is searched alone; a negative one searches all layers, and the first that
// has the state wins. On failure both the result and stateIndex are -1.
int Animator::ResolveLayer(std::string_view state, int layer, int& stateIndex) const {
    stateIndex = -1;
    if (!controller_) return -1;
    const auto& layers = controller_->Layers();
    if (layer >= 0) {
        if (layer >= static_cast<int>(layers.size())) return -1;
        stateIndex = layers[static_cast<size_t>(layer)].FindState(state);
        return stateIndex >= 0 ? layer : -1;
    }
    for (size_t l = 0; l < layers.size(); ++l) {
        stateIndex = layers[l].FindState(state);
        if (stateIndex >= 0) return static_cast<int>(l);
    }
    return -1;
}

// The info passed on has normalised time 0, also when the state starts at an offset.
void Animator::CallEnter(int layer, int state) {
    Playing* playing = playing_.value.get();
    auto& list = playing->behaviours[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    if (list.empty()) return;
    const AnimatorStateInfo info = Info(layer, state, 0.0f);
    for (size_t i = 0; i < list.size(); ++i) list[i]->OnStateEnter(*this, info, layer);
}

// The time is a parameter because callers have already moved the layer on when they report the
// exit; the slot no longer holds where the old state stood.
void Animator::CallExit(int layer, int state, float normalizedTime) {
    Playing* playing = playing_.value.get();
    auto& list = playing->behaviours[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    if (list.empty()) return;
    const AnimatorStateInfo info = Info(layer, state, normalizedTime);
    for (size_t i = 0; i < list.size(); ++i) list[i]->OnStateExit(*this, info, layer);
}

void Animator::CallUpdate(int layer, int state, float normalizedTime) {
    Playing* playing = playing_.value.get();
    auto& list = playing->behaviours[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    if (list.empty()) return;
    const AnimatorStateInfo info = Info(layer, state, normalizedTime);
    for (size_t i = 0; i < list.size(); ++i) list[i]->OnStateUpdate(*this, info, layer);
}

// Cuts straight to a state. The old values are saved first and the slot is fully updated before
// any hook runs, so a behaviour that queries the animator sees the new state. The calls go out as
// exit of a pending transition's target, exit of the old state, then enter. Restarting the playing
// state also sends exit and enter.
void Animator::StartState(int layer, int state, float normalizedTime) {
    Playing* playing = EnsurePlaying();
    auto& slot = playing->layers[static_cast<size_t>(layer)];
    const int old = slot.current;
    const float oldTime = slot.time;
    const int oldNext = slot.next;
    const float oldNextTime = slot.nextTime;
    slot.current = state;
    slot.time = normalizedTime;
    slot.entered = normalizedTime;
    slot.next = -1;
    slot.fresh = true;
    if (oldNext >= 0) CallExit(layer, oldNext, oldNextTime);
    CallExit(layer, old, oldTime);
    CallEnter(layer, state);
}

// Starts a blend in which both states keep running. The destination is entered here, at the start
// of the blend; the old state gets its exit call in UpdateLayer once elapsed reaches the duration.
// A duration of 0 or less goes through StartState, so there is no blend to finish.
void Animator::BeginTransition(int layer, int destination, float seconds, float offset) {
    Playing* playing = EnsurePlaying();
    // A duration that is not finite (a normalised one times a long state can overflow) cuts at once.
    if (!(seconds > 0.0f) || !IsFinite(seconds)) {
        StartState(layer, destination, offset);
        return;
    }
    auto& slot = playing->layers[static_cast<size_t>(layer)];
    if (slot.next >= 0) {
        // A new blend replaces a running one: the state it was heading to stops.
        const int dropped = slot.next;
        slot.next = -1;
        CallExit(layer, dropped, slot.nextTime);
    }
    slot.next = destination;
    slot.nextTime = offset;
    // Kept so that, when the destination becomes the current state, selfExit can count from the
    // point where it was entered.
    slot.nextEntered = offset;
    slot.elapsed = 0.0f;
    slot.duration = seconds;
    slot.nextFresh = true;
    CallEnter(layer, destination);
}

namespace {

/// Where Play and the cross-fades start a state: from 0 for a time below 0 or one that is not finite.
float StartTime(float normalizedTime) {
    return IsFinite(normalizedTime) && normalizedTime > 0.0f ? normalizedTime : 0.0f;
}

}  // namespace

// An unknown state leaves the layer as it is, with a warning. A known one replaces whatever the
// layer does, including a running transition.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int stateIndex = -1;
    const int found = ResolveLayer(state, layer, stateIndex);
    if (found < 0) {
        Log::Warning("Animator on '{}': no state '{}' to play", Name(), state);
        return;
    }
    StartState(found, stateIndex, StartTime(normalizedTime));
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float normalizedTime) {
    int stateIndex = -1;
    const int found = ResolveLayer(state, layer, stateIndex);
    if (found < 0) {
        Log::Warning("Animator on '{}': no state '{}' to cross-fade into", Name(), state);
        return;
    }
    BeginTransition(found, stateIndex, seconds, StartTime(normalizedTime));
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTime) {
    int stateIndex = -1;
    const int found = ResolveLayer(state, layer, stateIndex);
    if (found < 0) {
        Log::Warning("Animator on '{}': no state '{}' to cross-fade into", Name(), state);
        return;
    }
    Playing* playing = EnsurePlaying();
    const int current = playing->layers[static_cast<size_t>(found)].current;
    const float length =
        controller_->Layers()[static_cast<size_t>(found)].states[static_cast<size_t>(current)].length;
    // The duration is counted in lengths of the state being left: 0.25 of a 2 second state is a
    // blend of 0.5 seconds. CrossFadeInFixedTime takes the seconds directly.
    BeginTransition(found, stateIndex, normalizedDuration * length, StartTime(normalizedTime));
}

void Animator::SetSpeed(float speed) {
    AssignFinite(speed_, speed, this, "Animator", "speed");
}

// --- the animation pass ------------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    // Every condition must hold. A transition without conditions passes, which leaves its exit
    // time, if it has one, as the only gate.
    const auto& values = playing_.value->values;
    for (const AnimatorCondition& condition : transition.conditions) {
        const auto& def = controller_->Parameters()[static_cast<size_t>(condition.parameter)];
        const auto& value = values[static_cast<size_t>(condition.parameter)];
        // Integers are compared as floats, so values beyond 2^24 lose precision: 16777217 is
        // compared as 16777216. Equals and NotEqual are exact, without a tolerance.
        const float number = def.type == AnimatorParameterType::Int ? static_cast<float>(value.i) : value.f;
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::If:
                holds = value.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !value.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number > condition.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < condition.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = number == condition.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = number != condition.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Starts at most one transition per call, and none while a blend is running. Any-state transitions
// are tried before the state's own, each list in order, so an earlier entry wins when several
// would pass.
bool Animator::TryTransitions(int layer) {
    Playing* playing = playing_.value.get();
    auto& slot = playing->layers[static_cast<size_t>(layer)];
    if (slot.next >= 0) return false;
    const AnimatorLayerDef& def = controller_->Layers()[static_cast<size_t>(layer)];
    const AnimatorStateDef& current = def.states[static_cast<size_t>(slot.current)];
    auto start = [&](const AnimatorTransition& transition) {
        for (const AnimatorCondition& condition : transition.conditions) {
            // Triggers are used up only by a transition that is really taken; a failed check
            // leaves them set. They are cleared before BeginTransition, so a behaviour that sets
            // the trigger again on entry is not overruled. Bools keep their value.
            if (controller_->Parameters()[static_cast<size_t>(condition.parameter)].type ==
                AnimatorParameterType::Trigger) {
                playing->values[static_cast<size_t>(condition.parameter)].b = false;
            }
        }
        const float seconds =
            transition.fixedDuration ? transition.duration : transition.duration * current.length;
        BeginTransition(layer, transition.destination, seconds, transition.offset);
    };
    // A transition back into the playing state counts its exit time from where the state was entered: an
    // exit time at or before that point means the same point one loop later, so the state plays between
    // two entries instead of entering again in every pass.
    auto selfExit = [&](const AnimatorTransition& transition) {
        const float exit = transition.exitTime;
        // With an exit time of 0.5: entered at 0.2 the exit is 0.5, entered at 0.5 it is 1.5, and
        // entered at 1.7 it is 0.5 + 1 + 1 = 2.5.
        return exit > slot.entered ? exit : exit + std::floor(slot.entered - exit) + 1.0f;
    };
    for (const AnimatorTransition& transition : def.anyStateTransitions) {
        const bool self = transition.destination == slot.current;
        if (self && !transition.canTransitionToSelf) continue;
        // Any-state exit times are compared with the unwrapped time, also in looping states: once
        // the state has run past the exit time, this gate stays open.
        if (transition.hasExitTime && slot.time < (self ? selfExit(transition) : transition.exitTime))
            continue;
        if (!ConditionsHold(transition)) continue;
        start(transition);
        return true;
    }
    for (const AnimatorTransition& transition : current.transitions) {
        if (transition.hasExitTime) {
            // A looping state passes its exit time once per loop; otherwise (or past 1) once reached.
            if (transition.destination == slot.current) {
                if (slot.time < selfExit(transition)) continue;
            } else if (current.loop && transition.exitTime < 1.0f) {
                // Only the position within the loop counts: with an exit time of 0.75, a time of
                // 3.5 waits and 3.8 may leave.
                if (slot.time - std::floor(slot.time) < transition.exitTime) continue;
            } else if (slot.time < transition.exitTime) {
                continue;
            }
        }
        if (!ConditionsHold(transition)) continue;
        start(transition);
        return true;
    }
    return false;
}

// Layer times are normalised and events are in seconds, so the range is scaled by the state's
// length: 0.5 to 0.75 of a 2 second state is 1.0 to 1.5 seconds.
void Animator::FireEvents(int layer, int state, float from, float to) {
    const AnimatorStateDef& def =
        controller_->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    if (Node* node = GetNode())
        SendAnimationEvents(*node, def.events, from * def.length, to * def.length, def.length, def.loop);
}

// One layer's step, in a fixed order: advance the current state, advance the destination of a
// blend, finish the blend if it is due, look for a new transition, then call the behaviours'
// updates. Events send messages to the node, and code there may call Play or CrossFade, so the
// layer is read again after each FireEvents.
void Animator::UpdateLayer(int layer, float deltaTime) {
    Playing* playing = playing_.value.get();
    const AnimatorLayerDef& def = controller_->Layers()[static_cast<size_t>(layer)];
    {
        auto& slot = playing->layers[static_cast<size_t>(layer)];
        const int state = slot.current;
        // The first step after entering begins a hair before the entry time, so that an event
        // placed exactly there falls inside the range. A state entered at 0 starts from -0.000001.
        const float from = slot.fresh ? slot.time - 1e-6f : slot.time;
        // Converts seconds to normalised time: a step of 0.1 at speed 1.5 in a 2 second state adds
        // 0.075.
        slot.time += deltaTime * StateSpeed(layer, state) / def.states[static_cast<size_t>(state)].length;
        slot.fresh = false;
        FireEvents(layer, state, from, playing->layers[static_cast<size_t>(layer)].time);
    }
    // Tested only now, because an event of the current state may have begun or cut a blend. A
    // blend begun by such an event advances in this same pass; one begun by TryTransitions below
    // waits for the next.
    if (playing->layers[static_cast<size_t>(layer)].next >= 0) {
        auto& slot = playing->layers[static_cast<size_t>(layer)];
        const int next = slot.next;
        const float from = slot.nextFresh ? slot.nextTime - 1e-6f : slot.nextTime;
        slot.nextTime += deltaTime * StateSpeed(layer, next) / def.states[static_cast<size_t>(next)].length;
        slot.nextFresh = false;
        // The blend runs on the plain step, not on the states' speeds, so it also completes when
        // the animator's speed is 0.
        slot.elapsed += deltaTime;
        FireEvents(layer, next, from, playing->layers[static_cast<size_t>(layer)].nextTime);
        auto& now = playing->layers[static_cast<size_t>(layer)];
        // The event may have ended the blend, hence the new look at next. When the blend is
        // complete, the destination takes over as current with the time it has reached. It was
        // entered when the blend began, so only the old state's exit is reported, after the slot
        // is up to date.
        if (now.next >= 0 && now.elapsed >= now.duration) {
            const int old = now.current;
            const float oldTime = now.time;
            now.current = now.next;
            now.time = now.nextTime;
            now.entered = now.nextEntered;
            now.next = -1;
            CallExit(layer, old, oldTime);
        }
    }
    TryTransitions(layer);
    auto& slot = playing->layers[static_cast<size_t>(layer)];
    // Both states and their times are copied before the first update call, so a behaviour that
    // switches state there does not change which state gets the second call.
    const int current = slot.current;
    const float time = slot.time;
    const int next = slot.next;
    const float nextTime = slot.nextTime;
    CallUpdate(layer, current, time);
    if (next >= 0) CallUpdate(layer, next, nextTime);
}

// Binds in two parts. The bones are looked up once and stay until Rebind; the channels are rebuilt
// whenever the controller differs from the one they were made for. Null means the animator is on
// no node.
Animator::Rig* Animator::EnsureRig() {
    Node* node = GetNode();
    if (!node) return nullptr;
    if (!rig_.value) {
        rig_.value = std::make_unique<Rig>();
        Rig& rig = *rig_.value;
        for (size_t b = 0; b < rig.bones.size(); ++b) {
            const std::string_view name = HumanBoneName(static_cast<HumanBodyBones>(b));
            Node* bone = nullptr;
            for (const auto& [boneName, path] : bonePaths_) {
                if (boneName == name) bone = node->Find(path, true);
            }
            // A path from the template comes first. A bone without one, or whose path finds
            // nothing, is searched for among the descendants by its humanoid name.
            if (!bone) bone = node->FindDescendant(name, true);
            rig.bones[b] = bone;
            rig.human = rig.human || bone != nullptr;
        }
    }
    Rig& rig = *rig_.value;
    if (controller_ && rig.controller != controller_.get()) {
        std::vector<Rig::Channel> channels;
        for (const std::string& path : controller_->PosePaths()) {
            Node* target = nullptr;
            // A pose path that names a humanoid bone goes to the node bound for that bone, so one
            // controller fits rigs with different node names. Otherwise, or when that bone is
            // missing, it is read as a node path.
            if (auto bone = HumanBoneFromName(path)) target = rig.bones[static_cast<size_t>(*bone)].Get();
            if (!target) target = node->Find(path, true);
            if (!target) {
                Log::Warning("Animator on '{}': no node '{}' for controller '{}'", Name(), path,
                             controller_->Path());
            }
            Rig::Channel channel;
            // A node bound before keeps the pose it had then.
            for (const auto& old : rig.channels) {
                if (target && old.node.Get() == target) channel = old;
            }
            // Only a node not seen before has its bind pose read from where it stands now. A known
            // node may be in the middle of an animation, and reading it again would take that pose
            // for its rest pose.
            if (target && channel.node.Get() != target) {
                channel.node = target;
                channel.bindPosition = target->LocalPosition();
                channel.bindRotation = target->LocalRotation();
            }
            // Added even when no node was found, because PoseChannels refers to channels by
            // position; leaving one out would shift all that follow.
            channels.push_back(channel);
        }
        rig.channels = std::move(channels);
        rig.controller = controller_.get();
    }
    return &rig;
}

// Works out the whole pose in the channels first and writes the nodes at the end. Each layer
// blends over the result of the layers before it, so their order matters.
void Animator::ApplyPose() {
    Rig* rig = EnsureRig();
    if (!rig || rig->channels.empty()) return;
    const Playing& playing = *playing_.value;
    // Starting from the bind pose brings a node back to rest when the playing states no longer
    // pose it.
    for (auto& channel : rig->channels) {
        channel.position = channel.bindPosition;
        channel.rotation = channel.bindRotation;
    }
    const auto& layers = controller_->Layers();
    for (size_t l = 0; l < layers.size(); ++l) {
        const auto& slot = playing.layers[l];
        const float weight = l == 0 ? 1.0f : slot.weight;
        if (!(weight > 0.0f)) continue;
        // The share of the blend that is done: 0.1 of 0.4 seconds gives 0.25. The clamp covers a
        // step that overshoots.
        const float t = slot.next >= 0 && slot.duration > 0.0f
                            ? std::clamp(slot.elapsed / slot.duration, 0.0f, 1.0f)
                            : 0.0f;
        // Stores one state's pose as the from or to side and marks the channels it touched. A pose
        // may set only a position or only a rotation; the other part takes what the layers below
        // produced.
        auto gather = [&](int state, unsigned bit) {
            const auto& pose = layers[l].states[static_cast<size_t>(state)].pose;
            const auto& channels = controller_->PoseChannels(static_cast<int>(l), state);
            for (size_t i = 0; i < pose.size(); ++i) {
                auto& channel = rig->channels[static_cast<size_t>(channels[i])];
                const glm::vec3 position = pose[i].position.value_or(channel.position);
                const glm::quat rotation = pose[i].rotation.value_or(channel.rotation);
                if (bit == 1u) {
                    channel.fromPosition = position;
                    channel.fromRotation = rotation;
                } else {
                    channel.toPosition = position;
                    channel.toRotation = rotation;
                }
                channel.mark |= bit;
            }
        };
        // Mixes from and to by t, then lays the result over the lower layers by weight. With a
        // lower value of 0, from 2, to 4, t 0.25 and weight 0.5, the layer gives 2.5 and the
        // channel ends at 1.25. A side that did not pose the channel counts as the lower layers'
        // value. Clearing mark keeps a channel shared by both states from being blended twice.
        auto blend = [&](int state) {
            const auto& channels = controller_->PoseChannels(static_cast<int>(l), state);
            for (int index : channels) {
                auto& channel = rig->channels[static_cast<size_t>(index)];
                if (channel.mark == 0) continue;
                const glm::vec3 from = channel.mark & 1u ? channel.fromPosition : channel.position;
                const glm::quat fromRotation = channel.mark & 1u ? channel.fromRotation : channel.rotation;
                const glm::vec3 to = channel.mark & 2u ? channel.toPosition : channel.position;
                const glm::quat toRotation = channel.mark & 2u ? channel.toRotation : channel.rotation;
                const glm::vec3 layerPosition = slot.next >= 0 ? glm::mix(from, to, t) : from;
                const glm::quat layerRotation =
                    slot.next >= 0 ? Quat::Slerp(fromRotation, toRotation, t) : fromRotation;
                channel.position = glm::mix(channel.position, layerPosition, weight);
                channel.rotation =
                    weight >= 1.0f ? layerRotation : Quat::Slerp(channel.rotation, layerRotation, weight);
                channel.mark = 0;
            }
        };
        // Both states are gathered before either is blended: gather reads the lower layers' result
        // from the channel, and blend overwrites it.
        gather(slot.current, 1u);
        if (slot.next >= 0) gather(slot.next, 2u);
        blend(slot.current);
        if (slot.next >= 0) blend(slot.next);
    }
    for (const auto& channel : rig->channels) {
        Node* node = channel.node.Get();
        if (!node) continue;
        if (node->LocalPosition() != channel.position) node->SetLocalPosition(channel.position);
        if (node->LocalRotation() != channel.rotation) node->SetLocalRotation(channel.rotation);
    }
}

// Works out this pass's movement from layer 0 alone, stores it for DeltaPosition, DeltaRotation
// and Velocity, then lets the receivers or the node take it. Other layers add no root motion.
void Animator::ApplyRootMotion(float deltaTime) {
    Playing& playing = *playing_.value;
    const auto& slot = playing.layers[0];
    const auto& states = controller_->Layers()[0].states;
    const auto& current = states[static_cast<size_t>(slot.current)];
    const float speed = StateSpeed(0, slot.current);
    glm::vec3 velocity = current.rootVelocity * speed;
    glm::vec3 angular = current.rootAngularVelocity * speed;
    if (slot.next >= 0 && slot.duration > 0.0f) {
        const float t = std::clamp(slot.elapsed / slot.duration, 0.0f, 1.0f);
        const auto& next = states[static_cast<size_t>(slot.next)];
        const float nextSpeed = StateSpeed(0, slot.next);
        velocity = glm::mix(velocity, next.rootVelocity * nextSpeed, t);
        angular = glm::mix(angular, next.rootAngularVelocity * nextSpeed, t);
    }
    Node* node = GetNode();
    // The root velocity is in the node's own space, so the node's rotation turns the step into
    // world space: a velocity of (0, 0, 2) over 0.1 seconds moves the node 0.2 along its own z
    // axis.
    playing.deltaPosition = node->Rotation() * (velocity * deltaTime);
    playing.deltaRotation = Quat::Euler(angular * deltaTime);
    if (!IsFinite(playing.deltaPosition) || !IsFinite(playing.deltaRotation)) {
        // Root motion beyond what a float holds: this pass moves nothing (and reports no motion).
        WarnNonFinite(this, "Animator", "rootMotion");
        playing.deltaPosition = glm::vec3(0.0f);
        playing.deltaRotation = Quat::Identity();
    }
    // Stored before the receivers run, so that Velocity matches the new deltas inside
    // OnAnimatorMove.
    playing.lastStep = deltaTime;
    // A move receiver that is called takes over the motion: the animator then leaves the node
    // where the receiver put it, even with applyRootMotion_ set.
    const bool received = CallReceivers(false, [](const Receiver& r) { r.move->OnAnimatorMove(); });
    if (received || !applyRootMotion_) return;
    if (playing.deltaPosition == glm::vec3(0.0f) && playing.deltaRotation == Quat::Identity()) return;
    // The turn is a product of unit rotations; only the position can still overflow (a node near the
    // float's end).
    const glm::vec3 position = node->Position() + playing.deltaPosition;
    if (!IsFinite(position)) {
        WarnNonFinite(this, "Animator", "rootMotion");
        return;
    }
    // The turn is multiplied on the right, which applies it about the node's own axes and not the
    // world's.
    node->SetPositionAndRotation(position, node->Rotation() * playing.deltaRotation);
}

// One animation pass. An invisible animator under CullCompletely stops altogether, its time
// included; under the mode in between, states, events and root motion go on and only the pose is
// left out. The layers run before ApplyPose so that the pose shows the times of this frame.
void Animator::Evaluate(float deltaTime) {
    if (!controller_ || !GetNode() || playback_) return;
    if (!visible_ && cullingMode_ == AnimatorCullingMode::CullCompletely) return;
    // A bad step counts as 0 and does not skip the pass: time stands still, but transitions are
    // still tested and behaviours updated.
    if (!IsFinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    Playing* playing = EnsurePlaying();
    EnsureRig();
    const auto controller = controller_;  // a hook may swap the controller; this pass finishes on the old one
    for (int l = 0; l < static_cast<int>(controller->Layers().size()); ++l) {
        // A hook in an earlier layer may have replaced the controller or disabled the animator,
        // which drops Playing. The pass then ends here, without the remaining layers, the pose or
        // the root motion.
        if (playing_.value.get() != playing || controller_ != controller) return;
        UpdateLayer(l, deltaTime);
    }
    if (playing_.value.get() != playing || controller_ != controller) return;
    if (visible_ || cullingMode_ == AnimatorCullingMode::AlwaysAnimate) ApplyPose();
    ApplyRootMotion(deltaTime);
}

glm::vec3 Animator::DeltaPosition() const {
    return playing_.value ? playing_.value->deltaPosition : glm::vec3(0.0f);
}

glm::quat Animator::DeltaRotation() const {
    return playing_.value ? playing_.value->deltaRotation : Quat::Identity();
}

// Zero before the first pass and after a step of 0, which also avoids dividing by 0.
glm::vec3 Animator::Velocity() const {
    if (!playing_.value || !(playing_.value->lastStep > 0.0f)) return glm::vec3(0.0f);
    return playing_.value->deltaPosition / playing_.value->lastStep;
}

// --- humanoid rig and IK ------------------------------------------------------------------------------

bool Animator::IsHuman() const {
    // Binding is put off until someone asks, so this const query may build the rig; the cast
    // allows that. GetBoneTransform does the same.
    Rig* rig = const_cast<Animator*>(this)->EnsureRig();
    return rig && rig->human;
}

Node* Animator::GetBoneTransform(HumanBodyBones bone) const {
    Rig* rig = const_cast<Animator*>(this)->EnsureRig();
    const auto index = static_cast<size_t>(bone);
    // The array has LastBone entries, so passing LastBone itself, or a value beyond it, gives
    // null.
    if (!rig || index >= rig->bones.size()) return nullptr;
    return rig->bones[index].Get();
}

namespace {

struct Chain {
    HumanBodyBones upper, lower, end;
};

// The order must match the values of AvatarIKGoal: the goals array and this table are read with
// the same index.
constexpr std::array<Chain, 4> kChains = {{
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand},
}};

/// Stores a weight held to 0..1; one that is not finite is refused and the slot keeps its weight.
void SetWeight(float& slot, float value, const void* owner, std::string_view field) {
    if (AssignFinite(slot, value, owner, "Animator", field)) slot = std::clamp(slot, 0.0f, 1.0f);
}

}  // namespace

// Meant to be called from OnAnimatorIK. SolveIK clears the goals just before it calls the
// receivers, so one set at another time is gone before it is solved. The same holds for the
// rotation, the hint and the weights.
void Animator::SetIKPosition(AvatarIKGoal goal, glm::vec3 position) {
    if (Playing* playing = EnsurePlaying()) {
        auto& slot = playing->goals[static_cast<size_t>(goal)];
        if (AssignFinite(slot.position, position, this, "Animator", "ikPosition")) slot.positionSet = true;
    }
}

void Animator::SetIKRotation(AvatarIKGoal goal, glm::quat rotation) {
    if (Playing* playing = EnsurePlaying()) {
        auto& slot = playing->goals[static_cast<size_t>(goal)];
        if (AssignFinite(slot.rotation, rotation, this, "Animator", "ikRotation")) slot.rotationSet = true;
    }
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    if (Playing* playing = EnsurePlaying())
        SetWeight(playing->goals[static_cast<size_t>(goal)].positionWeight, weight, this, "ikPositionWeight");
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (Playing* playing = EnsurePlaying())
        SetWeight(playing->goals[static_cast<size_t>(goal)].rotationWeight, weight, this, "ikRotationWeight");
}

void Animator::SetIKHintPosition(AvatarIKGoal goal, glm::vec3 position) {
    if (!IsFinite(position)) {
        WarnNonFinite(this, "Animator", "ikHintPosition");
        return;
    }
    if (Playing* playing = EnsurePlaying()) playing->goals[static_cast<size_t>(goal)].hint = position;
}

// Gives the goal if one was set, else where the limb's end bone is, else the node's position, and
// zero without a node. A receiver can thus read the animated position and adjust it.
glm::vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    if (playing_.value && playing_.value->goals[static_cast<size_t>(goal)].positionSet) {
        return playing_.value->goals[static_cast<size_t>(goal)].position;
    }
    Node* end = GetBoneTransform(kChains[static_cast<size_t>(goal)].end);
    return end ? end->Position() : (GetNode() ? GetNode()->Position() : glm::vec3(0.0f));
}

glm::quat Animator::GetIKRotation(AvatarIKGoal goal) const {
    if (playing_.value && playing_.value->goals[static_cast<size_t>(goal)].rotationSet) {
        return playing_.value->goals[static_cast<size_t>(goal)].rotation;
    }
    Node* end = GetBoneTransform(kChains[static_cast<size_t>(goal)].end);
    return end ? end->Rotation() : Quat::Identity();
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return playing_.value ? playing_.value->goals[static_cast<size_t>(goal)].positionWeight : 0.0f;
}

void Animator::SetLookAtPosition(glm::vec3 position) {
    if (Playing* playing = EnsurePlaying())
        AssignFinite(playing->lookAt, position, this, "Animator", "lookAtPosition");
}

// Each weight is checked and clamped on its own, so one refused value does not keep the others
// from being stored.
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    (void)eyesWeight;  // the rig has no eye bones
    if (Playing* playing = EnsurePlaying()) {
        SetWeight(playing->lookWeight, weight, this, "lookAtWeight");
        SetWeight(playing->lookBody, bodyWeight, this, "lookAtBodyWeight");
        SetWeight(playing->lookHead, headWeight, this, "lookAtHeadWeight");
        SetWeight(playing->lookClamp, clampWeight, this, "lookAtClampWeight");
    }
}

// Lets the receivers set goals layer by layer, then bends the bound bones toward them. It needs at
// least one humanoid bone. Culling is stricter here than in Evaluate: an invisible animator is
// solved only under AlwaysAnimate.
void Animator::SolveIK() {
    if (!controller_ || playback_ || !GetNode()) return;
    if (!visible_ && cullingMode_ != AnimatorCullingMode::AlwaysAnimate) return;
    Rig* rig = EnsureRig();
    if (!rig || !rig->human) return;
    const auto& layers = controller_->Layers();
    for (size_t l = 0; l < layers.size(); ++l) {
        if (!layers[l].ikPass) continue;
        Playing* playing = EnsurePlaying();
        // Each layer with an IK pass starts without goals, so receivers must set positions and
        // weights again every time. The look-at point itself is kept, but without a new weight it
        // has no effect.
        for (auto& goal : playing->goals) goal = Playing::Goal{};
        playing->lookWeight = 0.0f;
        const bool any =
            CallReceivers(true, [l](const Receiver& r) { r.ik->OnAnimatorIK(static_cast<int>(l)); });
        if (!any || playing_.value.get() != playing) continue;
        if (playing->lookWeight > 0.0f) {
            // The clamp narrows how far a bone may turn: 0 allows 180 degrees, 0.5 allows 90 and 1
            // allows none.
            const float maxDegrees = 180.0f * (1.0f - playing->lookClamp);
            Node* spine[] = {rig->bones[static_cast<size_t>(HumanBodyBones::Spine)].Get(),
                             rig->bones[static_cast<size_t>(HumanBodyBones::Chest)].Get()};
            // The body's share is divided among the spine bones that exist: a look weight of 0.8
            // and a body weight of 0.5 give 0.2 to each of two bones, or 0.4 to a single one.
            const int count = (spine[0] ? 1 : 0) + (spine[1] ? 1 : 0);
            for (Node* bone : spine) {
                if (bone && count > 0)
                    TurnToward(*bone, playing->lookAt, playing->lookWeight * playing->lookBody / count,
                               maxDegrees);
            }
            if (Node* head = rig->bones[static_cast<size_t>(HumanBodyBones::Head)].Get()) {
                TurnToward(*head, playing->lookAt, playing->lookWeight * playing->lookHead, maxDegrees);
            }
        }
        // The limbs come after the look-at, since turning the spine also moves the nodes below it,
        // and a hand placed earlier would be carried off its goal.
        for (size_t g = 0; g < kChains.size(); ++g) {
            const auto& goal = playing->goals[g];
            Node* upper = rig->bones[static_cast<size_t>(kChains[g].upper)].Get();
            Node* lower = rig->bones[static_cast<size_t>(kChains[g].lower)].Get();
            Node* end = rig->bones[static_cast<size_t>(kChains[g].end)].Get();
            // A limb needs all three bones. If one is missing, its rotation goal is left out along
            // with its position goal.
            if (!upper || !lower || !end) continue;
            if (goal.positionSet && goal.positionWeight > 0.0f) {
                SolveTwoBoneIK(*upper, *lower, *end, goal.position, goal.hint, goal.positionWeight);
            }
            // Blends from the rotation the end has at this point, after the position solve, toward
            // the goal in world space.
            if (goal.rotationSet && goal.rotationWeight > 0.0f) {
                // A goal rotation of length 0 has no direction to turn to.
                const glm::quat rotation = Quat::Slerp(end->Rotation(), goal.rotation, goal.rotationWeight);
                if (IsFinite(rotation)) {
                    end->SetRotation(rotation);
                } else {
                    WarnNonFinite(this, "Animator", "ikRotation");
                }
            }
        }
    }
}

// Forgets the bones and the bind poses and looks them up again. The nodes' present pose becomes
// the new rest pose, so the moment of the call matters. What is playing is not touched.
void Animator::Rebind() {
    rig_.value.reset();
    EnsureRig();
}

// --- lifetime ------------------------------------------------------------------------------------------

void Animator::Awake() {
    // The rig binds on first use (the first pass, or a bone query), once the template's children exist.
}

void Animator::OnEnable() {
    // Asks for the system with create set, so the first animator enabled in a loop makes it.
    // OnDisable and the destructor ask without it.
    if (auto* system = AnimationSystem::Current(true)) system->Add(*this);
}

void Animator::OnDisable() {
    // The rig is kept, so the bind poses read at the first binding still hold when the animator is
    // enabled again.
    if (auto* system = AnimationSystem::Current(false)) system->Remove(*this);
    // Like a fresh start: enabled again, the animator plays its default states with default parameters.
    playing_.value.reset();
}

}  // namespace engine
