/*
 * Raises the aim warnings at the start, then only watches the clock and, if asked, the target. The
 * wait is drawn anew for each run.
 */
#include "game/ai/tasks/JustShowWarning.h"

#include "engine/core/Random.h"
#include "game/ai/tasks/AimWarnings.h"

namespace game {

void JustShowWarning::Fields(engine::TaskFields& fields) {
    fields.Setting("CheckTarget", checkTarget_);
    fields.Param("TargetMotor", target_);
    fields.Setting("DurationMin", durationMin_);
    fields.Setting("DurationMax", durationMax_);
    fields.Setting("UseFireDelay", useFireDelay_);
    fields.Setting("FireTipType", fireTipType_, EnemyFireTipType::None, EnemyFireTipType::ExclamationMark);
    fields.Setting("TipType", tipType_, EnemyHighTipType::DependOnWeapon, EnemyHighTipType::Strafe);
    fields.Setting("ShowExplosionWarning", showExplosionWarning_);
}

void JustShowWarning::OnStart() {
    startTime_ = TaskRules::Now();
    duration_ = engine::Random::Range(durationMin_, durationMax_);
    // The delay must be added before AimStart, which is given the full wait. A range of 1 to 2
    // with a delay of 0.5 gives 1.5 to 2.5 seconds.
    duration_ += TaskRules::TimeSlowFireDelay(*Agent(), useFireDelay_);
    AimWarnings::AimStart(*Agent(), showExplosionWarning_, fireTipType_, tipType_, duration_);
}

void JustShowWarning::OnUpdate() {
    // Checked before the timer, so a target lost on the last tick still means failure.
    if (checkTarget_ && !TaskRules::IsValidTarget(target_)) {
        EndAction(false);
        return;
    }
    if (TaskRules::Now() - startTime_ >= duration_) EndAction(true);
}

void JustShowWarning::OnStop(bool interrupted) {
    if (interrupted) AimWarnings::AimInterrupted(*Agent(), fireTipType_);
}

}  // namespace game
