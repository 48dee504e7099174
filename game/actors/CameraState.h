#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace game {

/// Where a camera state turns about: a fixed point above the character, or one of its shoulders.
enum class Pivot : int {
    constant = 0,
    rightShoulder = 1,
    leftShoulder = 2,
};

/// One look of the battle camera: where it sits behind the character, how wide it sees and how far the
/// player may drag the view away from the character's line. The camera blends toward the state it picks
/// for what the character does (`CameraStates`).
struct CameraState {
    /// Camera offset from the pivot, in the view's rotation.
    glm::vec3 Offset{0.0f};
    /// Extra orientation the camera eases toward (degrees; kept for templates).
    glm::vec3 Orientation{0.0f};
    /// What the pivot is: a constant point (`ConstantPivot`) or a shoulder of the character.
    game::Pivot Pivot = game::Pivot::constant;
    /// The pivot in the character's frame when `Pivot` is constant.
    glm::vec3 ConstantPivot{0.0f};
    /// Vertical field of view in degrees.
    float FOV = 60.0f;
    /// Limits of the player's drag offsets: x pitch, y yaw (degrees).
    glm::vec2 MinAngle{-45.0f, -65.0f};
    glm::vec2 MaxAngle{45.0f, 65.0f};
    /// Near clip distance.
    float NearClip = 0.5f;
    /// How much of the drag offsets the view follows (x pitch, y yaw; 1 follows all of it).
    glm::vec2 FollowVelocity{0.3f, 0.35f};
    /// The mirrored look (hands switched) uses the three mirror fields below instead of flipping the
    /// state left to right.
    bool CustomMirror = false;
    glm::vec3 MirrorOffset{0.0f};
    game::Pivot MirrorPivot = game::Pivot::constant;
    glm::vec3 MirrorConstantPivot{0.0f};
};

}  // namespace game
