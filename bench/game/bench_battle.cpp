// The battle's own work beside the motors.
// BM_BarracksPick is the draws of one barracks run: 3 picks over a wave of ten enemy kinds, two of them
// bent by the intervention rules' overrides (one assigned a weight and capped at one a run, one
// multiplied), into a list the caller reuses. No allocation.
// BM_BattleFrame30 is one App::Step of a battle of map 1005 set up as `redoubt --battle 1005` sets it up,
// the driver's player fighting from its cover, with 30 enemies under their graphs around it: soldiers,
// assaults, a sniper, rocketeers, guards, a captain, zombies, a brute, scout drones, the helicopter and the
// zombie king with the zombies it summons. Nobody dies while measured (everyone is made unkillable, and the
// driver deals no timed hits), so the frame stays the same battle. Its target is the AI's and the world's
// work over the motors: BM_BattleFrame30 minus BM_MotorFrame30 (bench_actors) of the same run <= 0.6 ms.
// A steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/tasks/SummonFromBarracks.h"
#include "game/boot/BattleDriver.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/core/OrderedMap.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "game/world/OverrideProbInfo.h"

namespace {

void BM_BarracksPick(benchmark::State& state) {
    game::OrderedMap<int, float> wave;
    for (int i = 0; i < 10; ++i) wave.emplace(301 + i, 1.0f + static_cast<float>(i % 4));
    game::OrderedMap<int, game::OverrideProbInfo> overrides;
    game::OverrideProbInfo assigned;
    assigned.AssignFactor = 5.0f;
    assigned.EnemyMaxCount = 1;
    game::OverrideProbInfo bent;
    bent.MultiplyFactor = 1.0f;
    bent.PlusFactor = 0.5f;
    overrides.emplace(303, assigned);
    overrides.emplace(307, bent);
    const std::span<const game::SummonFromBarracks::Candidate> candidates(wave.begin(), wave.end());
    std::vector<int> picks;
    picks.reserve(3);
    int drawn = 0;
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            picks.clear();
            game::SummonFromBarracks::Pick(candidates, overrides, 3, picks);
            drawn += static_cast<int>(picks.size());
            benchmark::DoNotOptimize(picks.data());
        }
    }
    state.counters["picks"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BarracksPick)->Unit(benchmark::kMicrosecond);

/// The kinds brought in around the player, how many of each, and the ring they stand on (degrees from
/// the player's forward, distance): the shooters in front, the strikers and flyers around.
struct Squad {
    int kind;
    int count;
    float firstAngle;
    float stepAngle;
    float distance;
};
constexpr Squad kSquads[] = {
    {201, 5, -60.0f, 12.0f, 13.0f}, {202, 4, -40.0f, 14.0f, 11.0f}, {203, 3, -20.0f, 15.0f, 9.0f},
    {204, 2, -10.0f, 20.0f, 18.0f}, {221, 2, 30.0f, 20.0f, 15.0f},  {251, 2, 50.0f, 15.0f, 10.0f},
    {301, 1, 70.0f, 0.0f, 12.0f},   {211, 4, 150.0f, 20.0f, 9.0f},  {213, 1, 180.0f, 0.0f, 10.0f},
    {231, 2, -90.0f, 180.0f, 8.0f}, {241, 1, 0.0f, 0.0f, 20.0f},    {402, 1, 90.0f, 0.0f, 14.0f},
};

/// Everyone in the battle takes no damage: the enemies (the boss's summons as they come), the player.
void MakeUnkillable(game::GameWorld& world) {
    for (const auto& [id, handle] : world.currentEnemies)
        if (game::Actor* enemy = handle.Get())
            if (game::CharacterMotor* motor = enemy->Motor()) motor->IsInvincible = true;
    if (game::Actor* player = world.CurrentPlayer.Get()) {
        if (game::CharacterMotor* motor = player->Motor()) motor->IsInvincible = true;
        if (game::CharacterHealth* health = player->CharacterHealth()) health->IsTakingDamage = false;
    }
}

void BM_BattleFrame30(benchmark::State& state) {
    game::GameLauncher::ResetForTests();
    benchsupport::ScratchApp app{"redoubt-bench-battle", true};
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    game::GameLoader::RegisterComponents();
    engine::SceneLoader::LoadSceneAsync("Scenes/Boot", false);
    for (int frame = 0; frame < 600 && !game::GameLauncher::IsStarted; ++frame) app->Step();
    auto* driver = engine::Node::Create("BattleDriver")->AddComponent<game::BattleDriver>();
    driver->EnemyLife = 0.0f;
    app->Step();
    std::string error;
    game::GameWorld* world = game::GameWorld::Instance;
    if (!world || !driver->StartBattle(1005, error)) {
        state.SkipWithError(("the battle does not start: " + error).c_str());
        return;
    }
    game::Actor* player = world->CurrentPlayer.Get();
    const game::ThirdPersonInput* input = player ? player->Input.Get() : nullptr;
    for (int frame = 0; frame < 1800 && (world->currentEnemies.empty() || (input && input->IsCoverSwitching));
         ++frame)
        app->Step();
    game::EnemySpawner* spawner = world->enemySpawner.Get();
    if (!player || !spawner) {
        state.SkipWithError("no player or spawner in the battle");
        return;
    }
    // The wave's own enemies stay too; the squads fill the battle up to 30.
    MakeUnkillable(*world);
    const engine::Node* node = player->GetNode();
    glm::vec3 forward = node->Forward();
    forward.y = 0.0f;
    forward = glm::length(forward) > 1e-3f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
    for (const Squad& squad : kSquads)
        for (int i = 0; i < squad.count && world->currentEnemies.size() < 30; ++i) {
            const float angle = squad.firstAngle + squad.stepAngle * static_cast<float>(i);
            const glm::vec3 direction =
                glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 1.0f, 0.0f)) * forward;
            glm::vec3 at = node->Position() + direction * squad.distance;
            engine::NavMeshHit onMesh;
            if (engine::NavMesh::SamplePosition(at, onMesh, 4.0f, engine::NavMesh::AllAreas))
                at = onMesh.position;
            const glm::quat facing = glm::quatLookAt(-direction, glm::vec3(0.0f, 1.0f, 0.0f));
            spawner->AddEnemyToWorld(squad.kind, nullptr, 0, false, game::SpawnOrigin::Undefined, at, facing,
                                     facing);
        }
    // Warm up: the graphs reach their loops, the pools and buffers their sizes.
    for (int frame = 0; frame < 1800; ++frame) {
        MakeUnkillable(*world);
        app->Step();
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            MakeUnkillable(*world);
            app->Step();
        }
    }
    state.counters["enemies"] = static_cast<double>(world->currentEnemies.size());
    state.counters["shots"] = static_cast<double>(driver->PlayerShots);
    driver->LeaveBattle();
    app->Step();
    app->Step();
    app.Close();
    engine::TemplateLibrary::Clear();
    game::GameLauncher::ResetForTests();
}
BENCHMARK(BM_BattleFrame30)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
