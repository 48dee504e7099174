// The wave spawner's two batch rules, the weighted draw of enemy kinds (with the intervention rules'
// overrides), the placement of one enemy into the spawn queue, the batch's waits with the lose check, and
// the pacing between releases.

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "game/core/MathUtils.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/menu/GameMenu.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// Takes one wave from its EnemySpawnInfo to an empty field, as coroutines that share the spawner's
// counters. Either batch sets enemySpawnRemain to the wave's total, chooses kinds and points, and
// hands each enemy to PlaceEnemy; the routine started there queues the enemy and lowers the count.
// The counters of living enemies are raised when an enemy is placed, so the limits already hold
// while it is still queued. Each pause of a batch goes through BATCH_WAIT, which runs the lose
// sequence when due, reads the world again and ends the batch once the battle is being left.
std::shared_ptr<const ActorInfo> FindRecord(int id) {
    if (!GameDataManager::ActorInfos) return nullptr;
    auto found = GameDataManager::ActorInfos->find(id);
    return found == GameDataManager::ActorInfos->end() ? nullptr : found->second;
}

// Without a menu the state reads as Ready, which BatchAbandoned takes as the battle being left, so
// a batch ends instead of running on without one.
GameState MenuState() {
    return GameMenu::Instance ? GameMenu::Instance->state : GameState::Ready;
}

/// The weight of a kind after the world's override for it, if any.
float EffectiveWeight(int id, float base, const OrderedMap<int, int>& picks) {
    // The override receives the base weight and how often the kind was drawn so far, so a weight
    // can change from one draw to the next within a wave.
    const GameWorld* world = GameWorld::Instance;
    if (!world) return base;
    auto found = world->OverrideEnemySpawnProbInfoDic.find(id);
    if (found == world->OverrideEnemySpawnProbInfoDic.end()) return base;
    auto picked = picks.find(id);
    return found->second.EnemyWeight(base, picked == picks.end() ? 0 : picked->second);
}

/// One weighted draw over candidates (each visited as (id, base weight), the same order both times); the
/// drawn kind's pick count is raised. 0 when nothing is drawn.
template <typename ForEach>
int WeightedDraw(OrderedMap<int, int>& picks, ForEach&& forEach) {
    // The first pass sums the weights, the second walks the running total up to r. With weights 2,
    // 0 and 3 the sum is 5, and r = 2.5 passes the first (2) and lands on the third (5). The picks
    // change only after both passes, so both see the same weights.
    float sum = 0.0f;
    forEach([&](int id, float base) { sum += EffectiveWeight(id, base, picks); });
    const float r = engine::Random::Range(0.0f, sum);
    float total = 0.0f;
    int drawn = 0;
    forEach([&](int id, float base) {
        if (drawn != 0) return;
        const float weight = EffectiveWeight(id, base, picks);
        total += weight;
        // The weight test keeps a kind of weight 0 from being drawn when r is exactly 0. With no
        // candidates, or only zero weights, drawn stays 0, so 0 cannot serve as a real actor id
        // here.
        if (weight > 0.0f && r <= total) drawn = id;
    });
    if (drawn != 0) picks[drawn] += 1;
    return drawn;
}

/// The point on the navigation mesh within 2 units, unless the kind ignores the mesh.
glm::vec3 Snapped(int enemyId, glm::vec3 position) {
    const std::shared_ptr<const ActorInfo> record = FindRecord(enemyId);
    if (record && record->SpawnIgnoreNav) return position;
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(position, hit, 2.0f, engine::NavMesh::AllAreas)) return hit.position;
    // With no mesh in reach the raw point is kept, so the enemy is still placed and counted.
    return position;
}

// A group absent from the table counts as having 0 points.
int PointCount(const GameWorld& world, const std::string& head) {
    auto found = world.EnemySpawnPointsDic.find(head);
    return found == world.EnemySpawnPointsDic.end() ? 0 : static_cast<int>(found->second.size());
}

