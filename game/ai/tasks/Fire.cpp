/*
 * Aims and fires the agent's weapon for a set time, at the target, along a sweep or at a fixed
 * point. OnStart fixes the base aim point, the duration and the sweep rate; OnUpdate works out the
 * tick's aim point from them, passes it to body, aim and gun, and then fires or throws. The run
 * ends early after a throw, a single shot, a reload or a friend in the line of fire.
 */
#include "game/ai/tasks/Fire.h"

#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/ai/tasks/AimWarnings.h"
#include "game/combat/BaseGun.h"

namespace game {

void Fire::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckTarget", checkTarget_);
    fields.Param("TargetMotor", target_);
    fields.Param("Duration", duration_param_);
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
    fields.Setting("OnlyFireAim", onlyFireAim_);
    fields.Setting("AimTargetFeet", aimTargetFeet_);
}

void Fire::OnStart() {
    CharacterMotor& agent = *Agent();
    startTime_ = TaskRules::Now();
    if (useEnemyPosPingPong_) {
        // The sweep would start from a target that is gone: nothing to fire at.
        if (!TaskRules::IsValidTarget(target_)) {
            EndAction(false);
            return;
        }
        currentAim_ = TaskRules::Target(target_)->HeadPosition();
    } else {
        currentAim_ = agent.AimTarget();
    }
    // A linked Duration wins over the random range.
    duration_ = duration_param_.IsLinked() ? duration_param_.Value()
                                           : engine::Random::Range(durationMin_, durationMax_);
    TaskRules::ReadyWeapon(agent);
    if (!onlyFireAim_) agent.SetBodyTarget(currentAim_, TaskRules::BodyTurnSpeed);
    agent.SetAimTarget(currentAim_);
    agent.SetGunTargetRandomPos(currentAim_, 0.0f);
    AimWarnings::FireMark(agent, fireTipType_, duration_ + 0.3f);
    // The sweep rate per second: 60 over 2 seconds gives 30. The test avoids dividing by a zero
    // duration.
    if (duration_ > 0.0f) deltaAngle_ = pingPongAngle_ / duration_;
}

void Fire::OnUpdate() {
    CharacterMotor& agent = *Agent();
    const float now = TaskRules::Now();
    const bool targetValid = TaskRules::IsValidTarget(target_);
    if (checkTarget_ && !targetValid) {
        EndAction(false);
        return;
    }
    // Aiming at the target or throwing at it needs one, whatever CheckTarget says.
    if (!targetValid && (aimTarget_ || isGrenade_)) {
        EndAction(false);
        return;
    }
    // While the gun is not ready nothing is aimed or fired, but the duration keeps running.
    if (agent.IsAlive && agent.IsGunReady()) {
        glm::vec3 q = currentAim_;
        float spread = 0.0f;
        if (aimTarget_) {
            // Not null here: an invalid target has already ended the run when aimTarget_ is set.
            const CharacterMotor* target = TaskRules::Target(target_);
            const Actor* targetActor = target->Actor();
            q = aimTargetFeet_ && targetActor ? targetActor->FeetPosition() : target->HeadPosition();
            spread = 0.1f;
        } else if (pingPongFire_) {
            const engine::Node& node = *agent.GetNode();
            // Sweeps once from one side to the other, centred on the base aim: an angle of 60 over
            // 2 seconds gives -30 at the start, 0 after one second and 30 at the end.
            const float angle = (now - startTime_) * deltaAngle_ - pingPongAngle_ / 2.0f;
            // The turn is made in the node's own space, about its up axis, so the sweep pivots on
            // the agent. It starts from the unchanged currentAim_ each time, so the angles do not
            // add up.
            const glm::vec3 local = node.InverseTransformPoint(currentAim_);
            q = node.TransformPoint(engine::Quat::AngleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)) * local);
            spread = 0.1f;
        }
        if (!onlyFireAim_) agent.SetBodyTarget(q, TaskRules::BodyTurnSpeed);
        agent.SetAimTarget(q);
        agent.SetGunTargetRandomPos(q, spread);
        // A throw replaces firing and ends the run on the first tick the gun is ready, aimed at
        // the feet whatever aim point was set above.
        if (isGrenade_) {
            const CharacterMotor* target = TaskRules::Target(target_);
            const Actor* targetActor = target->Actor();
            agent.InputThrowGrenade(targetActor ? targetActor->FeetPosition()
                                                : target->GetNode()->Position());
            EndAction(true);
            return;
        }
        const Actor* own = agent.Actor();
        agent.InputFireOnCondition(own ? own->Side : 0, fireSlot_);
        BaseGun* gun = agent.Weapon.Gun();
        // Tested after the fire input, so a run with IsOnce has made its one request before it
        // ends.
        if ((gun && gun->CheckHitFriend()) || agent.IsReloading() || isOnce_) {
            EndAction(true);
            return;
        }
    }
    // Comes last, so a zero duration still gets one attempt if the gun is ready.
    if (now - startTime_ >= duration_) EndAction(true);
}

void Fire::OnStop(bool interrupted) {
    (void)interrupted;
    // Done for a finished and an interrupted run alike, with 0.3 in place of the longer time given
    // at the start.
    AimWarnings::FireMark(*Agent(), fireTipType_, 0.3f);
}

}  // namespace game
