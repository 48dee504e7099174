#include "game/ai/tasks/CheckInSight.h"

#include "game/ai/AIUtil.h"

namespace game {

void CheckInSight::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Setting("Distance", distance_);
    fields.Setting("ObstacleIgnoreDistance", obstacleIgnoreDistance_);
    fields.Setting("FieldOfView", fieldOfView_);
    fields.Setting("CheckObstructed", checkObstructed_);
}

bool CheckInSight::OnCheck() {
    const CharacterMotor* target = TaskRules::Target(target_);
    if (!target) return false;
    // The node's distance is capped by how far the agent sees (smoke and dark areas shorten it).
    return AIUtil::IsInSight(Agent()->Actor(), target->HeadPosition(),
                             TaskRules::SightDistance(*Agent(), distance_), fieldOfView_,
                             obstacleIgnoreDistance_, checkObstructed_);
}

}  // namespace game
