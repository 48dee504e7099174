/*
 * Maps a big map to and from JSON and looks up its localised name. The record mostly holds keys
 * into other tables, such as connections, enemies and rewards, while its units are nested whole.
 */
#include "game/data/BigMapInfo.h"

#include "game/core/JsonRead.h"
#include "game/data/GameDataManager.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("MapIconName", r.MapIconName);
    io("ShowName", r.ShowName);
    // Serves as the localisation key too, so editing this text also changes which translation is
    // found.
    io("CNShowName", r.CNShowName);
    io("SubLayerCount", r.SubLayerCount);
    // 0 means the area never changes, so code dividing by this must test for it first.
    io("ChangeAreaWaveCount", r.ChangeAreaWaveCount);
    io("ConnectionId", r.ConnectionId);
    io("UnitsId", r.UnitsId);
    io("EnemiesId", r.EnemiesId);
    io("AssignLevelUpRewardId", r.AssignLevelUpRewardId);
    io("AssignBattleShopRewardId", r.AssignBattleShopRewardId);
    io("AssignBattleWaveExpId", r.AssignBattleWaveExpId);
    io("SummonInfoId", r.SummonInfoId);
    io("SceneName", r.SceneName);
    io("SceneAnchorPath", r.SceneAnchorPath);
    io("SceneDefaultAngle", r.SceneDefaultAngle);
    io("UnitInfos", r.UnitInfos);
    io("HitSceneEffectPath", r.HitSceneEffectPath);
    io("UseAssignEnemy", r.UseAssignEnemy);
    // Holds keys only; the placements of each group are AssignEnemyAnchor records kept elsewhere.
    io("BossGroupIds", r.BossGroupIds);
    io("SuperFireId", r.SuperFireId);
    io("ReplaceSmallBossAFName", r.ReplaceSmallBossAFName);
    io("UseNewSpawnRule", r.UseNewSpawnRule);
    io("ChangeScenePath", r.ChangeScenePath);
    io("AssignStartArea", r.AssignStartArea);
    io("MapCodeName", r.MapCodeName);
    io("MapMissionDesc", r.MapMissionDesc);
    io("MapFightTarget", r.MapFightTarget);
    io("MapPlace", r.MapPlace);
    io("MapTime", r.MapTime);
    io("MapBoss", r.MapBoss);
    io("MapScene", r.MapScene);
    io("ImgBossIconPath", r.ImgBossIconPath);
    io("BGMPath", r.BGMPath);
    io("CullDistance", r.CullDistance);
}

}  // namespace

REDOUBT_JSON_BINDING(BigMapInfo)

std::string BigMapInfo::RealShowName() const {
    // Looked up on each call rather than cached; ShowName plays no part in it.
    return GameDataManager::GetText(CNShowName);
}

}  // namespace game
