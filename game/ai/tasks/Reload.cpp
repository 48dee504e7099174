/*
 * Passes a reload request to the motor and succeeds within the start call.
 */
#include "game/ai/tasks/Reload.h"

namespace game {

void Reload::OnStart() {
    Agent()->InputReload();
    EndAction(true);
}

}  // namespace game
