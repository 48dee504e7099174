#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "game/actors/Actor.h"
#include "game/core/OrderedMap.h"
#include "game/data/EnemySpawnInfo.h"

namespace game {

class AIConfig;
class ActorInfo;
class BigMapInfo;

/// One enemy waiting in the spawner's queue.
struct EnemySpawnQueueInfo {
    /// Actor id (key of the actor table).
    int ActorName = 0;
    glm::vec3 Position{0.0f};
    /// The spawn point's rotation, and the other one (facing the player for placed enemies).
    glm::quat PointRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// The behaviour override, or none.
    std::shared_ptr<const game::AIConfig> AiConfig;
    /// The preset anchor the enemy belongs to, 0 for none.
    int PresetAnchorId = 0;
    bool IsRelevanced = false;
    game::SpawnOrigin SpawnOrigin = game::SpawnOrigin::Undefined;
};

/// The wave spawner of a battle, made by the battle world's `Play` on a node of its own ("EnemySpawner")
/// and destroyed by its `OnExitBattle` after `ExitBattle`. `Init` builds the battle's waves from the map's
/// spawn list (one wave per zone template, or the map's fixed placements; a drawn boss group replaces the
/// last wave) and starts the wave loop: each wave waits for its trigger, one of the two batch rules
/// releases its enemies, then the wave clear (experience, sub-level, zone change, diamonds, boss chest or
/// supply drone, scene change, zone completion, random event or weapon trial, doors).
///
/// Enemies are never made directly: the batch rules and the world's summons queue them, and the frame
/// releases the queue's head at most every `EnemySpawnIntervalMin` seconds while fewer enemies live than
/// the zone has spawn points (boss waves are exempt). A queued enemy that cannot be made (an id the actor
/// table lacks, a pool at its cap) is dropped with a warning and every counter raised for it is given back,
/// so its wave still ends.
class EnemySpawner : public engine::ComponentOf<EnemySpawner> {
public:
    /// The boss group drawn by `Init` (0 = none) and its area name (read by the zone chain).
    int BossGroupId = 0;
    std::string BossAreaName;
    /// The waves of this battle, owned copies, in order.
    std::vector<EnemySpawnInfo> EnemySpawnInfos;
    /// The wave being fought (read by the summon tasks).
    EnemySpawnInfo CurrentEnemySpawnInfo;
    /// Enemies of the wave not yet handed to the queue.
    int enemySpawnRemain = 0;
    /// The wave loop and the placement routine started last.
    engine::RoutineHandle enemySpawner;
    engine::RoutineHandle placeEnemiesSpawner;
    /// Actor ids drawn for the current wave (old rule).
    std::vector<int> enemyIds;
    /// Preset triggers and triggers received in this battle.
    OrderedMap<int, bool> presetTriggerDic;
    OrderedMap<int, bool> triggerDic;
    /// The current limit of enemies alive at once (recomputed where used).
    int spawnPointCount = 0;
    /// Game time of the last release from the queue.
    float lastSpawnTime = 0.0f;
    /// The spawn queue, oldest first.
    std::vector<EnemySpawnQueueInfo> waitToSpawned;
    /// Enemies released from the queue whose spawn has not finished.
    int spawningEnemyCount = 0;
    /// The current wave uses the new rule.
    bool waveNewSpawn = false;
    /// The two trigger listeners are registered.
    bool addedEventOnTrigger = false;

