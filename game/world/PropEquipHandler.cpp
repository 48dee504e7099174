#include "game/world/PropEquipHandler.h"

#include "game/core/GameHelper.h"
#include "game/data/RoleEquipInfo.h"

namespace game {

void PropEquipHandler::Init(std::shared_ptr<const RoleEquipInfo> info) {
    dropInfo = std::move(info);
    startTime = GameHelper::GameTime();
    life = 3.0f;
    isRewarding = false;
}

}  // namespace game
