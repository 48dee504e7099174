/*
 * Looks up the agent's movement once at awake and tells it to stop at each start; without a
 * movement the start fails.
 */
#include "game/ai/tasks/ForceStopMove.h"

#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

std::string ForceStopMove::OnAwake() {
    movement_ = Agent() ? TaskRules::Movement(*Agent()) : nullptr;
    return {};
}

void ForceStopMove::OnStart() {
    if (!movement_) {
        EndAction(false);
        return;
    }
    movement_->ToStopMoving();
    EndAction(true);
}

}  // namespace game
