// World: the battle world's own work in one frame of a wave under way. BM_WaveFrame30 boots the game on
// the shipped assets and starts a battle on the factory map as `redoubt --battle` does, then holds the
// wave still: 30 enemies alive (12 of them out of the camera's view, each on its way along a navigation
// path of 6 corners, whose length the world weighs for their markers), 10 more queued with the spawner above
// the alive limit, 100 effect entities ticked by the battle hub, 20 of them with a timed destroy pending, and
// 200 culled scenery renderers. Each iteration turns the camera rig a little (alternating, so the cull pass
// runs every time) and runs the world's frame, physics-step and late-frame ticks with the hub's work they
// include, the spawner's queue release (which holds the queue: the field is full) and the batch's end check.
// The characters' own updates are not part of it. A steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/AIMovement.h"
#include "game/boot/BattleDriver.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/combat/BaseFX.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/CameraCulling.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"

namespace {

constexpr int kMap = 1001;
constexpr int kEnemies = 30;
constexpr int kOffScreen = 12;
constexpr int kQueued = 10;
constexpr int kEffects = 100;
constexpr int kTimedEffects = 20;
constexpr int kRenderers = 200;
constexpr int kPathCorners = 6;
constexpr int kEnemyId = 201;
constexpr const char* kEffect = "Effects/RawArts/Character/effects_hit";

/// A battle of the factory map booted and started as `redoubt --battle` does, held in the middle of its
/// first wave: the wave loop stopped, the driver that would play the player off, and the set-up above.
struct WaveBattle {
    WaveBattle() {
        game::GameLauncher::ResetForTests();
        game::GameLoader::RegisterComponents();
        engine::SceneLoader::LoadSceneAsync("Scenes/Boot", false);
        for (int frame = 0; frame < 600 && !game::GameLauncher::IsStarted; ++frame) app->Step();
        if (!game::GameLauncher::IsStarted) {
            error = "the game did not start";
            return;
        }
        driver = engine::Node::Create("BattleDriver")->AddComponent<game::BattleDriver>();
        app->Step();
        if (!driver->StartBattle(kMap, error)) return;
        // Nobody plays the player: the driver would kill the enemies and move the player on.
        driver->SetEnabled(false);
        for (int i = 0; i < 30; ++i) app->Step();
        world = game::GameWorld::Instance;
        spawner = world ? world->enemySpawner.Get() : nullptr;
        camera = world ? world->MainCamera() : nullptr;
        rig = world && world->CurrentCamera.Get() ? world->CurrentCamera->GetNode() : nullptr;
        if (!spawner || !camera || !rig || world->IsSuspended) {
            error = "the battle has no spawner, camera or rig, or is suspended";
            return;
        }
        // The wave loop stops where it waits for the first wave's trigger; the bench holds the wave.
        spawner->StopRoutine(spawner->enemySpawner);
        if (spawner->EnemySpawnInfos.empty() || spawner->EnemySpawnInfos.front().IsBossWave) {
            error = "the map's first wave is not an ordinary wave";
            return;
        }
        spawner->CurrentEnemySpawnInfo = spawner->EnemySpawnInfos.front();
        world->IsWaitingEnemySpawn = false;
        world->WaveStartTime = engine::Time::GameTime();
        PlaceEnemies();
        if (!error.empty()) return;
        for (int i = 0; i < kQueued; ++i)
            spawner->AddEnemyToWorldQueue(
                kEnemyId, nullptr, 0, false, game::SpawnOrigin::FromEnemySpawnerReserve,
                enemyPositions[static_cast<size_t>(i)], engine::Quat::Identity(), engine::Quat::Identity());
        spawner->enemySpawnRemain = 0;
        // Past the release interval, so the release gets as far as the alive limit.
        spawner->lastSpawnTime = engine::Time::GameTime() - 10.0f;
        AddEffects();
        if (error.empty()) AddScenery();
        if (!error.empty()) return;
        baseTurn = rig->Rotation();
        // Past the first frames: the timed destroys scheduled, the marker lists grown.
        for (int i = 0; i < 200; ++i) Frame();
        if (world->currentEnemies.size() != kEnemies || spawner->waitToSpawned.size() != kQueued ||
            world->OutOfViewPosList.size() != kOffScreen ||
            game::BattleManager::Current->DestroyItems.size() != kTimedEffects)
            error = "the wave did not hold still";
    }
    ~WaveBattle() {
        if (driver && driver->InBattle()) {
            driver->LeaveBattle();
            app->Step();
            app->Step();
        }
        app.Close();
        engine::TemplateLibrary::Clear();
        game::GameLauncher::ResetForTests();
    }

