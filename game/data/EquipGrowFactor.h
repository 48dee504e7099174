#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// The growth of one body part per level and quality step.
class EquipGrowFactor {
public:
    /// Body part.
    game::EquipPartType Type{};
    /// HP growth.
    float Hp = 0.0f;
    /// Attack growth.
    float Attack = 0.0f;
    /// Critical-power growth.
    float CritPower = 0.0f;
    /// Armour growth.
    float Armor = 0.0f;
    /// Damage-reduction growth.
    float DamageReduction = 0.0f;
    /// Reload-speed growth.
    float ReloadSpeed = 0.0f;
};

/// Reads a EquipGrowFactor by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, EquipGrowFactor& r);
/// Writes a EquipGrowFactor as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const EquipGrowFactor& r);

}  // namespace game
