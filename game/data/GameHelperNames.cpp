// The display names of the data kinds that GameHelper offers; they live beside the tables, which own the
// kinds, since the core layer below does not know them.

#include <array>
#include <string>

#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/DataEnums.h"

namespace game {

std::string GameHelper::GetRewardName(RewardType rewardType) {
    static constexpr std::array<const char*, 17> kNames = {"Diamond",
                                                           "DiamondRatio",
                                                           "DiamondCollectionRatio",
                                                           "Coin",
                                                           "BonusRatio",
                                                           "Buff",
                                                           "Ammo",
                                                           "Weapon",
                                                           "BattleShopRewardProb",
                                                           "EnemySpawnProb",
                                                           "AddSkillSilent",
                                                           "Box",
                                                           "RoleEquip",
                                                           "WeaponWidget",
                                                           "WeaponSkin",
                                                           "Material",
                                                           "BattleShopNewWeaponProb"};
    const int value = static_cast<int>(rewardType);
    const auto& names = Texts::RewardTypeNames();
    if (auto it = names.find(value); it != names.end()) return it->second;
    if (value >= 0 && value < static_cast<int>(kNames.size())) return kNames[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

}  // namespace game
