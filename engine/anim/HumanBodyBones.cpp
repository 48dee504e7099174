/*
 * Converts between humanoid bones and their names through one table, indexed by the enum's value
 * in one direction and searched linearly in the other.
 */
#include "engine/anim/HumanBodyBones.h"

#include <array>

namespace engine {

namespace {

// The order must match HumanBodyBones, since the position is the enum value.
constexpr std::array<std::string_view, static_cast<size_t>(HumanBodyBones::LastBone)> kNames = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
    "LeftFoot",     "RightFoot",     "Spine",         "Chest",        "Neck",
    "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand",      "RightHand",
};

}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
    const auto index = static_cast<size_t>(bone);
    // LastBone and out-of-range values, negative ones included once cast to size_t, give an empty
    // name.
    return index < kNames.size() ? kNames[index] : std::string_view();
}

std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
    }
    return std::nullopt;
}

}  // namespace engine
