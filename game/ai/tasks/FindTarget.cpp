/*
 * Runs one search through ActorUtils and writes the result into the shared target parameter, where
 * other tasks can read it.
 */
#include "game/ai/tasks/FindTarget.h"

#include "game/actors/Actor.h"
#include "game/ai/ActorUtils.h"
#include "game/data/ActorInfo.h"

namespace game {

void FindTarget::Fields(engine::TaskFields& fields) {
    fields.Setting("FindTargetType", findTargetType_, FindType::Player, FindType::ForcePlayer);
    fields.Param("TargetMotor", target_);
    fields.Setting("Angle", angle_);
    fields.Setting("Distance", distance_);
    fields.Setting("CheckRayCast", checkRayCast_);
}

void FindTarget::OnStart() {
    CharacterMotor& agent = *Agent();
    const Actor* actor = agent.Actor();
    // This early failure leaves the stored target as it was, unlike a search that finds nothing.
    if ((actor && actor->IsCantFindTarget()) || target_.IsUnset()) {
        EndAction(false);
        return;
    }
    // Overwrites the setting itself, so later runs keep ForcePlayer.
    if (actor && actor->Info && actor->Info->IsBoss && findTargetType_ == FindType::Player)
        findTargetType_ = FindType::ForcePlayer;
    const Actor* found = ActorUtils::FindTargetByAngleDistance(
        findTargetType_, agent.HeadPosition(), agent.BodyForward(), angle_,
        TaskRules::SightDistance(agent, distance_), checkRayCast_);
    CharacterMotor* motor = found ? found->Motor() : nullptr;
    // Written even when null, so a failed search clears an earlier target.
    target_.SetValue(MotorHandle(motor));
    EndAction(motor != nullptr);
}

}  // namespace game
