/*
 * Sets the change-cover guide mark on the agent's motor and succeeds at once.
 */
#include "game/ai/tasks/SetGuideChangeCoverOnDead.h"

namespace game {

void SetGuideChangeCoverOnDead::OnStart() {
    Agent()->SetGuideChangeCoverOnDead();
    EndAction(true);
}

}  // namespace game
