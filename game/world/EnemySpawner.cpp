#include "game/world/EnemySpawner.h"

#include "game/data/BigMapInfo.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"

namespace game {

void EnemySpawner::Init() {
    waitToSpawned.clear();
    BossAreaName.clear();
    EnemySpawnInfos.clear();
    GameWorld* world = GameWorld::Instance;
    if (!world || !world->BigMapInfo || !GameDataManager::EnemySpawnInfos) return;
    auto found = GameDataManager::EnemySpawnInfos->find(world->BigMapInfo->EnemiesId);
    if (found != GameDataManager::EnemySpawnInfos->end()) EnemySpawnInfos = found->second;
}

void EnemySpawner::ExitBattle() {
    waitToSpawned.clear();
}

void EnemySpawner::AddEnemyToWorldQueue(int actorName, std::shared_ptr<const AIConfig> aiConfig,
                                        int presetAnchorId, bool isRelevanced, game::SpawnOrigin spawnOrigin,
                                        glm::vec3 position, glm::quat pointRot, glm::quat rotation) {
    EnemySpawnQueueInfo info;
    info.ActorId = actorName;
    info.AIConfig = std::move(aiConfig);
    info.PresetAnchorId = presetAnchorId;
    info.IsRelevanced = isRelevanced;
    info.SpawnOrigin = spawnOrigin;
    info.Position = position;
    info.PointRot = pointRot;
    info.Rotation = rotation;
    waitToSpawned.push_back(std::move(info));
}

}  // namespace game
