#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "game/data/DataEnums.h"

namespace game {

/// A unit placed in an area of a map.
class UnitInfo {
public:
    /// Unit id.
    int Id = 0;
    /// Unit kind.
    game::UnitType Type{};
    /// Anchor the unit is placed at.
    int AnchorId = 0;
    /// Path of its object template.
    std::string ObstaclePath;
    /// Id of the trigger that closes it.
    int CloseByTrigger = 0;
    /// Closes when its area is cleared.
    bool CloseByAreaClear = false;
};

/// Reads a UnitInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, UnitInfo& r);
/// Writes a UnitInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const UnitInfo& r);

}  // namespace game
