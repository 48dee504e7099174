#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "game/actors/HeadTrack.h"
#include "game/actors/IKSolver.h"

namespace engine {
class Animator;
}

namespace game {

class Actor;
class BaseGun;

/// Poses a shooting humanoid's upper body toward its aim after the animation: the aiming arm and hand
/// turn so that the gun points at `AimPosition`, the support hand is put on the gun's grip
/// (`BaseGun::LeftHandDefault`) by two-bone IK, and the head track turns spine and head toward the aim.
/// It reads the motor's gun, reload and crouch state; its owner (the `AimIK` component) creates it with
/// the actor, starts it once the rig exists, keeps `AimPosition`, `IsAiming` and `IsZooming` up to date
/// and calls `OnLateUpdate` once a frame on the freshly animated pose.
///
/// Weights ease in and out: `aimWeight` toward 1 while aiming is possible (factor frame time x 10), the
/// arm's `rightRotationWeight` toward `aimWeight` (factor frame time), the support hand's `lIKWeight`
/// toward 1 at rate 10 while aiming and not reloading, else toward 0 at rate 25. The aim is blocked when
/// a sphere of `checkAimRadius` swept `minDistanceToAim` from the head toward the aim meets an obstacle
/// of `blockAimLayer` (the character's own colliders are passed over). A missing rig bone, gun or aim
/// point makes each step do nothing; a rotation that comes out not a number is never applied.
class ShooterManager {
public:
    explicit ShooterManager(Actor* actor);
    ShooterManager(const ShooterManager&) = delete;
    ShooterManager& operator=(const ShooterManager&) = delete;
    virtual ~ShooterManager() = default;

    /// Finds the hands and upper arms, makes "aimAngleReference" on the head (turned like the actor) and
    /// starts the head track.
    void OnStart();
    /// Once a frame after the animation pose (only after OnStart): OnUpdateAimPosition, then the aim.
    void OnLateUpdate();

    /// Scope view off, zoom toggled.
    void SwitchScopeViewInput();
    /// Zoom off.
    void CloseScopeViewInput();

    // Derived state.
    /// The motor's animator (null without one).
    engine::Animator* animator() const;
    /// Characters, shields and force fields.
    int damageLayer() const;
    /// The motor fires.
    bool IsAttacking() const;
    bool IsCrouching() const;
    bool IsReloading() const;
    /// Never: the scope view is the camera's.
    bool HaveScope() const { return false; }
    /// The gun of the motor's weapon in hand (null without one).
    BaseGun* weapon() const;
    glm::vec3 AimAngleReferencePosition() const;
    bool IsShooting() const { return currentShotTime > 0.0f; }

    /// Hip fire: counts aimTimming down by the frame time while it is above 0.
    virtual void AimInput();
    /// aimTimming = 0.
    virtual void ReloadInput();
    virtual void SwitchCameraSide();
    /// CheckAimConditions, the head track, the right arm and hand, the support hand.
    virtual void UpdateAimBehaviour();
    /// Puts the support hand on the gun's grip (left: the left hand aims, the right one grips).
    virtual void UpdateArmsIK(bool left);
    virtual void RotateAimArm(bool left);
    virtual void RotateAimHand(bool left);
    virtual void CheckAimConditions();
    /// The aim lies within 90 degrees of the character's forward.
    virtual bool IsAimAlignWithForward() const;
    virtual void UpdateHeadTrack();

    bool isCameraRightSwitched = false;
    engine::Handle<engine::Node> leftHand;
    engine::Handle<engine::Node> rightHand;
    engine::Handle<engine::Node> leftUpperArm;
    engine::Handle<engine::Node> rightUpperArm;
    glm::vec3 AimPosition{0.0f};
    glm::vec3 AimBlockPosition{0.0f};
    bool aimConditions = false;
    float lIKWeight = 0.0f;
    float rightRotationWeight = 0.0f;
    float aimWeight = 0.0f;
    /// Hip-fire aim time left.
    float aimTimming = 0.0f;
    glm::quat handRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat upperArmRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<IKSolver> leftIK;
    std::unique_ptr<IKSolver> rightIK;
    HeadTrack headTrack;
    engine::Handle<engine::Node> aimAngleReference;
    glm::vec3 ikRotationOffset{0.0f};
    glm::vec3 ikPositionOffset{0.0f};
    glm::vec3 ikRotationOffsetR{0.0f};
    glm::vec3 ikPositionOffsetR{0.0f};
    glm::vec3 ikRotationOffsetL{0.0f};
    glm::vec3 ikPositionOffsetL{0.0f};
    float smoothArmIKRotation = 30.0f;
    float maxAimAngle = 60.0f;
    bool hipfireShot = false;
    int blockAimLayer = 0;
    float minDistanceToAim = 1.0f;
    float checkAimRadius = 0.1f;
    float currentShotTime = 0.0f;
    bool isStarted = false;
    bool IsScoping = false;
    bool IsZooming = false;
    bool IsAiming = false;
    bool IsAimBlocking = false;
    std::function<void()> OnUpdateAimPosition;
    std::function<void()> OnScopeCloseListener;

private:
    /// The aimed rotation of a bone: the turn taking the gun's forward onto the aim (raised by `raise`
    /// degrees about the gun's right), blended with the bone's current rotation by rightRotationWeight.
    glm::quat aimedRotation(const engine::Node& bone, const BaseGun& gun, float raise) const;
    /// The aim lies more than maxAimAngle off the head's forward and no scope is up.
    bool isAimTooFarOff() const;

    Actor* actor_ = nullptr;
    /// The arm and hand were turned in the frame before (their smoothed rotations carry on from there).
    bool armDriven_ = false;
    bool handDriven_ = false;
};

}  // namespace game
