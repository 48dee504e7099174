#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// The bones of a humanoid rig, found by name in a character's template.
enum class HumanBodyBones {
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LastBone,
};

/// The limbs an IK pass can steer: the end bone of a two-bone chain.
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

/// The bone's name as templates and controllers write it ("Head", "LeftUpperArm").
std::string_view HumanBoneName(HumanBodyBones bone);
/// The bone of a name, none for another name.
std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name);

}  // namespace engine
