#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/data/UnitInfo.h"

namespace game {

/// One big map (a level made of waves); its position in the active list is the big-map index.
class BigMapInfo {
public:
    /// Map id.
    int Id = 0;
    /// Map icon name.
    std::string MapIconName;
    /// Display name.
    std::string ShowName;
    /// Source text of the name, the localisation key.
    std::string CNShowName;
    /// Number of waves (sub-levels).
    int SubLayerCount = 0;
    /// Waves between changes of area; 0 never changes.
    int ChangeAreaWaveCount = 0;
    /// Key into the area connections.
    int ConnectionId = 0;
    /// Key into the area units.
    int UnitsId = 0;
    /// Key into the enemy spawn lists.
    int EnemiesId = 0;
    /// Key into the assigned level-up rewards.
    int AssignLevelUpRewardId = 0;
    /// Key into the assigned battle-shop rewards.
    int AssignBattleShopRewardId = 0;
    /// Key into the assigned wave experience.
    int AssignBattleWaveExpId = 0;
    /// Key into the summon lists.
    int SummonInfoId = 0;
    /// Battle scene loaded for the map.
    std::string SceneName;
    /// Path of the object template holding the scene's anchors.
    std::string SceneAnchorPath;
    /// Default camera yaw of the scene.
    float SceneDefaultAngle = 0.0f;
    /// Units placed in the map.
    std::vector<game::UnitInfo> UnitInfos;
    /// Impact effect on the scenery.
    std::string HitSceneEffectPath;
    /// Waves use fixed enemy placements.
    bool UseAssignEnemy = false;
    /// Keys into the boss groups.
    std::vector<int> BossGroupIds;
    /// Key of the map's special attack.
    int SuperFireId = 0;
    /// Area used for small-boss waves instead of the planned one.
    std::string ReplaceSmallBossAFName;
    /// The wave spawner uses its newer batching rule.
    bool UseNewSpawnRule = false;
    /// Path of the scenery-transition template; empty for none.
    std::string ChangeScenePath;
    /// Name of the start area.
    std::string AssignStartArea;
    /// Map panel text: code name.
    std::string MapCodeName;
    /// Map panel text: mission.
    std::string MapMissionDesc;
    /// Map panel text: target.
    std::string MapFightTarget;
    /// Map panel text: place.
    std::string MapPlace;
    /// Map panel text: time.
    std::string MapTime;
    /// Map panel text: boss.
    std::string MapBoss;
    /// Map panel text: scene.
    std::string MapScene;
    /// Boss icon path.
    std::string ImgBossIconPath;
    /// Background music path.
    std::string BGMPath;
    /// Camera cull distance of the map.
    float CullDistance = 0.0f;

    /// The localised map name (CNShowName itself when no translation is known).
    std::string RealShowName() const;
};

/// Reads a BigMapInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BigMapInfo& r);
/// Writes a BigMapInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BigMapInfo& r);

}  // namespace game
