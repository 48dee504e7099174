/*
 * Stores the equipment record, shared with its other holders, and the entry's list position.
 */
#include "game/hud/DropWeaponItem.h"

#include <utility>

#include "game/data/RoleEquipInfo.h"

namespace game {

void DropWeaponItem::Init(std::shared_ptr<const RoleEquipInfo> info, int listIndex, engine::Node* list) {
    roleEquipInfo = std::move(info);
    index = listIndex;
    parent = list;
}

}  // namespace game
