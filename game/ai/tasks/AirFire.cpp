/*
 * Runs one spell of helicopter fire. OnStart fixes the aim point, a random duration and the sweep
 * speed; OnUpdate then steers the hover and the gun until an end condition holds, and OnStop
 * releases the hover. The aim point stays as OnStart set it, and the sweep is computed from it and
 * the elapsed time, so no error builds up between updates. Aiming at the target takes precedence
 * over the sweep, and the sweep over the fixed point.
 */
#include "game/ai/tasks/AirFire.h"

#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/ai/tasks/AimWarnings.h"
#include "game/combat/BaseGun.h"

namespace game {

void AirFire::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckTarget", checkTarget_);
    fields.Param("TargetMotor", target_);
    fields.Setting("IsOnce", isOnce_);
    fields.Setting("DurationMin", durationMin_);
    fields.Setting("DurationMax", durationMax_);
    fields.Setting("AimTarget", aimTarget_);
    fields.Setting("PingPongFire", pingPongFire_);
    fields.Setting("PingPongAngle", pingPongAngle_);
    fields.Setting("UseEnemyPosPingPong", useEnemyPosPingPong_);
    fields.Setting("FireSlot", fireSlot_, WeaponFireSlot::Right, WeaponFireSlot::SecondaryAll);
    fields.Setting("IsGrenade", isGrenade_);
    fields.Setting("FireTipType", fireTipType_, EnemyFireTipType::None, EnemyFireTipType::ExclamationMark);
    fields.Setting("KeepDistance", keepDistance_);
    fields.Setting("MaxDistance", maxDistance_);
}

// Looked up afresh on each call; null when the controller has no actor, so callers test it before
// use.
CharacterMotor* AirFire::motor() const {
    const Actor* actor = Agent()->GetActor();
    return actor ? actor->Motor() : nullptr;
}

void AirFire::OnStart() {
    CharacterMotor* m = motor();
    if (!m) {
        EndAction(false);
        return;
    }
    startTime_ = TaskRules::Now();
    if (useEnemyPosPingPong_) {
        // The sweep would start from a target that is gone: nothing to fire at.
        if (!TaskRules::IsValidTarget(target_)) {
            EndAction(false);
            return;
        }
        currentAim_ = TaskRules::Target(target_)->HeadPosition();
    } else {
        // Without UseEnemyPosPingPong the run carries on from wherever the character was already
        // aiming.
        currentAim_ = m->AimTarget();
    }
    duration_ = engine::Random::Range(durationMin_, durationMax_);
    TaskRules::ReadyWeapon(*m);
    m->SetBodyTarget(currentAim_, TaskRules::BodyTurnSpeed);
    m->SetAimTarget(currentAim_);
    m->SetGunTargetRandomPos(currentAim_, 0.0f);
    AimWarnings::FireMark(*m, fireTipType_, duration_ + 0.3f);
    deltaAngle_ = 0.0f;
    // A zero duration would divide by zero, so the sweep then stands still. Otherwise 60 degrees
    // over 3 seconds gives 20 degrees per second, with the sign drawn at random.
    if (duration_ > 0.0f) {
        deltaAngle_ = pingPongAngle_ / duration_;
        if (engine::Random::Range(0, 2) == 0) deltaAngle_ = -deltaAngle_;
    }
}

void AirFire::OnUpdate() {
    CharacterMotor* m = motor();
    HelicopterController& h = *Agent();
    const float now = TaskRules::Now();
    const bool targetValid = TaskRules::IsValidTarget(target_);
    if (checkTarget_ && !targetValid) {
        EndAction(false);
        return;
    }
    // Aiming at the target or throwing at it needs one, whatever CheckTarget says.
    if (!m || (!targetValid && (aimTarget_ || isGrenade_))) {
        EndAction(false);
        return;
    }
    // May be unusable when targetValid is false; the code below reads it only where aimTarget_,
    // isGrenade_ or targetValid itself guarantees a valid one.
    const CharacterMotor* target = TaskRules::Target(target_);
    const Actor* own = h.GetActor();
    if (own && own->IsAlive() && m->IsGunReady()) {
        if (aimTarget_) {
            const glm::vec3 head = target->HeadPosition();
            h.AimTarget(head, keepDistance_, maxDistance_);
            m->SetGunTargetRandomPos(head, 0.1f);
        } else if (pingPongFire_) {
            // The sweep starts at the aim point and turns about the helicopter, one way or the other.
            const engine::Node& node = *h.GetNode();
            const float angle = (now - startTime_) * deltaAngle_;
            // Turning the point in local space makes the helicopter's position and up axis the
            // pivot. The start point is converted anew each time, so the helicopter's own yaw
            // cancels out and does not add to the sweep.
            const glm::vec3 local = node.InverseTransformPoint(currentAim_);
            const glm::vec3 q =
                node.TransformPoint(engine::Quat::AngleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)) * local);
            h.AimTarget(q, keepDistance_, maxDistance_);
            m->SetBodyTarget(q, TaskRules::BodyTurnSpeed);
            m->SetAimTarget(q);
            m->SetGunTargetRandomPos(q, 0.0f);
        } else {
            h.AimTarget(currentAim_, keepDistance_, maxDistance_);
            m->SetBodyTarget(currentAim_, TaskRules::BodyTurnSpeed);
            m->SetAimTarget(currentAim_);
            m->SetGunTargetRandomPos(currentAim_, 0.0f);
        }
        // Comes after the aiming and before the fire input, so a grenade run throws once and fires
        // no shot.
        if (isGrenade_) {
            const Actor* targetActor = target->Actor();
            m->InputThrowGrenade(targetActor ? targetActor->FeetPosition() : target->GetNode()->Position());
            EndAction(true);
            return;
        }
        // The wish is given before the end tests, so an IsOnce run still makes its one wish before
        // it ends.
        m->InputFireOnCondition(own->Side, fireSlot_);
        BaseGun* gun = m->Weapon.Gun();
        if ((gun && gun->CheckHitFriend()) || m->IsReloading() || isOnce_) {
            EndAction(true);
            return;
        }
    } else {
        // Waiting for the gun: keep hovering toward the target (or the sweep's start without one).
        h.AimTarget(targetValid ? target->HeadPosition() : currentAim_, keepDistance_, maxDistance_);
    }
    // Time spent waiting for the gun counts too, so a run can time out without firing.
    if (now - startTime_ >= duration_) EndAction(true);
}

void AirFire::OnStop(bool interrupted) {
    (void)interrupted;
    CharacterMotor* m = motor();
    if (m) AimWarnings::FireMark(*m, fireTipType_, 0.3f);
    // Only a living actor hands the hover back; a dead one is left alone.
    const Actor* own = Agent()->GetActor();
    if (own && own->IsAlive()) Agent()->AimStop();
}

}  // namespace game
