#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// One attachment slot of a weapon.
class WeaponWidgetSlot {
public:
    /// Slot type.
    game::WepaonWidgetType Type{};
    /// The slot starts locked.
    bool Locked = false;
    /// Attachment fitted by default.
    int DefaultWidgetId = 0;
};

/// Reads a WeaponWidgetSlot by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, WeaponWidgetSlot& r);
/// Writes a WeaponWidgetSlot as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const WeaponWidgetSlot& r);

}  // namespace game
