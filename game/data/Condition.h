#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/DataEnums.h"

namespace game {

/// A condition of intervention rules, random events and active skills.
class Condition {
public:
    /// What is measured.
    game::InterveneTriggerType CompleteType{};
    /// How the measured value is compared.
    game::CompareType CompareType{};
    /// The id measured (skill, weapon or talent id).
    int CompareId = 0;
    /// The target value.
    float CompareCount = 0.0f;
    /// Target text, compared for equality.
    std::string CompareStr;
    /// Several ids or values.
    std::vector<int> CompareParams;
};

/// Reads a Condition by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, Condition& r);
/// Writes a Condition as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const Condition& r);

}  // namespace game
