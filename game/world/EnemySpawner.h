#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/Actor.h"

namespace game {

class AIConfig;
class EnemySpawnInfo;

/// One enemy waiting in the spawner's queue.
struct EnemySpawnQueueInfo {
    int ActorId = 0;
    std::shared_ptr<const game::AIConfig> AIConfig;
    int PresetAnchorId = 0;
    bool IsRelevanced = false;
    game::SpawnOrigin SpawnOrigin = game::SpawnOrigin::Undefined;
    glm::vec3 Position{0.0f};
    glm::quat PointRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The wave spawner of a battle, made by the battle world's `Play` on a node of its own. So far it holds
/// the wave list of the map, the queue that summoned enemies join, and the boss area of the battle; the
/// wave loop that spawns and releases the queue (and draws the boss group) comes with the wave work.
class EnemySpawner : public engine::ComponentOf<EnemySpawner> {
public:
    /// The waves of the running map (its spawn list), in order.
    std::vector<std::shared_ptr<EnemySpawnInfo>> EnemySpawnInfos;
    /// The area name of the battle's boss group (empty until one is drawn).
    std::string BossAreaName;
    /// Enemies waiting to be placed, oldest first.
    std::vector<EnemySpawnQueueInfo> waitToSpawned;

    /// The set-up at the battle's start: the queue emptied, the map's waves read.
    void Init();
    /// The battle is left: the queue is emptied.
    void ExitBattle();
    /// Queues an enemy to be placed when the wave loop releases it.
    void AddEnemyToWorldQueue(int actorName, std::shared_ptr<const AIConfig> aiConfig, int presetAnchorId,
                              bool isRelevanced, game::SpawnOrigin spawnOrigin, glm::vec3 position,
                              glm::quat pointRot, glm::quat rotation);
};

}  // namespace game
