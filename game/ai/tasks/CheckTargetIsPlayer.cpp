/*
 * Compares the target's actor with the world's current player by pointer.
 */
#include "game/ai/tasks/CheckTargetIsPlayer.h"

#include "game/actors/Actor.h"
#include "game/world/GameWorld.h"

namespace game {

void CheckTargetIsPlayer::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
}

bool CheckTargetIsPlayer::OnCheck() {
    const CharacterMotor* target = TaskRules::Target(target_);
    if (!target || !GameWorld::Instance) return false;
    const Actor* actor = target->Actor();
    // The null test comes first so that a missing actor never equals a missing player.
    return actor && actor == GameWorld::Instance->CurrentPlayer.Get();
}

}  // namespace game
