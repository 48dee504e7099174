#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// A cost of a random event's choice.
class CostInfo {
public:
    /// Currency.
    game::CurrencyType Type{};
    /// Coins or diamonds.
    int Count = 0;
    /// Fraction of maximum health for MaxHpPercent.
    float Percent = 0.0f;
};

/// Reads a CostInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, CostInfo& r);
/// Writes a CostInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const CostInfo& r);

}  // namespace game
