/*
 * Tells the agent's motor to leave cover and succeeds within the start call.
 */
#include "game/ai/tasks/LeaveCover.h"

#include "game/actors/CharacterMotor.h"

namespace game {

void LeaveCover::OnStart() {
    Agent()->InputLeaveCover();
    EndAction(true);
}

}  // namespace game