/// A preset point's name as its anchor id; 0 for a name that is not a number.
int PointId(const engine::Node& point) {
    const std::string& name = point.Name();
    int value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole name must be consumed: "12" gives 12, while "12a", an empty name or a number too
    // large for int gives 0, the same value that stands for no anchor in the queue.
    return error == std::errc() && end == name.data() + name.size() ? value : 0;
}

// Copies the config into an object of its own, so a queued enemy does not depend on the lifetime
// of the wave entry. An empty optional becomes null, meaning no override.
std::shared_ptr<const AIConfig> ShareConfig(const std::optional<AIConfig>& config) {
    return config ? std::make_shared<const AIConfig>(*config) : nullptr;
}

}  // namespace

// A wait of a batch routine: after it the batch ends when the battle is being left (or the world is gone).
// The wait is awaited in the batch's own frame: a nested routine would allocate its frame at every wait.
#define BATCH_WAIT(seconds)                      \
    if (BatchLoseDue()) co_await LoseSequence(); \
    co_await engine::WaitSeconds(seconds);       \
    if (BatchAbandoned() || (world = GameWorld::Instance) == nullptr) co_return

// --- waits and pacing -------------------------------------------------------------------------------

bool EnemySpawner::BatchAbandoned() {
    return MenuState() == GameState::Ready;
}

float EnemySpawner::RandomSpawnInterval() {
    return engine::Random::Range(StaticDatas::EnemySpawnIntervalMin, StaticDatas::EnemySpawnIntervalMax);
}

bool EnemySpawner::BatchLoseDue() {
    // The player's death is noticed between the batch's steps; the batch goes on afterwards (a revived
    // player fights the same wave).
    const GameWorld* world = GameWorld::Instance;
    const Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    // Only the Playing state counts, so a dead player does not start the sequence again while the
    // battle is already Lost.
    return MenuState() == GameState::Playing && player && !player->IsAliving();
}

engine::Routine EnemySpawner::LoseSequence() {
    if (GameMenu* menu = GameMenu::Instance) menu->ToLost();
    engine::Time::SetTimeScale(0.4f);
    loseSlowMotion = true;
    // Real seconds, because game time is slowed: 2 scaled seconds at 0.4 would last 5 real ones.
    co_await engine::WaitRealSeconds(2.0f);
    engine::Time::SetTimeScale(1.0f);
    loseSlowMotion = false;
    // The world and player are read again after the wait, since either may have gone or the player
    // may have been revived. The Lost state also proves that the menu exists, because MenuState
    // gives Ready without one, so the call below needs no null check.
    const GameWorld* world = GameWorld::Instance;
    const Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    if ((!player || !player->IsAliving()) && MenuState() == GameState::Lost)
        GameMenu::Instance->ShowLosePanel();
}

// --- draws and placement ----------------------------------------------------------------------------

int EnemySpawner::GetRandomSpawnEnemyId(OrderedMap<int, int>& enemySpawnCount,
                                        const OrderedMap<int, float>& probDic) {
    // The caller owns the counts and passes the same map to successive draws, which is how the
    // overrides see the earlier picks.
    return WeightedDraw(enemySpawnCount, [&probDic](auto&& visit) {
        for (const auto& [id, weight] : probDic) visit(id, weight);
    });
}

