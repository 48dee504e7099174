/*
 * Kills the agent through its motor and succeeds within the start call.
 */
#include "game/ai/tasks/ForceDead.h"

namespace game {

void ForceDead::OnStart() {
    Agent()->ForceDead();
    EndAction(true);
}

}  // namespace game
