#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/data/Condition.h"
#include "game/data/DataEnums.h"
#include "game/data/InterveneReward.h"

namespace game {

/// An intervention rule of the battle world.
class BattleIntervene {
public:
    /// Rule id.
    int Id = 0;
    /// The moment at which the rule is evaluated.
    game::AcceptType AcceptType{};
    /// Conditions that must all hold.
    std::vector<game::Condition> Conditions;
    /// Effects applied when the rule fires.
    std::vector<game::InterveneReward> InterveneRewards;
    /// How often the rule may fire in one battle; below 1 means no limit.
    int InterveneTimes = 0;
};

/// Reads a BattleIntervene by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BattleIntervene& r);
/// Writes a BattleIntervene as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BattleIntervene& r);

}  // namespace game