    /// 18 enemies in front of the camera and 12 on the floor beside its view, those on their way along a
    /// path of 6 corners.
    void PlaceEnemies() {
        engine::Node* eye = camera->GetNode();
        glm::vec3 forward = eye->Forward();
        forward.y = 0.0f;
        forward = glm::normalize(forward);
        const glm::vec3 right(forward.z, 0.0f, -forward.x);
        const game::Actor* player = world->CurrentPlayer.Get();
        const float ground = player ? player->GetNode()->Position().y : eye->Position().y - 2.0f;
        const glm::vec3 base(eye->Position().x, ground, eye->Position().z);
        for (int i = 0; i < kEnemies - kOffScreen; ++i) {
            const float along = 10.0f + 2.0f * static_cast<float>(i % 6);
            const float across = 1.5f * (static_cast<float>(i / 6) - 1.0f);
            enemyPositions.push_back(base + forward * along + right * across);
        }
        // Beside the view, where the floor of the first zone reaches.
        constexpr float kSideAngles[] = {40.0f, 50.0f, -40.0f, -50.0f};
        for (int i = 0; i < kOffScreen; ++i) {
            const float angle = glm::radians(kSideAngles[i % 4]);
            const float radius = 6.0f + 3.0f * static_cast<float>(i / 4);
            const glm::vec3 side = base + radius * (std::cos(angle) * forward + std::sin(angle) * right);
            engine::NavMeshHit hit;
            if (!engine::NavMesh::SamplePosition(side, hit, 1.0f, engine::NavMesh::AllAreas)) {
                error = "no navmesh beside the view";
                return;
            }
            enemyPositions.push_back(hit.position);
        }
        for (size_t i = 0; i < enemyPositions.size(); ++i) {
            game::Actor* enemy = spawner->AddEnemyToWorld(
                kEnemyId, nullptr, 0, false, game::SpawnOrigin::FromEnemySpawnerReserve, enemyPositions[i],
                engine::Quat::Identity(), engine::Quat::Identity());
            if (!enemy) {
                error = "an enemy could not be made";
                return;
            }
            enemy->GetNode()->SetPosition(enemyPositions[i]);
            enemies.push_back(enemy);
        }
        for (size_t i = 0; i < enemyPositions.size(); ++i) {
            glm::vec3 view;
            if (world->IsInView(enemyPositions[i], view) != (i < kEnemies - kOffScreen)) {
                error = "an enemy is not where the camera should (not) see it";
                return;
            }
        }
        // Each enemy beside the view runs to the first point of a grid over the zone its path to which
        // has 6 corners.
        for (size_t i = kEnemies - kOffScreen; i < enemies.size(); ++i) {
            // The shipped soldiers get their navigation movement with the enemy AI still to come; the
            // bench gives them the one the player's template has, as the AI will.
            game::Actor* enemy = enemies[i];
            if (!enemy->Movement.Get()) enemy->Movement = enemy->GetNode()->AddComponent<game::AIMovement>();
            game::AIMovement* movement = enemy->Movement.Get();
            if (!movement || !RunAlongSixCorners(*movement, enemyPositions[i], base)) {
                error = "an enemy beside the view found no path of 6 corners";
                return;
            }
        }
    }

