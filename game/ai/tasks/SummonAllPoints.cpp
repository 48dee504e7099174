/*
 * Spawns a random actor at each of the zone's enemy spawn points that the current big map's summon
 * table covers. A routine on the graph's owner does the spawning, one actor per frame, while the
 * task polls for its end. The two meet through a run number.
 */
#include "game/ai/tasks/SummonAllPoints.h"

#include <utility>

#include "engine/ai/GraphOwner.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/RoutineWaits.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

std::string SummonAllPoints::OnAwake() {
    pointActorsDic_ = nullptr;
    const GameMenu* menu = GameMenu::Instance;
    if (!menu || !menu->CurrentBigMapInfo) return {};
    auto found = GameDataManager::SummonIdDicByBigMapPoint.find(menu->CurrentBigMapInfo->SummonInfoId);
    if (found != GameDataManager::SummonIdDicByBigMapPoint.end()) pointActorsDic_ = &found->second;
    return {};
}

void SummonAllPoints::OnStart() {
    // With no summon table, world or owner there is nothing to spawn, which counts as success.
    if (!pointActorsDic_ || !GameWorld::Instance || !Owner()) {
        EndAction(true);
        return;
    }
    Owner()->StartRoutine(SpawnPoints(this, alive_, pointActorsDic_, ++run_));
}

void SummonAllPoints::OnUpdate() {
    // Matching numbers keep an earlier routine from ending a later run: if run 1 finishes during
    // run 2, 1 is not 2 and the task waits on.
    if (finishedRun_ == run_) EndAction(true);
}

engine::Routine SummonAllPoints::SpawnPoints(SummonAllPoints* task, std::weak_ptr<int> alive,
                                             const PointActors* pointActors, int run) {
    // The points are taken now: a zone change while the routine waits must not pull the table from
    // under it (a point gone by then is passed over).
    std::vector<std::pair<const std::vector<int>*, engine::Handle<engine::Node>>> points;
    for (const auto& [head, list] : GameWorld::Instance->EnemySpawnPointsDic) {
        auto ids = pointActors->find(head);
        if (ids == pointActors->end()) continue;
        if (ids->second.empty()) {
            engine::Log::Warning(
                "SummonAllPoints: the summon list has no actors for the points \"{0}\"; they are skipped",
                head);
            continue;
        }
        for (const engine::Handle<engine::Node>& point : list) points.emplace_back(&ids->second, point);
    }
    for (const auto& [ids, handle] : points) {
        // The world is fetched again for each point, since it may have changed or gone during the
        // wait.
        GameWorld* world = GameWorld::Instance;
        const engine::Node* point = handle.Get();
        if (!world || !point) continue;
        // Empty id lists were passed over above, so there is at least one id to pick.
        const int id = (*ids)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(ids->size())))];
        world->SpawnActor(nullptr, id, point->Position(), point->Rotation(), true);
        co_await engine::WaitEndOfFrame{};
    }
    // The routine can outlive the task, so the raw pointer may be used only while the alive token
    // holds.
    if (!alive.expired()) task->finishedRun_ = run;
}

}  // namespace game
