#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/StateMachineBehaviour.h"

namespace engine {

/// The hash animators use for parameter, state and tag names (32-bit FNV-1a), as `Animator::StringToHash`.
int AnimatorHash(std::string_view name);

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A parameter declared by a controller, with its starting value.
struct AnimatorParameterDef {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// How a condition compares its parameter: If / IfNot for bools and triggers, the rest for numbers.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = 0;  ///< index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

/// A transition to another state of the same layer. It starts when every condition holds and, with an exit
/// time, once the source state reached that normalised time; it then blends for `duration` (seconds, or
/// source-state lengths when not fixed) while both states play.
struct AnimatorTransition {
    int destination = 0;  ///< state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool fixedDuration = true;
    float offset = 0.0f;               ///< normalised time the destination starts at
    bool canTransitionToSelf = false;  ///< any-state transitions only
};

/// One bone of a state's pose: a node path below the animator (or a humanoid bone name) and what it sets.
struct AnimatorPoseEntry {
    std::string path;
    std::optional<glm::vec3> position;
    std::optional<glm::quat> rotation;
};

/// A message a state sends to the animator's node when its playback passes a time, once per loop.
struct AnimatorEventDef {
    enum class Argument { None, Int, Float, String };
    float time = 0.0f;  ///< seconds into the state
    std::string message;
    Argument argument = Argument::None;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

class Node;

/// The most loops of a repeating playback whose events one update sends: a long frame, a high speed or a
/// very short loop passes more, and only the events of the latest loops are sent, so the work of a frame
/// stays bounded.
inline constexpr int MaxEventLoopsPerUpdate = 4;

/// Sends the messages of the events whose time lies in (from, to], in seconds of playback; a repeating
/// playback of the given length passes each event once per loop (of at most MaxEventLoopsPerUpdate loops),
/// one that does not repeat passes each event once.
void SendAnimationEvents(Node& node, const std::vector<AnimatorEventDef>& events, float from, float to,
                         float length, bool repeats);

struct AnimatorStateDef {
    std::string name;
    std::string tag;
    int nameHash = 0;
    int fullPathHash = 0;  ///< of "<layer>.<state>"
    int tagHash = 0;
    float length = 1.0f;  ///< seconds at speed 1, at least AnimatorController::MinStateLength
    float speed = 1.0f;
    int speedParameter = -1;  ///< a float parameter multiplying the speed, -1 for none
    bool loop = false;
    std::vector<AnimatorPoseEntry> pose;
    glm::vec3 rootVelocity{0.0f};          ///< root motion, units per second in the animator's space
    glm::vec3 rootAngularVelocity{0.0f};   ///< root rotation, Euler degrees per second
    std::vector<AnimatorEventDef> events;  ///< sorted by time
    std::vector<AnimatorTransition> transitions;
    std::vector<std::shared_ptr<const StateMachineBehaviour>>
        behaviours;  ///< prototypes, cloned per animator
};

/// A layer: its own state machine, blended over the layers below it by its weight.
struct AnimatorLayerDef {
    std::string name;
    float weight = 1.0f;
    bool ikPass = false;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    /// The state of a name or full path ("Base.Idle"), -1 when absent.
    int FindState(std::string_view name) const;
    /// The state of a name hash or full-path hash, -1 when absent.
    int FindStateByHash(int hash) const;
};

/// An animator controller asset: parameters and layers of states, read from JSON and shared by every animator
/// that plays it (read-only once loaded).
class AnimatorController {
public:
    /// The shortest state length in seconds: a shorter positive "length" is read as this, so a looping
    /// state cannot wrap thousands of times a frame.
    static constexpr float MinStateLength = 0.01f;

    /// Reads a controller; none with the reason on the first problem (the text names the field path).
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& json, std::string path,
                                                           std::string& error);
    /// Loads "<path>.json" under the assets root once and caches it (dropped when the assets root changes);
    /// null with an error line naming the file for a missing or malformed controller.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    /// Drops the cache.
    static void ClearCache();

    /// The resource path the controller was read from (the name given to Parse).
    const std::string& Path() const { return path_; }
    /// The parameters with their types and defaults, in file order.
    const std::vector<AnimatorParameterDef>& Parameters() const { return parameters_; }
    /// The layers, base layer first.
    const std::vector<AnimatorLayerDef>& Layers() const { return layers_; }
    /// Index of a parameter hash, -1 when absent.
    int FindParameter(int hash) const;
    /// Index of a layer name, -1 when absent.
    int FindLayer(std::string_view name) const;
    /// Every distinct pose path of every state, in first-use order: the bones an animator binds.
    const std::vector<std::string>& PosePaths() const { return posePaths_; }
    /// For layer l and state s, the index into PosePaths() of each pose entry.
    const std::vector<int>& PoseChannels(int layer, int state) const;

private:
    std::string path_;
    std::vector<AnimatorParameterDef> parameters_;
    std::vector<std::pair<int, int>> parameterIndex_;  ///< (hash, index), sorted by hash
    std::vector<AnimatorLayerDef> layers_;
    std::vector<std::string> posePaths_;
    std::vector<std::vector<std::vector<int>>> poseChannels_;
};

}  // namespace engine
