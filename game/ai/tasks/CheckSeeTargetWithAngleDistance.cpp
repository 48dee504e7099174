/*
 * Turns a sight test into a condition: an unlinked parameter, a missing target or one hidden in
 * cover fails early, and the geometry is left to ActorUtils, measured from the agent's head along
 * its body forward.
 */
#include "game/ai/tasks/CheckSeeTargetWithAngleDistance.h"

#include "game/ai/ActorUtils.h"

namespace game {

void CheckSeeTargetWithAngleDistance::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Setting("CheckAngle", checkAngle_);
    fields.Setting("CheckDistance", checkDistance_);
    fields.Setting("CheckRayCast", checkRayCast_);
    fields.Setting("IgnoreInCover", ignoreInCover_);
}

bool CheckSeeTargetWithAngleDistance::OnCheck() {
    if (!target_.IsLinked()) return false;
    const CharacterMotor* target = TaskRules::Target(target_);
    if (!target) return false;
    if (!ignoreInCover_ && target->IsInCover() && !target->IsAiming()) return false;
    // The helper needs somewhere to write the angle; only its yes or no is used.
    float angle = 0.0f;
    return ActorUtils::CheckTargetInAngleDistance(
        target->Actor(), Agent()->HeadPosition(), Agent()->BodyForward(),
        TaskRules::SightDistance(*Agent(), checkDistance_), checkAngle_, checkRayCast_, angle);
}

}  // namespace game
