/*
 * Bends an animated humanoid's arms, hands and head toward an aim point each frame. `OnStart`
 * looks up the bones and opens the gate for `OnLateUpdate`, which refreshes the aim through the
 * callback and then runs `UpdateAimBehaviour`. There `CheckAimConditions` decides whether aiming
 * is possible and eases `aimWeight`, and the arm, hand and support-hand steps act on that result.
 * The smoothed rotations and weights live in members between frames, because the steps blend from
 * them onto a pose that the animation has rewritten. The gun, the reload state and the firing
 * state are read from the actor's motor on demand.
 */
#include "game/actors/ShooterManager.h"

#include <array>
#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseGun.h"
#include "game/core/Layers.h"

namespace game {

using engine::HumanBodyBones;
using engine::Mathf;
using engine::Quat;

namespace {

/// The aim-block sweep's hits; the character's own colliders may take a few places.
std::array<engine::RaycastHit, 16> blockHits;

// A missing node on either side counts as foreign, so a hit without a node blocks the aim.
bool IsOwn(const engine::Node* hit, const engine::Node* own) {
    return hit && own && (hit == own || hit->IsChildOf(*own));
}

}  // namespace

ShooterManager::ShooterManager(Actor* actor)
    : headTrack(actor), blockAimLayer(Layers::Get().ObstacleLayerMasks), actor_(actor) {}

engine::Animator* ShooterManager::animator() const {
    CharacterMotor* motor = actor_ ? actor_->Motor() : nullptr;
    return motor ? motor->Animator() : nullptr;
}

int ShooterManager::damageLayer() const {
    const Layers& layers = Layers::Get();
    return layers.CharacterLayerMasks | layers.ShieldLayerMask | layers.ForceFieldLayerMasks;
}

bool ShooterManager::IsAttacking() const {
    CharacterMotor* motor = actor_ ? actor_->Motor() : nullptr;
    return motor && motor->IsFiring;
}

bool ShooterManager::IsCrouching() const {
    CharacterMotor* motor = actor_ ? actor_->Motor() : nullptr;
    return motor && motor->IsCrouching();
}

bool ShooterManager::IsReloading() const {
    CharacterMotor* motor = actor_ ? actor_->Motor() : nullptr;
    return motor && motor->IsReloading();
}

BaseGun* ShooterManager::weapon() const {
    CharacterMotor* motor = actor_ ? actor_->Motor() : nullptr;
    return motor ? motor->EquippedWeapon().Gun() : nullptr;
}

glm::vec3 ShooterManager::AimAngleReferencePosition() const {
    // The reference node on the head is preferred. Until `OnStart` has made it, or on a rig
    // without a head bone, the head track's own point stands in.
    if (aimAngleReference) return aimAngleReference->Position();
    return actor_ ? headTrack.headPoint() : glm::vec3(0.0f);
}

// --- start and frame ------------------------------------------------------------------------------------

void ShooterManager::OnStart() {
    if (!actor_) return;
    if (engine::Animator* rig = animator(); rig && rig->IsHuman()) {
        leftHand = rig->GetBoneTransform(HumanBodyBones::LeftHand);
        rightHand = rig->GetBoneTransform(HumanBodyBones::RightHand);
        leftUpperArm = rig->GetBoneTransform(HumanBodyBones::LeftUpperArm);
        rightUpperArm = rig->GetBoneTransform(HumanBodyBones::RightUpperArm);
        engine::Node* head = rig->GetBoneTransform(HumanBodyBones::Head);
        // An existing reference is kept, so a second start adds no further node under the head.
        if (head && !aimAngleReference) {
            engine::Node* reference = engine::Node::Create("aimAngleReference", head);
            // The world rotation is copied from the actor because a head bone's own axes need not
            // point along the face. From here on the node turns with the head, so its forward can
            // be compared with the aim in `isAimTooFarOff`.
            reference->SetRotation(actor_->GetNode()->Rotation());
            reference->SetLocalPosition(glm::vec3(0.0f));
            aimAngleReference = reference;
        }
    }
    headTrack.OnStart();
    // This is set also when no humanoid rig was found. The later steps test their bones and gun
    // themselves.
    isStarted = true;
}

void ShooterManager::OnLateUpdate() {
    if (!isStarted) return;
    // The callback runs first so that all steps below work with this frame's aim point.
    if (OnUpdateAimPosition) OnUpdateAimPosition();
    UpdateAimBehaviour();
}

void ShooterManager::UpdateAimBehaviour() {
    // The order matters. The conditions set what the later steps test, the spine turn carries the
    // arms along, the upper arm carries the hand, and the support hand must grip the gun where the
    // aiming hand has finally put it.
    CheckAimConditions();
    UpdateHeadTrack();
    RotateAimArm(false);
    RotateAimHand(false);
    UpdateArmsIK(false);
}

// --- inputs ---------------------------------------------------------------------------------------------

void ShooterManager::AimInput() {
    // The last step may end slightly below 0, which is why readers test for above 0 and not for
    // equality.
    if (hipfireShot && aimTimming > 0.0f) aimTimming -= engine::Time::DeltaTime();
}

void ShooterManager::ReloadInput() {
    aimTimming = 0.0f;
}

void ShooterManager::SwitchScopeViewInput() {
    IsScoping = false;
    IsZooming = !IsZooming;
}

void ShooterManager::CloseScopeViewInput() {
    IsZooming = false;
}

void ShooterManager::SwitchCameraSide() {
    isCameraRightSwitched = !isCameraRightSwitched;
}

// --- the aim --------------------------------------------------------------------------------------------

bool ShooterManager::IsAimAlignWithForward() const {
    if (!actor_) return false;
    const glm::vec3 aim = AimPosition - AimAngleReferencePosition();
    return Mathf::Angle(aim, actor_->GetNode()->Forward()) < 90.0f;
}

void ShooterManager::CheckAimConditions() {
    IsAimBlocking = false;
    if (IsReloading()) {
        // Returning here also skips the ease at the end, so `aimWeight` holds its value through a
        // reload and goes on from there afterwards.
        aimConditions = false;
        return;
    }
    BaseGun* gun = weapon();
    // A gun is only found through the actor's motor, so `actor_` is known to be set inside this
    // branch. Hip fire waives the test that the aim lies in front of the character.
    if ((hipfireShot || IsAimAlignWithForward()) && gun && gun->Aim) {
        aimConditions = true;
        const glm::vec3 origin = AimAngleReferencePosition();
        const engine::Node* own = actor_->GetNode();
        // The sweep covers only `minDistanceToAim`, not the way to the target: it asks whether
        // something stands right in front of the character. Triggers are ignored, and at most 16
        // hits fit the shared buffer.
        const int count = engine::Physics::SphereCastNonAlloc(
            origin, checkAimRadius, AimPosition - origin, blockHits, minDistanceToAim,
            static_cast<uint32_t>(blockAimLayer), engine::QueryTriggers::Ignore);
        bool blocked = false;
        for (int i = 0; i < count && !blocked; ++i) blocked = !IsOwn(blockHits[i].GetNode(), own);
        if (blocked) {
            IsAimBlocking = true;
            const glm::vec3 aimPoint = gun->Aim->Position();
            const glm::vec3 along = aimPoint - gun->GetNode()->Position();
            const float length = glm::length(along);
            // The blocked point lies half a unit beyond the gun's `Aim` node, on the line from the
            // gun's origin through it. The length test avoids dividing by 0 when both nodes
            // coincide.
            AimBlockPosition = length > 1e-6f ? aimPoint + along / length * 0.5f : aimPoint;
        } else {
            AimBlockPosition = AimPosition;
        }
    } else {
        aimConditions = false;
    }
    // At 60 frames a second the factor is about 0.167, so the weight goes from 0 to 0.167, then to
    // about 0.31, and nears 1 ever more slowly.
    aimWeight = Mathf::Lerp(aimWeight, aimConditions ? 1.0f : 0.0f, engine::Time::DeltaTime() * 10.0f);
}

void ShooterManager::UpdateHeadTrack() {
    headTrack.currentLookPosition = AimPosition;
    // The spine offset fades back to 0. `glm::mix` does not limit its factor, so without the clamp
    // a long frame would overshoot past 0.
    headTrack.offsetSpine = glm::mix(headTrack.offsetSpine, glm::vec2(0.0f),
                                     Mathf::Clamp01(headTrack.smooth * engine::Time::DeltaTime()));
    headTrack.UpdateHeadTrack();
}

glm::quat ShooterManager::aimedRotation(const engine::Node& bone, const BaseGun& gun, float raise) const {
    const engine::Node* gunNode = gun.GetNode();
    glm::vec3 toAim = AimPosition - gunNode->Position();
    if (raise != 0.0f) toAim = Quat::AngleAxis(raise, gunNode->Right()) * toAim;
    const glm::quat current = bone.Rotation();
    // The turn is worked out in world space and therefore goes in front of the bone's rotation.
    // Applied to the bone, it swings the gun held below it by the same turn.
    const glm::quat aimed = Quat::FromToRotation(gunNode->Forward(), toAim) * current;
    return Quat::Slerp(current, aimed, rightRotationWeight);
}

bool ShooterManager::isAimTooFarOff() const {
    if (IsScoping || !aimAngleReference) return false;
    const glm::vec3 aim = AimPosition - AimAngleReferencePosition();
    return Mathf::Angle(aim, aimAngleReference->Forward()) > maxAimAngle;
}

void ShooterManager::RotateAimArm(bool left) {
    engine::Node* arm = left ? leftUpperArm.Get() : rightUpperArm.Get();
    BaseGun* gun = weapon();
    if (!arm || !gun || !(IsAiming || aimTimming > 0.0f) || !aimConditions) {
        armDriven_ = false;
        return;
    }
    const float dt = engine::Time::DeltaTime();
    const bool holdForShot = currentShotTime > 0.0f && gun->LoadedBulletsLeft() > 0;
    // While a shot runs with bullets left, the weight sinks toward 0 and lets the animated arm
    // show through. The factor is the bare frame time, so at 60 frames a second each frame closes
    // only a sixtieth of the gap.
    rightRotationWeight = Mathf::Lerp(rightRotationWeight, holdForShot ? 0.0f : aimWeight, dt);
    const glm::quat animated = arm->Rotation();
    // Aiming starts from the animated pose, not from where the arm was when it last aimed.
    if (!armDriven_) upperArmRotation = animated;
    armDriven_ = true;
    // The bone keeps its animated pose here. Storing that pose as well makes the smoothing start
    // from it once the aim is back within reach.
    if (isAimTooFarOff()) {
        upperArmRotation = animated;
        return;
    }
    upperArmRotation =
        Quat::Slerp(upperArmRotation, aimedRotation(*arm, *gun, 0.0f), smoothArmIKRotation * dt);
    // A rotation that is not finite would spoil the arm and all nodes below it, so the animated
    // pose stays instead.
    if (engine::IsFinite(upperArmRotation)) arm->SetRotation(upperArmRotation);
}

void ShooterManager::RotateAimHand(bool left) {
    engine::Node* hand = left ? leftHand.Get() : rightHand.Get();
    BaseGun* gun = weapon();
    if (!hand || !gun || !(IsAiming || aimTimming > 0.0f) || !aimConditions) {
        handDriven_ = false;
        return;
    }
    const float factor = smoothArmIKRotation * engine::Time::DeltaTime();
    const glm::quat animated = hand->Rotation();
    if (!handDriven_) handRotation = animated;
    handDriven_ = true;
    // The hand aims a degree above the aim line.
    const glm::quat target = aimedRotation(*hand, *gun, -1.0f);
    // Unlike the arm, the hand still turns when the aim is too far off, but from the animated pose
    // each time. It then gets one step of the blend per frame, about half the way at 60 frames a
    // second (30 / 60), and does not build up to the full turn.
    handRotation = Quat::Slerp(isAimTooFarOff() ? animated : handRotation, target, factor);
    if (engine::IsFinite(handRotation)) hand->SetRotation(handRotation);
}

void ShooterManager::UpdateArmsIK(bool left) {
    BaseGun* gun = weapon();
    if (!gun || !gun->LeftHandDefault || !aimConditions) return;
    // The solvers are made on first use, with the animator the motor has at that moment, and are
    // then kept.
    if (!leftIK) leftIK = std::make_unique<IKSolver>(animator(), engine::AvatarIKGoal::LeftHand);
    if (!rightIK) rightIK = std::make_unique<IKSolver>(animator(), engine::AvatarIKGoal::RightHand);
    // The hand that does not aim grips the gun.
    IKSolver& solver = left ? *rightIK : *leftIK;
    // The active offsets are overwritten at each call, so a lasting adjustment belongs in the
    // fields of the left or right side.
    ikPositionOffset = left ? ikPositionOffsetR : ikPositionOffsetL;
    ikRotationOffset = left ? ikRotationOffsetR : ikRotationOffsetL;

    const float dt = engine::Time::DeltaTime();
    const bool grip = engine::Time::TimeScale() > 0.0f && !IsReloading() && IsAiming;
    // The grip lets go faster than it takes hold: at 60 frames a second a frame closes about 0.17
    // of the gap going in and 0.42 going out.
    lIKWeight = Mathf::Lerp(lIKWeight, grip ? 1.0f : 0.0f, dt * (grip ? 10.0f : 25.0f));
    if (!(lIKWeight > 0.0f)) return;
    solver.SetIKWeight(lIKWeight);
    const engine::Node& point = *gun->LeftHandDefault;
    // The offset is measured along the grip point's own axes, so it stays put on the gun however
    // the gun is turned.
    const glm::vec3 position = point.Position() + point.Forward() * ikPositionOffset.z +
                               point.Right() * ikPositionOffset.x + point.Up() * ikPositionOffset.y;
    solver.SetIKPosition(position);
    solver.SetIKRotation(point.Rotation() * Quat::Euler(ikRotationOffset));
}

}  // namespace game
