#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/data/RewardInfo.h"
#include "game/data/UnlockInfo.h"

namespace game {

/// A timed secret mission of the main menu.
class SecretMissionInfo {
public:
    /// Mission id.
    int Id = 0;
    /// Name (source text).
    std::string Name;
    /// Description (source text).
    std::string Desc;
    /// Duration in seconds.
    float Time = 0.0f;
    /// The reward can be doubled by video.
    bool CanDouble = false;
    /// Kept out of the list.
    bool NoShowInLib = false;
    /// The reward.
    game::RewardInfo Reward;
    /// Unlock conditions; absent means unlocked from the start (an empty list never unlocks).
    std::optional<std::vector<game::UnlockInfo>> UnlockInfos;
};

/// Reads a SecretMissionInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, SecretMissionInfo& r);
/// Writes a SecretMissionInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const SecretMissionInfo& r);

}  // namespace game
