#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/DataEnums.h"
#include "game/data/QuestRewardInfo.h"

namespace game {

/// One quest definition.
class QuestsStaticData {
public:
    /// Quest id.
    int Id = 0;
    /// Short prefix of the description.
    std::string DescTip;
    /// Colour tag for the prefix; empty for none.
    std::string DescTipColor;
    /// Description with "{0}" for the target count.
    std::string Desc;
    /// How the quest becomes active.
    game::AcceptType AcceptType{};
    /// Event kind that advances it.
    game::CompleteType CompleteType{};
    /// Target count (seconds for PassTimer).
    int CompleteCount = 0;
    /// Required first event parameter, -1 for any.
    int CompleteParam1 = 0;
    /// Required second event parameter, -1 for any.
    int CompleteParam2 = 0;
    /// Parameter values that must each be reported once.
    std::vector<int> CompleteParams;
    /// Quests activated when this one is claimed.
    std::vector<int> OpenOtherIds;
    /// Rewards in display order.
    std::vector<game::QuestRewardInfo> Rewards;
    /// Active once the passed big-map index reaches it.
    int ActiveSceneId = -1;
    /// Negative: the quest is repeatable.
    int ActiveCount = 0;
};

/// Reads a QuestsStaticData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, QuestsStaticData& r);
/// Writes a QuestsStaticData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const QuestsStaticData& r);

}  // namespace game
