/*
 * Asks the actor for its transparent materials; without an actor it still succeeds.
 */
#include "game/ai/tasks/EnterTransparent.h"

#include "game/actors/Actor.h"

namespace game {

void EnterTransparent::OnStart() {
    if (Actor* actor = Agent()->Actor()) actor->EnterTransparentMat();
    EndAction(true);
}

}  // namespace game
