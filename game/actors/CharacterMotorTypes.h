#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Handle.h"

namespace engine {
class Node;
}

namespace game {

/// One movement command of a driver: where to go and how strongly. Moving when (Direction x Magnitude)
/// has a squared length above 0.1; running at 0.6 < Magnitude <= 1.1; sprinting above 1.1.
struct CharacterMovement {
    /// World direction of the movement (need not be normalised).
    glm::vec3 Direction{0.0f};
    /// 0 stands, 0.5 walks, 1 runs, 2 sprints.
    float Magnitude = 0.0f;
    /// Seconds of movement the command asks for before a stop is accepted.
    float MinDuration = 0.0f;
    /// The driver has slowed the command down (kept for the drivers; the motor does not read it).
    bool IsSlowedDown = false;

    CharacterMovement() = default;
    CharacterMovement(glm::vec3 direction, float magnitude, float minDuration = 0.0f,
                      bool isSlowedDown = false)
        : Direction(direction), Magnitude(magnitude), MinDuration(minDuration), IsSlowedDown(isSlowedDown) {}

    /// Direction x Magnitude.
    glm::vec3 Value() const { return Direction * Magnitude; }
    bool IsMoving() const;
    bool IsRunning() const { return IsMoving() && Magnitude > 0.6f && Magnitude <= 1.1f; }
    bool IsSprinting() const { return IsMoving() && Magnitude > 1.1f; }
};

/// A scripted process started by `InputProcess`: an animation trigger and what the character may do
/// meanwhile.
struct CharacterProcess {
    /// Fired on start when not empty.
    std::string AnimationTrigger;
    /// The character may aim during the process.
    bool CanAim = false;
    /// The character may move during the process (else only the ground is followed).
    bool CanMove = false;
    /// The potential cover is dropped while the process runs.
    bool LeaveCover = false;
};

/// The gait reported to walk listeners.
enum class WalkMode { None = 0, Walk = 1, Run = 2, Sprint = 3 };

/// Where the weapon in hand is in its equip cycle.
enum class WeaponEquipState { Unequipped = 0, Equipping = 1, Equipped = 2, Unequipping = 3 };

/// Which hands fire (flags).
enum class WeaponFireSlot {
    Right = 1,
    Left = 2,
    All = 3,
    SecondaryRight = 4,
    SecondaryLeft = 8,
    SecondaryAll = 12
};

/// The footstep material of a character.
enum class MotorPhysicalMaterial { Normal = 0, Metal = 1 };

/// Seconds between cover searches by state.
struct CoverUpdateSettings {
    float IdleNonCover = 10.0f;
    float IdleCover = 2.0f;
    float MovingNonCover = 0.5f;
    float MovingCover = 0.1f;
};

/// How the character takes, holds and leaves cover (distances in units, angles in degrees).
struct CharacterCoverSettings {
    bool CanUseTallCorners = true;
    bool CanUseLowCorners = false;
    float ExitBack = 120.0f;
    float LowCapsuleHeight = 0.75f;
    float LowAimCapsuleHeight = 1.25f;
    float LowRotationSpeed = 10.0f;
    float TallRotationSpeed = 15.0f;
    float EnterDistance = 0.15f;
    float LeaveDistance = 0.25f;
    float ClimbDistance = 0.5f;
    float MinCrouchDistance = 0.2f;
    float MaxCrouchDistance = 1.5f;
    float PivotSideMargin = 0.5f;
    float CornerAimTriggerDistance = 0.6f;
    float TallSideEnterRadius = 0.15f;
    float TallSideLeaveRadius = 0.05f;
    float LeftTallCornerOffset = 0.2f;
    float RightTallCornerOffset = 0.2f;
    float LowSideEnterRadius = 0.3f;
    float LowSideLeaveRadius = 0.2f;
    float LeftLowCornerOffset = 0.4f;
    float RightLowCornerOffset = 0.4f;
    float DirectionChangeDelay = 0.25f;
    glm::vec3 CornerOffset{0.8f, 0.0f, 0.0f};
    CoverUpdateSettings Update;
};

/// Aim limits and the movement error of guns.
struct CharacterAimSettings {
    float MaxAimAngle = 60.0f;
    float WalkError = 2.5f;
    float RunError = 4.0f;
    float SprintError = 6.0f;
    float RotationSpeed = 4.0f;
};

/// Turn speeds by state (easing rates).
struct CharacterTurnSettings {
    float StandingRotationSpeed = 5.0f;
    float RunningRotationSpeed = 5.0f;
    float MeleeIdleRotationSpeed = 7.0f;
    float MeleeAttackRotationSpeed = 10.0f;
    float SprintingRotationSpeed = 20.0f;
    float GrenadeRotationSpeed = 20.0f;
};

/// How long a hit reaction holds the IK reaction, and how hard.
struct CharacterHitResponseSettings {
    float Wait = 0.5f;
    float Strength = 20.0f;
};

/// The jump (no driver of the game asks for one; the machinery is kept).
struct CharacterJumpSettings {
    float Strength = 6.0f;
    float Speed = 5.0f;
    float CapsuleHeight = 1.0f;
    float HeightDuration = 0.75f;
    float RotationSpeed = 50.0f;
};

/// The dodge roll.
struct CharacterRollSettings {
    float CapsuleHeight = 1.0f;
    float RotationSpeed = 10.0f;
};

/// Climbing or vaulting over a low cover: the capsule height while climbing, the scales of the
/// animation's motion and the normalised times at which the push and the collision switch.
struct CharacterClimbSettings {
    float CapsuleHeight = 1.5f;
    float VerticalScale = 1.0f;
    float HorizontalScale = 1.05f;
    float Push = 0.5f;
    float PushOn = 0.6f;
    float PushOff = 0.9f;
    float CollisionOff = 0.3f;
    float CollisionOn = 0.7f;

    /// The vault's defaults.
    static CharacterClimbSettings Vault() { return {1.5f, 1.3f, 1.4f, 0.0f, 0.0f, 1.0f, 0.1f, 0.7f}; }
};

/// The hand grenades and their throw.
struct GrenadeSettings {
    /// Grenade object in the left hand (none: no grenade).
    engine::Handle<engine::Node> Left;
    /// Grenade object in the right hand.
    engine::Handle<engine::Node> Right;
    float MaxVelocity = 10.0f;
    float Gravity = 12.5f;
    float Step = 0.05f;
    glm::vec3 StandingOrigin{0.33f, 1.88f, 0.0f};
    glm::vec3 CrouchOrigin{0.5f, 1.43f, 0.0f};
    bool DropOnHit = true;
};

/// Shoulder points the camera follows.
struct CharacterShoulderSettings {
    glm::vec3 Standing{0.0f, 1.4f, 0.0f};
    glm::vec3 Crouching{0.0f, 0.9f, 0.0f};
};

/// The character IK (look-at and feet on the ground).
struct IKSettings {
    bool Enabled = true;
    int MinIterations = 2;
    int MaxIterations = 10;
    float Delay = 0.0f;
    engine::Handle<engine::Node> LeftHandOverride;
    engine::Handle<engine::Node> RightHandOverride;
    engine::Handle<engine::Node> HitBoneOverride;
    engine::Handle<engine::Node> SightOverride;
};

}  // namespace game