engine::Routine EnemySpawner::SpawnPlaceEnemy(int enemyId, glm::vec3 spawnPos, glm::quat spawnRot,
                                              game::SpawnOrigin spawnOrigin,
                                              std::shared_ptr<const AIConfig> aiConfig, bool isRelevanced,
                                              int presetAnchorId) {
    while (MenuState() == GameState::Lost) co_await engine::WaitSeconds(0.1f);
    // The facing stays at identity when there is no world or player, or when the player stands
    // right above or below the point.
    glm::quat facing = engine::Quat::Identity();
    if (const GameWorld* world = GameWorld::Instance)
        if (const Actor* player = world->CurrentPlayer.Get()) {
            glm::vec3 toPlayer = player->GetNode()->Position() - spawnPos;
            // Only the horizontal direction counts, so the enemy does not tilt. A player at (3, 2,
            // 0) seen from (0, 0, 4) gives (3, 0, -4), squared length 25; a length near 0 has no
            // direction to look along and is passed over.
            toPlayer.y = 0.0f;
            if (glm::dot(toPlayer, toPlayer) > 1e-8f) facing = engine::Quat::LookRotation(toPlayer);
        }
    AddEnemyToWorldQueue(enemyId, std::move(aiConfig), presetAnchorId, isRelevanced, spawnOrigin, spawnPos,
                         spawnRot, facing);
    // Lowered when the enemy is queued, not when it appears. While the loop above holds a
    // placement back, the count stays up and so keeps the batch from ending.
    enemySpawnRemain -= 1;
}

void EnemySpawner::PlaceEnemy(int enemyId, glm::vec3 spawnPos, glm::quat spawnRot,
                              game::SpawnOrigin spawnOrigin, std::shared_ptr<const AIConfig> aiConfig,
                              bool isRelevanced, int presetAnchorId) {
    // The parameters are taken by value because the routine may outlive this call. Each call
    // overwrites the handle, so only the placement started last can be reached through it.
    placeEnemiesSpawner = StartRoutine(SpawnPlaceEnemy(enemyId, spawnPos, spawnRot, spawnOrigin,
                                                       std::move(aiConfig), isRelevanced, presetAnchorId));
}

// --- the old rule -----------------------------------------------------------------------------------

