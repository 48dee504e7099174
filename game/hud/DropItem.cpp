/*
 * Stores one material entry's set-up and merges later repeats into its count.
 */
#include "game/hud/DropItem.h"

#include <utility>

#include "game/core/GameHelper.h"
#include "game/data/EquipLevelUpItem.h"

namespace game {

void DropItem::Init(bool diamond, std::shared_ptr<const EquipLevelUpItem> item, int count, engine::Node* list,
                    int listIndex) {
    dropCount = count;
    isDiamond = diamond;
    equipLevelUpItem = std::move(item);
    parent = list;
    index = listIndex;
}

void DropItem::AddCount(int count) {
    // Saturates, so a very large total stops at the limit instead of wrapping.
    dropCount = GameHelper::SaturatingAdd(dropCount, count);
}

}  // namespace game
