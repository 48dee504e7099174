/*
 * Arms a material pick-up with its record and starts its 3 s of lying from the current game time.
 */
#include "game/world/PropItemHandler.h"

#include "game/core/GameHelper.h"
#include "game/data/EquipLevelUpItem.h"

namespace game {

void PropItemHandler::Init(std::shared_ptr<const EquipLevelUpItem> info) {
    dropInfo = std::move(info);
    startTime = GameHelper::GameTime();
    life = 3.0f;
    isRewarding = false;
}

}  // namespace game
