/*
 * Asks the world whether the player was found; false without a world.
 */
#include "game/ai/tasks/CheckInPlayerFoundMode.h"

#include "game/world/GameWorld.h"

namespace game {

bool CheckInPlayerFoundMode::OnCheck() {
    return GameWorld::Instance && GameWorld::Instance->HasFoundPlayer();
}

}  // namespace game
