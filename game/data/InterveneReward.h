#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// The effect of an intervention rule on an offer or an enemy kind.
class InterveneReward {
public:
    /// BattleShopRewardProb changes an offer, EnemySpawnProb an enemy kind.
    game::RewardType RewardType{};
    /// Reward id for offers, actor id for spawning.
    int RewardId = 0;
    /// Added to the target's weight multiplier.
    float InterveneMultiplyFactor = 0.0f;
    /// Added to the target's weight addend.
    float IntervenePlusFactor = 0.0f;
    /// Fixed weight; below 0 = not set.
    float InterveneAssignFactor = -1.0f;
    /// Cap on picks of that enemy; below 0 = not set.
    int EnemyMaxCount = -1;
};

/// Reads a InterveneReward by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, InterveneReward& r);
/// Writes a InterveneReward as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const InterveneReward& r);

}  // namespace game
