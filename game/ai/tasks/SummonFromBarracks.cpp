/*
 * Turns the current wave's enemy weights into queued summons within a single OnStart call. The
 * wave's own weighted table goes to Pick when it has entries; otherwise its fixed reserve is first
 * turned into equally weighted candidates. Pick appends the drawn ids to enemyIds_, and the last
 * loop walks that whole list, so ids from earlier runs are queued again even when this run drew
 * nothing. Without a world or spawner the task succeeds and leaves the list as it was.
 */
#include "game/ai/tasks/SummonFromBarracks.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

std::shared_ptr<const ActorInfo> FindActor(int id) {
    if (!GameDataManager::ActorInfos) return nullptr;
    auto found = GameDataManager::ActorInfos->find(id);
    return found == GameDataManager::ActorInfos->end() ? nullptr : found->second;
}

// The ids from runBegin to runEnd are counted only when the candidate has an override; otherwise
// its base weight stands.
float EffectiveWeight(const SummonFromBarracks::Candidate& candidate,
                      const OrderedMap<int, OverrideProbInfo>& overrides, const int* runBegin,
                      const int* runEnd) {
    auto found = overrides.find(candidate.first);
    if (found == overrides.end()) return candidate.second;
    const int picked = static_cast<int>(std::count(runBegin, runEnd, candidate.first));
    return found->second.EnemyWeight(candidate.second, picked);
}

}  // namespace

void SummonFromBarracks::Fields(engine::TaskFields& fields) {
    fields.Setting("SummondCount", summondCount_);
}

void SummonFromBarracks::Pick(std::span<const Candidate> candidates,
                              const OrderedMap<int, OverrideProbInfo>& overrides, int count,
                              std::vector<int>& picks) {
    // Kept as an index because push_back may move the storage, which is also why both pointers are
    // taken afresh for each draw.
    const size_t runStart = picks.size();
    for (int draw = 0; draw < count; ++draw) {
        // The run's own picks are the tally: a cap reached in this run takes the kind out of later draws.
        const int* runBegin = picks.data() + runStart;
        const int* runEnd = picks.data() + picks.size();
        float total = 0.0f;
        for (const Candidate& candidate : candidates)
            total += EffectiveWeight(candidate, overrides, runBegin, runEnd);
        // Nothing left to weigh draws nothing.
        if (!(total > 0.0f)) continue;
        // With weights 2, 0 and 3 the total is 5; r = 3.5 passes the running sums 2 and 2 and
        // stops at the third candidate, where the sum is 5.
        const float r = engine::Random::Range(0.0f, total);
        float sum = 0.0f;
        int picked = 0;
        for (const Candidate& candidate : candidates) {
            const float weight = EffectiveWeight(candidate, overrides, runBegin, runEnd);
            sum += weight;
            // The weight test keeps a candidate of weight 0 from being picked when r is 0 and the
            // sum is still 0.
            if (weight > 0.0f && sum >= r) {
                picked = candidate.first;
                break;
            }
        }
        if (picked > 0) picks.push_back(picked);
    }
}

void SummonFromBarracks::OnStart() {
    GameWorld* world = GameWorld::Instance;
    const EnemySpawner* spawner = world ? world->enemySpawner.Get() : nullptr;
    if (!spawner) {
        EndAction(true);
        return;
    }
    const EnemySpawnInfo& wave = spawner->CurrentEnemySpawnInfo;
    if (!wave.EnemyProbDic.empty()) {
        Pick(std::span<const Candidate>(wave.EnemyProbDic.begin(), wave.EnemyProbDic.end()),
             world->OverrideEnemySpawnProbInfoDic, summondCount_, enemyIds_);
    } else if (!wave.FixedReserveEnemys.empty()) {
        reserve_.clear();
        // An actor listed twice becomes two candidates, so without an override it is drawn twice
        // as often as one listed once.
        for (const AssignEnemyAnchor& anchor : wave.FixedReserveEnemys) {
            if (!FindActor(anchor.ActorId)) {
                engine::Log::Warning(
                    "SummonFromBarracks: reserve actor {0} is not in the actor table; it is "
                    "not drawn",
                    anchor.ActorId);
                continue;
            }
            reserve_.emplace_back(anchor.ActorId, 1.0f);
        }
        Pick(reserve_, world->OverrideEnemySpawnProbInfoDic, summondCount_, enemyIds_);
    }

    for (const int id : enemyIds_) {
        const std::shared_ptr<const ActorInfo> info = FindActor(id);
        // Ids from the weighted table are first looked up here, unlike reserve ids. A skipped id
        // stays on the list and warns again at the next run.
        if (!info) {
            engine::Log::Warning(
                "SummonFromBarracks: actor {0} is not in the actor table; its summon is skipped", id);
            continue;
        }
        const engine::Node* point = info->SpawnPointGroup == "23" || info->SpawnPointGroup == "5"
                                        ? world->GetRandomEnemySpawnPoint("8")
                                        : world->BarracksPoint.Get();
        if (point) world->AppendSummonQueue(nullptr, id, point->Position(), point->Rotation());
    }
    EndAction(true);
}

}  // namespace game
