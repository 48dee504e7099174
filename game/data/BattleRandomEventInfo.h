#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/Condition.h"
#include "game/data/CostInfo.h"
#include "game/data/DataEnums.h"

namespace game {

/// One battle random event.
class BattleRandomEventInfo {
public:
    /// Event id; key of the shown counts.
    int Id = 0;
    /// Name.
    std::string Name;
    /// Description.
    std::string Desc;
    /// How often it may be shown in one battle; negative = no limit.
    int MaxShowTime = -1;
    /// Factor by which the head-shot target grows with each showing.
    float ConditionGrowFactor = 0.0f;
    /// Condition that triggers the event.
    game::Condition TriggerCondition;
    /// Kind; also the rank among events that trigger together.
    game::BattleRandomEventType EventType{};
    /// Number of offers of a choose-one or shop event.
    int MaxItemCount = 0;
    /// Loaded; not read.
    OrderedMap<int, float> ShopItemIdProbs;
    /// Reward id to weight of a choose-one event's candidates.
    OrderedMap<int, float> ChooseOneItemIdProbs;
    /// Possible costs of a choose-one event.
    std::vector<game::CostInfo> RandomCostInfos;
    /// Question ids of a question event.
    std::vector<int> QAndARandomEventIds;
};

/// Reads a BattleRandomEventInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BattleRandomEventInfo& r);
/// Writes a BattleRandomEventInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BattleRandomEventInfo& r);

}  // namespace game
