// The display names of the data kinds that GameHelper offers; they live beside the tables, which own the
// kinds, since the core layer below does not know them.

#include <array>
#include <map>
#include <string>

#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/DataEnums.h"

namespace game {

namespace {

/// A kind's display name: its entry of the display table, else its enumerator's name, else its number.
template <std::size_t N>
std::string DisplayName(int value, const std::map<int, std::string>& names,
                        const std::array<const char*, N>& enumerators) {
    if (auto it = names.find(value); it != names.end()) return it->second;
    if (value >= 0 && value < static_cast<int>(N)) return enumerators[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

}  // namespace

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
    return DisplayName(static_cast<int>(rewardType), Texts::RewardTypeNames(), kNames);
}

std::string GameHelper::GetEquipPartName(EquipPartType partType) {
    static constexpr std::array<const char*, 4> kNames = {"Helmet", "Armor", "Accessory", "DNA"};
    return DisplayName(static_cast<int>(partType), Texts::EquipPartTypeNames(), kNames);
}

}  // namespace game
