#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "engine/anim/HumanBodyBones.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace engine {
class Animator;
}

namespace game {

/// Two-bone inverse kinematics on a limb of the posed skeleton (upper bone -> middle bone -> end bone),
/// solved at once when asked, not in the animator's IK pass: the aim IK uses it to put the support hand
/// on the gun after the arms were turned toward the aim.
///
/// The middle joint is placed from the two bone lengths and the distance to the target, that distance
/// held between 1.001 x the difference and 0.999 x the sum of the lengths: an unreachable target
/// stretches the limb to 0.999 of its length, never quite straight, so the bend keeps its side (toward
/// the hint, or the side the limb bends to now). Every turn is blended with the weight; a pose that
/// comes out not finite is not applied.
///
/// Built on a rig, the solver also makes the hidden reference nodes "<end>Ref", "<middle>Ref" and their
/// children "<end>Offset", "<middle>Offset" under the root (`CreateBones`), through which `AnimationToIK`
/// puts the limb back on the pose it had when the references were last copied. A rig without the limb's
/// bones gives a solver that does nothing.
class IKSolver {
public:
    /// A solver on the given bones (root: the character's node, where the reference nodes go).
    IKSolver(engine::Node* root, engine::Node* rootBone, engine::Node* middleBone, engine::Node* endBone);
    /// A solver on a humanoid limb of the animator's rig: left foot, right foot, left hand or right hand
    /// (the upper limb, the lower limb and the hand or foot).
    IKSolver(engine::Animator* animator, engine::AvatarIKGoal goal);
    IKSolver(const IKSolver&) = delete;
    IKSolver& operator=(const IKSolver&) = delete;
    virtual ~IKSolver() = default;

    /// True when the three bones exist.
    bool IsValid() const;

    /// The weight in use (0..1).
    virtual float ikWeight() const { return _weight; }
    /// Sets the weight (held to 0..1; a value that is not a number keeps the old one).
    virtual void SetIKWeight(float weight);
    /// Copies the end and middle bones' poses into their references, then reaches for the end offset's
    /// pose with the middle offset as hint.
    virtual void AnimationToIK();
    /// Bends the limb so that the end bone reaches the target (only with a weight above 0); the hint is
    /// used once and then cleared.
    virtual void SetIKPosition(glm::vec3 target);
    /// Blends the end bone's world rotation toward the rotation by the weight.
    virtual void SetIKRotation(glm::quat rotation);
    /// The point the middle joint should bend toward in the next SetIKPosition.
    virtual void SetIKHintPosition(glm::vec3 position);
    /// The hint set, none when none is.
    virtual std::optional<glm::vec3> GetHintPosition() const { return hintPosition; }

    /// Makes the reference nodes under the root (once; they are kept with the character).
    void CreateBones();

    engine::Handle<engine::Node> root;
    engine::Handle<engine::Node> rootBone;
    engine::Handle<engine::Node> middleBone;
    engine::Handle<engine::Node> endBone;
    engine::Handle<engine::Node> endBoneRef;
    engine::Handle<engine::Node> middleBoneRef;
    engine::Handle<engine::Node> endBoneOffset;
    engine::Handle<engine::Node> middleBoneOffset;
    /// Names of the reference nodes: "<tag>Ref" and "<tag>Offset".
    std::string middleTag;
    std::string endTag;
    float _weight = 0.0f;
    std::optional<glm::vec3> hintPosition;
};

}  // namespace game
