/*
 * Asks the actor to leave its transparent materials; without one it still succeeds.
 */
#include "game/ai/tasks/ExitTransparent.h"

#include "game/actors/Actor.h"

namespace game {

void ExitTransparent::OnStart() {
    if (Actor* actor = Agent()->Actor()) actor->ExitTransparentMat();
    EndAction(true);
}

}  // namespace game
