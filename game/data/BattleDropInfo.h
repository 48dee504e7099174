#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// A rule for random drops during a battle.
class BattleDropInfo {
public:
    /// Base chance.
    float BaseRate = 0.0f;
    /// Factor per wave step.
    float WaveGrow = 0.0f;
    /// Factor per big-map index.
    float SceneGrow = 0.0f;
    /// Drops allowed per battle.
    int MaxCount = 0;
    /// Waves per wave step.
    float GrowWidth = 0.0f;
};

/// Reads a BattleDropInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BattleDropInfo& r);
/// Writes a BattleDropInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BattleDropInfo& r);

}  // namespace game
