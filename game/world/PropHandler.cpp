#include "game/world/PropHandler.h"

#include "game/core/GameHelper.h"

namespace game {

void PropHandler::Init(const DropInfo& info) {
    dropInfo = info;
    startTime = GameHelper::GameTime();
    life = info.Life;
    isRewarding = false;
}

}  // namespace game
