#include "game/world/SceneChangeController.h"

namespace game {

void SceneChangeController::Init() {
    IsInitialised = true;
}

}  // namespace game
