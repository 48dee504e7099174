#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/data/DataEnums.h"

namespace game {

/// One reward of a quest.
class QuestRewardInfo {
public:
    /// Reward kind.
    game::RewardType Type{};
    /// Weapon, chest kind, equipment, attachment or material id by type.
    int Id = 0;
    /// Equipment quality.
    int Quality = 0;
    /// Amount.
    int Count = 1;
};

/// Reads a QuestRewardInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, QuestRewardInfo& r);
/// Writes a QuestRewardInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const QuestRewardInfo& r);

}  // namespace game