engine::Routine EnemySpawner::SpawnBatchEnemies(EnemySpawnInfo& enemySpawnInfo) {
    // The wave is held by reference across every wait, so the caller must keep it alive and in
    // place until the routine ends.
    GameWorld* world = GameWorld::Instance;
    if (!world || BatchAbandoned()) co_return;
    world->currentEnemies.clear();
    enemySpawnRemain = enemySpawnInfo.TotalEnemyCount;
    // This rule has no phase in which the player is still to be found, so the flag is set at once.
    world->SetHasFoundPlayer(true);

    if (!enemySpawnInfo.AssignEnemyAnchors.empty()) {
        // Fixed groups, each placed whole and fought to the end before the next.
        for (const auto& group : enemySpawnInfo.AssignEnemyAnchors) {
            for (const AssignEnemyAnchor& entry : group) {
                // An unknown anchor does not skip the entry: the enemy is placed at the world
                // origin without rotation, and the count still goes down.
                const engine::Node* anchor = world->GetAnchorById(std::to_string(entry.AnchorId));
                PlaceEnemy(entry.ActorId, anchor ? anchor->Position() : glm::vec3(0.0f),
                           anchor ? anchor->Rotation() : engine::Quat::Identity(), SpawnOrigin::FromPreset,
                           ShareConfig(entry.AIConfig), false, 0);
                // The macro assigns the local world again after the wait, so the code below may
                // use it without a null check. Pointers taken from the world before the wait, such
                // as anchor, must be looked up anew.
                BATCH_WAIT(RandomSpawnInterval());
            }
            while (!IsFieldClear()) {
                // The macro expands to several statements, so a loop or condition around it needs
                // its braces.
                BATCH_WAIT(0.2f);
            }
        }
    } else {
        // Kinds drawn among those the zone's point groups can take, "23" and "5" no more than their points.
        world->RefreshBattleShopRewardProb(AcceptType::WaveEnemySpawn);
        std::vector<int> candidates;
        for (const auto& [head, points] : world->EnemySpawnPointsDic) {
            if (points.empty()) continue;
            auto kinds = GameDataManager::EnemySpawnPointHeadDic.find(head);
            if (kinds == GameDataManager::EnemySpawnPointHeadDic.end()) continue;
            for (int id : kinds->second)
                if (enemySpawnInfo.EnemyProbDic.contains(id)) candidates.push_back(id);
        }
        // Working copies of the two limits: with 3 points in "23", a fourth enemy of that group
        // cannot be drawn in this wave.
        int free23 = PointCount(*world, "23");
        int free5 = PointCount(*world, "5");
        auto groupOf = [](int id) {
            const std::shared_ptr<const ActorInfo> record = FindRecord(id);
            return record ? record->SpawnPointGroup : std::string();
        };
        OrderedMap<int, int> picks;
        enemyIds.clear();
        for (int n = 0; n < enemySpawnInfo.TotalEnemyCount; ++n) {
            const int drawn = WeightedDraw(picks, [&](auto&& visit) {
                for (int id : candidates) {
                    const std::string group = groupOf(id);
                    // The free counts change only between draws, so both passes of WeightedDraw
                    // skip the same kinds and the sum matches the walk.
                    if ((group == "23" && free23 <= 0) || (group == "5" && free5 <= 0)) continue;
                    // The lookup cannot fail, because candidates holds only ids found in
                    // EnemyProbDic.
                    visit(id, enemySpawnInfo.EnemyProbDic.at(id));
                }
            });
            if (drawn == 0) continue;
            enemyIds.push_back(drawn);
            const std::string group = groupOf(drawn);
            if (group == "23") --free23;
            if (group == "5") --free5;
        }
        // Draws that gave nothing must not be waited for: with a total of 10, and only "23" kinds
        // on 4 points, 4 are drawn, 6 draws return 0, and the count becomes 4.
        enemySpawnRemain = static_cast<int>(enemyIds.size());

        // Released while their group has a free point; a walk that places nothing waits for deaths.
        while (!enemyIds.empty()) {
            size_t p = 0;
            while (p < enemyIds.size()) {
                const int id = enemyIds[p];
                const std::string head = groupOf(id);
                auto counted = world->AliveEnemiesBySpawnPointHead.find(head);
                const int alive = counted == world->AliveEnemiesBySpawnPointHead.end() ? 0 : counted->second;
                // The member now holds the limit of this one group. With 3 points and 2 alive the
                // enemy is released and the count becomes 3; the next of the group stays listed
                // until the count drops.
                spawnPointCount = PointCount(*world, head);
                if (alive >= spawnPointCount) {
                    ++p;
                    continue;
                }
                // Removed before the point is looked up, so an id whose group yields no point is
                // dropped instead of being tried again on each walk.
                enemyIds.erase(enemyIds.begin() + static_cast<std::ptrdiff_t>(p));
                if (const engine::Node* point = world->GetRandomEnemySpawnPoint(head)) {
                    world->AliveEnemiesBySpawnPointHead[head] = alive + 1;
                    PlaceEnemy(id, Snapped(id, point->Position()), point->Rotation(), SpawnOrigin::Undefined,
                               nullptr, false, 0);
                } else {
                    // No point after all: the place is not taken.
                    enemySpawnRemain -= 1;
                }
                BATCH_WAIT(RandomSpawnInterval());
                ++p;
            }
            if (!enemyIds.empty()) {
                // A walk in which every group is full never suspends, so without this wait the
                // loop would spin and never give the frame back.
                BATCH_WAIT(0.2f);
            }
        }
    }

    // A count below 1 is not enough to finish, as the last enemies may still be queued, spawning
    // or alive.
    while (!((BatchAbandoned() || enemySpawnRemain < 1) && IsFieldClear())) {
        BATCH_WAIT(0.1f);
    }
}

// --- the new rule -----------------------------------------------------------------------------------

