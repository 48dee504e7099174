/*
 * Maps one wave of a spawn list, nested enemy lists and weight tables included, to and from JSON.
 */
#include "game/data/EnemySpawnInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Delay", r.Delay);
    io("PresetTriggerId", r.PresetTriggerId);
    io("WaitTriggerId", r.WaitTriggerId);
    io("TotalEnemyCount", r.TotalEnemyCount);
    io("FixedPresetEnemys", r.FixedPresetEnemys);
    io("FixedReserveEnemys", r.FixedReserveEnemys);
    // An array of arrays: groups of 2 and 3 enemies give an outer size of 2.
    io("AssignEnemyAnchors", r.AssignEnemyAnchors);
    io("PresetEnemyProbDic", r.PresetEnemyProbDic);
    io("EnemyProbDic", r.EnemyProbDic);
    io("OpenDoorIds", r.OpenDoorIds);
    io("IsBossWave", r.IsBossWave);
}

}  // namespace

REDOUBT_JSON_BINDING(EnemySpawnInfo)

}  // namespace game
