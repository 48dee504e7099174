#include "game/world/BossShowHandler.h"

namespace game {

void BossShowHandler::Init() {
    isShowing = true;
}

}  // namespace game