engine::Routine EnemySpawner::SpawnBatchEnemiesNewRule(EnemySpawnInfo& enemySpawnInfo) {
    // The found flag is left as it stands here, unlike in the old rule; it is set below only for a
    // wave without presets. The wave reference must outlive the routine here too.
    GameWorld* world = GameWorld::Instance;
    if (!world || BatchAbandoned()) co_return;
    world->currentEnemies.clear();
    enemySpawnRemain = enemySpawnInfo.TotalEnemyCount;
    // Without a preset point or barracks nothing would ever lower the reserve below the limit.
    auto reserveFull = [this] {
        const GameWorld* w = GameWorld::Instance;
        // With 0 points the limit is 1, so the reserve comes one at a time; with 6, the wait
        // starts once six are counted. The world is read afresh because the check runs between
        // waits.
        return w && w->AliveEnemyCountFromEnemySpawnerReserve >= std::max(1, spawnPointCount);
    };
    if (world->BigMapInfo && world->BigMapInfo->UseAssignEnemy) {
        // Fixed placements: the presets, then the reserve once the player is found.
        if (!enemySpawnInfo.FixedPresetEnemys.empty()) {
            for (const AssignEnemyAnchor& entry : enemySpawnInfo.FixedPresetEnemys) {
                const engine::Node* anchor = world->GetAnchorById(std::to_string(entry.AnchorId));
                PlaceEnemy(entry.ActorId,
                           Snapped(entry.ActorId, anchor ? anchor->Position() : glm::vec3(0.0f)),
                           anchor ? anchor->Rotation() : engine::Quat::Identity(), SpawnOrigin::FromPreset,
                           ShareConfig(entry.AIConfig), entry.IsRelevanced, entry.AnchorId);
                world->AliveEnemyCountFromPreset += 1;
                BATCH_WAIT(RandomSpawnInterval());
            }
        } else {
            world->SetHasFoundPlayer(true);
        }
        // Ends when the player is found or the last preset enemy is gone, whichever comes first.
        // The count was raised at each placement, so enemies still in the queue hold the loop as
        // well.
        while (!world->HasFoundPlayer() && world->AliveEnemyCountFromPreset >= 1) {
            BATCH_WAIT(0.1f);
        }
        BATCH_WAIT(0.2f);
        spawnPointCount = NewRulePointCount();
        if (world->HasFoundPlayer()) {
            for (const AssignEnemyAnchor& entry : enemySpawnInfo.FixedReserveEnemys) {
                const engine::Node* anchor = world->GetAnchorById(std::to_string(entry.AnchorId));
                PlaceEnemy(
                    entry.ActorId, Snapped(entry.ActorId, anchor ? anchor->Position() : glm::vec3(0.0f)),
                    anchor ? anchor->Rotation() : engine::Quat::Identity(),
                    SpawnOrigin::FromEnemySpawnerReserve, ShareConfig(entry.AIConfig), false, entry.AnchorId);
                // Raised before the waits, so reserveFull counts this enemy although it may not
                // have left the queue yet.
                world->AliveEnemyCountFromEnemySpawnerReserve += 1;
                BATCH_WAIT(RandomSpawnInterval());
                while (reserveFull()) {
                    BATCH_WAIT(0.1f);
                }
            }
        }
    } else {
        // Drawn kinds: the preset points first (two of them may be marked), the reserve after.
        world->RefreshBattleShopRewardProb(AcceptType::WaveEnemySpawn);
        // One map serves the preset and the reserve draws, so the overrides weigh reserve kinds
        // with the preset picks included.
        OrderedMap<int, int> enemySpawnCount;
        int reserve = enemySpawnInfo.TotalEnemyCount;
        if (!enemySpawnInfo.PresetEnemyProbDic.empty()) {
            // Presets take one slot per point, up to the total: 5 points and a total of 8 give 5
            // presets and a reserve of 3, while a total of 3 gives 3 and 0.
            const int m =
                std::min(static_cast<int>(world->PresetPointDic.size()), enemySpawnInfo.TotalEnemyCount);
            reserve = enemySpawnInfo.TotalEnemyCount - m;
            bool mark = false;
            if (m >= 2) {
                const float chance =
                    StaticDatas::RelevancedProbBase +
                    StaticDatas::RelevancedProbGrowFactor *
                        static_cast<float>(GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0);
                // One try per slot until the first success, so more slots make a mark likelier: a
                // chance of 0.1 over 5 slots gives about 0.41.
                for (int t = 0; t < m && !mark; ++t) mark = engine::Random::Value() <= chance;
            }
            // All kinds are drawn before any is placed, because the pair to mark is chosen among
            // the finished set. A draw of 0 is stored too, which keeps the index in kinds equal to
            // the slot.
            std::vector<int> kinds;
            std::vector<int> nonGuardSlots;
            for (int slot = 0; slot < m; ++slot) {
                const int kind = GetRandomSpawnEnemyId(enemySpawnCount, enemySpawnInfo.PresetEnemyProbDic);
                kinds.push_back(kind);
                const std::shared_ptr<const ActorInfo> record = FindRecord(kind);
                if (record && !record->IsGuard) nonGuardSlots.push_back(slot);
            }
            std::vector<int> relevancedIndexs;
            if (mark && nonGuardSlots.size() >= 2)
                for (int pick : MathUtils::GetRandomIndexs(static_cast<int>(nonGuardSlots.size()), 2))
                    relevancedIndexs.push_back(nonGuardSlots[static_cast<size_t>(pick)]);
            for (int slot = 0; slot < m; ++slot) {
                const int kind = kinds[static_cast<size_t>(slot)];
                const engine::Node* point = kind != 0 ? world->GetRandomEnemySpawnPoint("8") : nullptr;
                if (point) {
                    const bool marked = std::find(relevancedIndexs.begin(), relevancedIndexs.end(), slot) !=
                                        relevancedIndexs.end();
                    // The point's number goes along as the anchor id, tying the enemy to its
                    // preset point; drawn reserve enemies pass 0.
                    PlaceEnemy(kind, Snapped(kind, point->Position()), point->Rotation(),
                               SpawnOrigin::FromPreset, nullptr, marked, PointId(*point));
                    world->AliveEnemyCountFromPreset += 1;
                } else {
                    // No kind with a positive weight, or no point: nothing to place.
                    enemySpawnRemain -= 1;
                }
                BATCH_WAIT(RandomSpawnInterval());
            }
        } else {
            // With no preset enemies there is nobody to find the player, and the reserve below is
            // released only once the flag is set.
            world->SetHasFoundPlayer(true);
        }
        while (!world->HasFoundPlayer() && world->AliveEnemyCountFromPreset > 0) {
            BATCH_WAIT(0.1f);
        }
        if (reserve > 0) {
            spawnPointCount = NewRulePointCount();
            if (world->HasFoundPlayer() && !enemySpawnInfo.EnemyProbDic.empty()) {
                for (int n = 0; n < reserve; ++n) {
                    const int kind = GetRandomSpawnEnemyId(enemySpawnCount, enemySpawnInfo.EnemyProbDic);
                    const engine::Node* point = kind != 0 ? world->GetRandomEnemySpawnPoint("8") : nullptr;
                    if (point) {
                        PlaceEnemy(kind, Snapped(kind, point->Position()), point->Rotation(),
                                   SpawnOrigin::FromEnemySpawnerReserve, nullptr, false, 0);
                        world->AliveEnemyCountFromEnemySpawnerReserve += 1;
                    } else {
                        // SpawnPlaceEnemy normally lowers the count, but none was started for this
                        // draw; left alone, the count would hold up the end of the wave.
                        enemySpawnRemain -= 1;
                    }
                    BATCH_WAIT(RandomSpawnInterval());
                    while (reserveFull()) {
                        BATCH_WAIT(0.1f);
                    }
                }
            }
        }
    }

    while (true) {
        // Once the field is clear, a found player also requires that nothing is left to queue. If
        // the presets died before finding the player, the reserve was never released and its share
        // is ignored: with a total of 8 and 5 presets killed, the count stands at 3 and the wave
        // still ends.
        if (IsFieldClear() && (BatchAbandoned() || (world->HasFoundPlayer() && enemySpawnRemain < 1) ||
                               (!world->HasFoundPlayer() && world->AliveEnemyCountFromPreset < 1)))
            co_return;
        BATCH_WAIT(0.2f);
    }
}

#undef BATCH_WAIT

}  // namespace game
