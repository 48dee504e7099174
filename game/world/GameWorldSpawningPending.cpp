// Temporary: lets the world link until the frame work defines the crosshair change.

#include "game/world/GameWorld.h"

namespace game {

void GameWorld::ChangeCrossHair(const std::string& id) {
    (void)id;
}

}  // namespace game
