// Temporary: lets the world link until the frame work defines these.

#include "game/world/GameWorld.h"

namespace game {

void GameWorld::ChangeCrossHair(const std::string& id) {
    (void)id;
}

void GameWorld::ResetCameraCull() {}

}  // namespace game
