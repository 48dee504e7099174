#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/DataEnums.h"

namespace game {

/// A weapon attachment.
class WeaponWidgetInfo {
public:
    /// Attachment id.
    int Id = 0;
    /// Slot type it fits.
    game::WepaonWidgetType Type{};
    /// Icon path.
    std::string Icon;
    /// Name.
    std::string Name;
    /// Description.
    std::string Desc;
    /// Accuracy bonus.
    float Accuracy = 0.0f;
    /// Magazine bonus.
    int Capacity = 0;
    /// Reserve-ammunition bonus.
    int BulletInventory = 0;
    /// Attack bonus factor (0.1 = +10 %).
    float Attack = 0.0f;
    /// Buff ids the attachment carries.
    std::vector<int> BuffId;
    /// Path of the attachment's model template (a texture path for a skin).
    std::string ModelPath;
    /// Ids of the weapons it fits.
    std::vector<int> UsableWeapon;
    /// Scope ids; the first one of a sight is the gun's scope id.
    std::vector<int> Zoom;
};

/// Reads a WeaponWidgetInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, WeaponWidgetInfo& r);
/// Writes a WeaponWidgetInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const WeaponWidgetInfo& r);

}  // namespace game
