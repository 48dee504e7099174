#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

/// A material used to level equipment.
class EquipLevelUpItem {
public:
    /// Material id.
    int Id = 0;
    /// Name.
    std::string Name;
    /// Description.
    std::string Desc;
    /// Icon path.
    std::string Icon;
};

/// Reads a EquipLevelUpItem by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, EquipLevelUpItem& r);
/// Writes a EquipLevelUpItem as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const EquipLevelUpItem& r);

}  // namespace game