    static bool RunAlongSixCorners(game::AIMovement& movement, glm::vec3 from, glm::vec3 base) {
        engine::NavMeshPath path;
        for (int x = -30; x <= 30; x += 2) {
            for (int z = -10; z <= 60; z += 2) {
                const glm::vec3 to = base + glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z));
                if (!engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path) ||
                    path.Corners().size() != kPathCorners)
                    continue;
                movement.ToRunTo(to);
                return movement.Path().Corners().size() == kPathCorners;
            }
        }
        return false;
    }

    /// 100 effect entities on pooled hit effects in front of the player, the first 20 with a lifetime
    /// (a timed destroy of the hub, far off), the others forever.
    void AddEffects() {
        game::BattleManager* hub = game::BattleManager::Current.get();
        const glm::vec3 at = world->CurrentPlayer->GetNode()->Position();
        for (int i = 0; i < kEffects; ++i) {
            engine::Node* node = hub->GameFxSpawner(kEffect,
                                                    at + glm::vec3(0.3f * static_cast<float>(i % 10), 1.0f,
                                                                   2.0f + 0.3f * static_cast<float>(i / 10)),
                                                    engine::Quat::Identity());
            if (!node) {
                error = "the hit effect could not be spawned";
                return;
            }
            auto fx = std::make_unique<game::BaseFX>();
            fx->Reset(node);
            fx->Awake(node);
            fx->IsActived = true;
            fx->IsForever = i >= kTimedEffects;
            fx->life = 1.0e6f;
            fx->Register();
            effects.push_back(std::move(fx));
        }
    }

    /// Scenery of its own beside the map's culled renderers, up to 200: copies of the map's first culled
    /// mesh along the zone, a fifth of them culled by angle only.
    void AddScenery() {
        std::shared_ptr<engine::Mesh> mesh;
        for (const auto& [id, handle] : world->Renderers)
            if (auto* renderer = dynamic_cast<engine::MeshRenderer*>(handle.Get()))
                if ((mesh = renderer->SharedMesh())) break;
        const int have = static_cast<int>(world->Renderers.size() + world->FarRenderers.size());
        for (int i = have; i < kRenderers; ++i) {
            engine::Node* node = engine::Node::Create("BenchScenery");
            node->SetActive(false);
            node->SetPosition(glm::vec3(-20.0f + 4.0f * static_cast<float>(i % 10), 0.0f,
                                        -5.0f + 6.0f * static_cast<float>(i / 10 % 10)));
            node->AddComponent<engine::MeshRenderer>()->SetSharedMesh(mesh);
            node->AddComponent<game::CameraCulling>()->IsCullDistance = i % 5 != 0;
            node->SetActive(true);
        }
        if (static_cast<int>(world->Renderers.size() + world->FarRenderers.size()) != kRenderers)
            error = "the culled renderers are not 200";
    }

    /// The camera rig turned a little, alternating.
    void Turn() {
        turned = !turned;
        rig->SetRotation(baseTurn * engine::Quat::Euler(0.0f, turned ? 0.5f : -0.5f, 0.0f));
    }

    /// The measured frame.
    void Frame() {
        Turn();
        world->Update();
        world->FixedUpdate();
        world->LateUpdate();
        spawner->Update();
        const bool clear = spawner->IsFieldClear();
        const bool over =
            (game::GameMenu::Instance->state == game::GameState::Ready || spawner->enemySpawnRemain < 1) &&
            clear;
        benchmark::DoNotOptimize(over);
    }
    benchsupport::ScratchApp app{"redoubt-bench-world", true};
    std::string error;
    game::BattleDriver* driver = nullptr;
    game::GameWorld* world = nullptr;
    game::EnemySpawner* spawner = nullptr;
    engine::Camera* camera = nullptr;
    engine::Node* rig = nullptr;
    glm::quat baseTurn{1.0f, 0.0f, 0.0f, 0.0f};
    bool turned = false;
    std::vector<glm::vec3> enemyPositions;
    std::vector<game::Actor*> enemies;
    std::vector<std::unique_ptr<game::BaseFX>> effects;
};

void BM_WaveFrame30(benchmark::State& state) {
    WaveBattle battle;
    if (!battle.error.empty()) {
        state.SkipWithError(battle.error.c_str());
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) battle.Frame();
    }
    game::BattleManager* hub = game::BattleManager::Current.get();
    state.counters["alive"] = static_cast<double>(battle.world->currentEnemies.size());
    state.counters["offScreen"] = static_cast<double>(battle.world->OutOfViewPosList.size());
    state.counters["queued"] = static_cast<double>(battle.spawner->waitToSpawned.size());
    state.counters["effects"] = static_cast<double>(hub->FXItems.size());
    state.counters["destroys"] = static_cast<double>(hub->DestroyItems.size());
    state.counters["renderers"] =
        static_cast<double>(battle.world->Renderers.size() + battle.world->FarRenderers.size());
}
BENCHMARK(BM_WaveFrame30)->Unit(benchmark::kMicrosecond);

}  // namespace
