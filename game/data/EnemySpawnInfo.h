#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/AssignEnemyAnchor.h"

namespace game {

/// One wave of a map's spawn list.
class EnemySpawnInfo {
public:
    /// Seconds of game time between the trigger and the start of the batch.
    float Delay = 0.0f;
    /// Above 0: the wave first waits for the preset trigger with this id.
    int PresetTriggerId = 0;
    /// Above 0: the wave waits for the trigger with this id.
    int WaitTriggerId = 0;
    /// Number of enemies of the wave.
    int TotalEnemyCount = 0;
    /// Fixed enemies placed when the wave starts (new rule).
    std::vector<game::AssignEnemyAnchor> FixedPresetEnemys;
    /// Fixed enemies released once the player is found (new rule).
    std::vector<game::AssignEnemyAnchor> FixedReserveEnemys;
    /// Fixed enemies in groups, one group after the other (old rule).
    std::vector<std::vector<game::AssignEnemyAnchor>> AssignEnemyAnchors;
    /// Actor id to weight for the preset points (new rule).
    OrderedMap<int, float> PresetEnemyProbDic;
    /// Actor id to weight for random picks.
    OrderedMap<int, float> EnemyProbDic;
    /// Doors opened after the wave.
    std::vector<int> OpenDoorIds;
    /// Boss wave: single boss or boss group.
    bool IsBossWave = false;
};

/// Reads a EnemySpawnInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, EnemySpawnInfo& r);
/// Writes a EnemySpawnInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const EnemySpawnInfo& r);

}  // namespace game
