#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/data/RewardInfo.h"

namespace game {

/// What passing one big map unlocks.
class BigMapUnlockReward {
public:
    /// Ids of level-up rewards that become available in battle.
    std::vector<int> Skills;
    /// Attachment rewards.
    std::vector<game::RewardInfo> WeaponWidgets;
};

/// Reads a BigMapUnlockReward by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BigMapUnlockReward& r);
/// Writes a BigMapUnlockReward as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BigMapUnlockReward& r);

}  // namespace game
