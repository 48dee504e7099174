/*
 * Steps the shared group index once and finishes within OnStart.
 */
#include "game/ai/tasks/ChangePatrolGroup.h"

#include "game/actors/CharacterMotor.h"
#include "game/world/GameWorld.h"

namespace game {

void ChangePatrolGroup::Fields(engine::TaskFields& fields) {
    fields.Param("GroupIndex", groupIndex_);
}

void ChangePatrolGroup::OnStart() {
    const int groups =
        GameWorld::Instance ? static_cast<int>(GameWorld::Instance->BossPatrolGroupPoints.size()) : 0;
    const int next = groupIndex_.Value() + 1;
    // With 3 groups, index 2 becomes 3 % 3 = 0. Without groups the index just grows, avoiding a
    // modulo by zero.
    groupIndex_.SetValue(groups > 0 ? next % groups : next);
    EndAction(true);
}

}  // namespace game