    // --- the battle's waves (EnemySpawner.cpp) -------------------------------------------------------
    /// Registers the listeners if not yet done, builds the wave list and starts the wave loop.
    void Init();
    /// Stops the wave loop and the last placement routine, empties the queue.
    void ExitBattle();
    /// The wave loop over waves (resumable).
    engine::Routine SpawnEnemies(std::vector<EnemySpawnInfo>& waves);
    /// "EventOnTrigger" and "EventOnPresetTrigger": the trigger is remembered until the next `Init`.
    void OnStartSpawn(int triggerId);
    void OnStartSpawnPreset(int triggerId);
    /// Queues an enemy to be placed when the frame releases it.
    void AddEnemyToWorldQueue(int actorName, std::shared_ptr<const AIConfig> aiConfig, int presetAnchorId,
                              bool isRelevanced, game::SpawnOrigin spawnOrigin, glm::vec3 position,
                              glm::quat pointRot, glm::quat rotation);
    /// A released enemy: its spawn effects, an optional delay, then `AddEnemyToWorld`.
    engine::Routine AddEnemyToWorldWithEffect(EnemySpawnQueueInfo spawnQueueInfo);
    /// Makes the enemy and registers it with the world; none (with a warning) when it cannot be made.
    Actor* AddEnemyToWorld(int actorName, std::shared_ptr<const AIConfig> aiConfig, int presetAnchorId,
                           bool isRelevanced, game::SpawnOrigin spawnOrigin, glm::vec3 position,
                           glm::quat pointRot, glm::quat rotation);
    /// True when no enemy lives, no summon waits, the queue is empty and no spawn is under way.
    bool IsFieldClear() const;

    // --- the batch rules (EnemySpawnerBatch.cpp) -----------------------------------------------------
    /// The old rule: fixed groups, or kinds drawn per spawn-point group and released under its free points.
    engine::Routine SpawnBatchEnemies(EnemySpawnInfo& enemySpawnInfo);
    /// The new rule: preset points, then the reserve once the player is found.
    engine::Routine SpawnBatchEnemiesNewRule(EnemySpawnInfo& enemySpawnInfo);
    /// One weighted draw over the table (with the world's overrides); 0 when nothing is drawn. The drawn
    /// kind's count in enemySpawnCount is raised.
    int GetRandomSpawnEnemyId(OrderedMap<int, int>& enemySpawnCount, const OrderedMap<int, float>& probDic);
    /// Queues one enemy facing the player (waits while the battle is lost).
    engine::Routine SpawnPlaceEnemy(int enemyId, glm::vec3 spawnPos, glm::quat spawnRot,
                                    game::SpawnOrigin spawnOrigin, std::shared_ptr<const AIConfig> aiConfig,
                                    bool isRelevanced, int presetAnchorId);

    // --- component callbacks ------------------------------------------------------------------------
    EnemySpawner();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// The lose check before each wait of the batch: the player is dead while the battle is played.
    bool BatchLoseDue();
    /// The lose sequence: lost, slow motion for 2 real seconds, then the relive offer or the lose panel.
    engine::Routine LoseSequence();
    /// The battle is being left: the batch under way is abandoned (its wave counts as cleared).
    static bool BatchAbandoned();
    /// A random pause between two releases.
    static float RandomSpawnInterval();
    /// Builds the wave list of the running map; false (with an error line) without a spawn list.
    bool BuildWaves();
    /// The boss group drawn for the map becomes the last wave (with its entrance show, when it has one).
    void AddBossGroupWave(const BigMapInfo& map, int templatesWalked);
    /// Subscribes `OnStartSpawn` and `OnStartSpawnPreset` once.
    void AddTriggerListeners();
    /// The boss chest or the supply drone after a wave; a unit that cannot be made clears its flag.
    template <typename Unit>
    void SpawnWaveClearUnit(const char* path, bool& flag);
    /// Gives back what was counted for an enemy that could not be made, as its death would.
    void ReleaseUnmadeEnemy(const ActorInfo* record, game::SpawnOrigin spawnOrigin);
    /// Starts `SpawnPlaceEnemy` and keeps its handle.
    void PlaceEnemy(int enemyId, glm::vec3 spawnPos, glm::quat spawnRot, game::SpawnOrigin spawnOrigin,
                    std::shared_ptr<const AIConfig> aiConfig, bool isRelevanced, int presetAnchorId);
    /// The limit of enemies alive at once under the new rule: the barracks and the preset points.
    static int NewRulePointCount();

    /// The lose sequence's slow motion is on (put back when the battle is left meanwhile).
    bool loseSlowMotion = false;
};

}  // namespace game
