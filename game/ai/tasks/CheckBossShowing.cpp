/*
 * Reads the world's boss flag; without a world it is false.
 */
#include "game/ai/tasks/CheckBossShowing.h"

#include "game/world/GameWorld.h"

namespace game {

bool CheckBossShowing::OnCheck() {
    return GameWorld::Instance && GameWorld::Instance->IsBossShowing;
}

}  // namespace game
