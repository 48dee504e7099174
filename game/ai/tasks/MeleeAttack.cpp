/*
 * Aims body, view and gun at the target's head on start, then asks for a strike on every tick the
 * motor is ready, until the timer runs out or one strike has been asked for. The head position
 * from the start is kept as the fallback aim.
 */
#include "game/ai/tasks/MeleeAttack.h"

#include "engine/core/Random.h"
#include "game/actors/Actor.h"

namespace game {

void MeleeAttack::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckTarget", checkTarget_);
    fields.Param("TargetMotor", target_);
    fields.Setting("IsOnce", isOnce_);
    fields.Setting("DurationMin", durationMin_);
    fields.Setting("DurationMax", durationMax_);
    fields.Setting("AimTarget", aimTarget_);
    fields.Setting("FireSlot", fireSlot_, WeaponFireSlot::Right, WeaponFireSlot::SecondaryAll);
}

void MeleeAttack::OnStart() {
    CharacterMotor& agent = *Agent();
    startTime_ = TaskRules::Now();
    // The strike is aimed at the target's head: without a target there is nothing to strike.
    if (!TaskRules::IsValidTarget(target_)) {
        EndAction(false);
        return;
    }
    currentAim_ = TaskRules::Target(target_)->HeadPosition();
    duration_ = engine::Random::Range(durationMin_, durationMax_);
    agent.SetBodyTarget(currentAim_, TaskRules::BodyTurnSpeed);
    agent.SetAimTarget(currentAim_);
    agent.SetGunTargetRandomPos(currentAim_, 0.0f);
}

void MeleeAttack::OnUpdate() {
    CharacterMotor& agent = *Agent();
    const bool targetValid = TaskRules::IsValidTarget(target_);
    // With the check off, a lost target does not end the run; strikes then go to the remembered
    // point.
    if (checkTarget_ && !targetValid) {
        EndAction(false);
        return;
    }
    if (agent.IsMeleeReady()) {
        if (aimTarget_ && targetValid) {
            // Only the gun target follows the moving head here.
            agent.SetGunTargetRandomPos(TaskRules::Target(target_)->HeadPosition(), 0.1f);
        } else {
            agent.SetBodyTarget(currentAim_, TaskRules::BodyTurnSpeed);
            agent.SetAimTarget(currentAim_);
            agent.SetGunTargetRandomPos(currentAim_, 0.0f);
        }
        const Actor* own = agent.Actor();
        // An agent without an actor strikes as side 0.
        agent.InputFireOnCondition(own ? own->Side : 0, fireSlot_);
        if (isOnce_) {
            EndAction(true);
            return;
        }
    }
    // Tested after the strike, so even a zero duration allows one when the motor is ready on the
    // first tick. Running out of time succeeds whether or not a strike was made.
    if (TaskRules::Now() - startTime_ >= duration_) EndAction(true);
}

}  // namespace game
