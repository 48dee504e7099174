/*
 * Sets the world's found-player flag; without a world it still succeeds.
 */
#include "game/ai/tasks/EnterPlayerFoundMode.h"

#include "game/world/GameWorld.h"

namespace game {

void EnterPlayerFoundMode::OnStart() {
    if (GameWorld* world = GameWorld::Instance) world->SetHasFoundPlayer(true);
    EndAction(true);
}

}  // namespace game
