#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/DataEnums.h"

namespace game {

/// One equipment piece at one quality; the same Id occurs once per quality.
class RoleEquipInfo {
public:
    /// Equipment id (shared by its quality rows).
    int Id = 0;
    /// Body part; selects the growth row and the slot.
    game::EquipPartType Type{};
    /// Name.
    std::string Name;
    /// Description.
    std::string Desc;
    /// Icon path.
    std::string IconPath;
    /// Quality 0..4 of this row.
    int Quality = 0;
    /// Base HP bonus.
    float Hp = 0.0f;
    /// Base attack bonus.
    float Attack = 0.0f;
    /// Base critical-power bonus.
    float CritPower = 0.0f;
    /// Base armour bonus.
    int Armor = 0;
    /// Base damage reduction.
    float DamageReduction = 0.0f;
    /// Base reload-speed bonus.
    float ReloadSpeed = 0.0f;
    /// Equipment buff ids.
    std::vector<int> BuffId;
    /// Model path.
    std::string ModelPath;
    /// Attachment point of the model.
    std::string ModelPoint;
    /// Id of the level-up material.
    int LevelUpCostId = 0;
    /// Maximum level.
    int MaxLv = 0;
};

/// Reads a RoleEquipInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, RoleEquipInfo& r);
/// Writes a RoleEquipInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const RoleEquipInfo& r);

}  // namespace game
