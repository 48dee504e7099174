#include "game/world/EnemySpawner.h"

#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"

namespace game {

// The wave loop, the queue release and the batch rules are being completed; until then Init reads the
// map's waves and the queue only collects.

EnemySpawner::EnemySpawner() = default;

void EnemySpawner::Awake() {}
void EnemySpawner::Update() {}
void EnemySpawner::OnDestroy() {}

void EnemySpawner::Init() {
    waitToSpawned.clear();
    BossAreaName.clear();
    BuildWaves();
}

bool EnemySpawner::BuildWaves() {
    EnemySpawnInfos.clear();
    GameWorld* world = GameWorld::Instance;
    if (!world || !world->BigMapInfo || !GameDataManager::EnemySpawnInfos) return false;
    auto found = GameDataManager::EnemySpawnInfos->find(world->BigMapInfo->EnemiesId);
    if (found == GameDataManager::EnemySpawnInfos->end()) return false;
    for (const auto& wave : found->second) EnemySpawnInfos.push_back(GameDataManager::Clone(*wave));
    return true;
}

void EnemySpawner::ExitBattle() {
    waitToSpawned.clear();
    spawningEnemyCount = 0;
}

void EnemySpawner::OnStartSpawn(int triggerId) { triggerDic[triggerId] = true; }
void EnemySpawner::OnStartSpawnPreset(int triggerId) { presetTriggerDic[triggerId] = true; }

void EnemySpawner::AddEnemyToWorldQueue(int actorName, std::shared_ptr<const AIConfig> aiConfig,
                                        int presetAnchorId, bool isRelevanced, game::SpawnOrigin spawnOrigin,
                                        glm::vec3 position, glm::quat pointRot, glm::quat rotation) {
    EnemySpawnQueueInfo info;
    info.ActorName = actorName;
    info.AiConfig = std::move(aiConfig);
    info.PresetAnchorId = presetAnchorId;
    info.IsRelevanced = isRelevanced;
    info.SpawnOrigin = spawnOrigin;
    info.Position = position;
    info.PointRot = pointRot;
    info.Rotation = rotation;
    waitToSpawned.push_back(std::move(info));
}

}  // namespace game
