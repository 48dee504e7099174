/*
 * Sends the motor its end-teleport input and ends without checking the outcome.
 */
#include "game/ai/tasks/ExitTeleport.h"

#include "game/actors/CharacterMotor.h"

namespace game {

void ExitTeleport::OnStart() {
    Agent()->InputEndTeleport();
    EndAction(true);
}

}  // namespace game
