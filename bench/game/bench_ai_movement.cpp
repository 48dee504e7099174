// AI movement and cover seeking. BM_CoverSearch100 is one cover search of a character among 100 covers
// with 10 enemies about: the order lists the candidates around it, and two frames later the first one
// that passes every rule (free, away from and angled against the enemies, in sight of the threat,
// reachable on a path that keeps clear of it) is taken. A warm search allocates nothing.
// BM_FindTargetEnemy30 is one enemy search of an AI character with the line
// check (the characters near it, the kind filter, the cone test of each and the line checks of the best)
// among 30 rifle soldiers (15 enemies, 15 friends, body parts and all) spread ahead of it and to its
// sides; a warm query allocates nothing.
// BM_AIMovement30 is the updates of 30 rifle soldiers' AI movements in one frame (path following, the
// approach test, the reports) on a navmesh among 60 covers, two squads of 15 crossing the field toward
// each other so that they step aside; each frame the motors and physics are stepped first, outside the
// measurement, and a soldier that arrived is sent back across. A steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/anim/Animator.h"
#include "engine/app/App.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/ActorUtils.h"
#include "game/ai/CloseToCover.h"
#include "game/ai/Cover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

namespace {

constexpr int kCoverRows = 10;
constexpr int kEnemies = 10;

// A flat navmesh 80 x 80; 100 covers 4 wide on a grid 6 apart facing +Z (every fifth one tall); the
// seeker in the middle, a threat 24 ahead, two enemies beside the nearest covers and eight along the
// threat's line.
struct CoverSearchField {
    CoverSearchField() {
        game::GameplayComponentTypes::Register();
        engine::NavMesh::RegisterComponentTypes();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();

        engine::Node* floor = engine::Node::Create("NavFloor");
        floor->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<engine::NavMeshSource>()->SetSize(glm::vec3(80.0f, 1.0f, 80.0f));
        engine::Node* surfaceNode = engine::Node::Create("Navmesh");
        surfaceNode->SetActive(false);
        surfaceNode->AddComponent<engine::NavMeshSurface>()->Settings().useColliders = false;
        surfaceNode->SetActive(true);

        const int coverLayer = engine::LayerMask::NameToLayer("Cover");
        for (int i = 0; i < kCoverRows * kCoverRows; ++i) {
            const bool tall = i % 5 == 0;
            const float height = tall ? 2.2f : 1.0f;
            engine::Node* node = engine::Node::Create("Cover");
            node->SetLayer(coverLayer);
            node->SetPosition(glm::vec3(-27.0f + 6.0f * static_cast<float>(i % kCoverRows), height * 0.5f,
                                        -25.0f + 6.0f * static_cast<float>(i / kCoverRows)));
            auto* box = node->AddComponent<engine::BoxCollider>();
            box->SetSize(glm::vec3(4.0f, height, 0.4f));
            box->SetIsTrigger(true);
            node->AddComponent<game::Cover>();
        }

        engine::TemplateLibrary::RegisterTemplate("Bench/Seeker", [](engine::Node& root) {
            root.SetLayer(engine::LayerMask::NameToLayer("Character"));
            auto* capsule = root.AddComponent<engine::CapsuleCollider>();
            capsule->SetHeight(2.0f);
            capsule->SetRadius(0.3f);
            capsule->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
            root.AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            root.AddComponent<engine::Animator>();
            root.AddComponent<game::Actor>();
            root.AddComponent<game::CharacterHealth>();
            root.AddComponent<game::CharacterMotor>();
            root.AddComponent<game::CloseToCover>();
        });
        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 100;
        auto spawn = [&](glm::vec3 position, int side) {
            engine::Node* node = game::GamePoolManager::Instance().Spawn("Bench/Seeker", position,
                                                                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            auto* actor = node->GetComponent<game::Actor>();
            actor->Init(info);
            actor->Side = side;
            return node->GetComponent<game::CloseToCover>();
        };
        seeker = spawn(glm::vec3(0.0f, 0.0f, -2.0f), 3);
        enemies.push_back(spawn(glm::vec3(-3.0f, 0.0f, 2.0f), 1));
        enemies.push_back(spawn(glm::vec3(3.0f, 0.0f, 2.0f), 1));
        for (int i = 2; i < kEnemies; ++i)
            enemies.push_back(spawn(glm::vec3(-14.0f + 4.0f * static_cast<float>(i - 2), 0.0f, 26.0f), 1));
        app->Step();
        seeker->OnNoMaxCoverPivotDistance();
    }
    ~CoverSearchField() {
        app.Close();
        game::BattleManager::Current.reset();
    }

    // The order and the frames up to its search, the seeker's own updates only.
    void Search() {
        seeker->ToTakeCoverAgainst(threat);
        seeker->Update();
        seeker->Update();
        seeker->Update();
    }

    benchsupport::ScratchApp app{"redoubt-bench-cover-search", false};
    game::CloseToCover* seeker = nullptr;
    std::vector<game::CloseToCover*> enemies;
    glm::vec3 threat{0.0f, 0.0f, 22.0f};
};

void BM_CoverSearch100(benchmark::State& state) {
    CoverSearchField field;
    if (!engine::NavMesh::IsBuilt()) {
        state.SkipWithError("the navmesh did not build");
        return;
    }
    // Warm: the candidate list, the path and the covers' user lists have their room.
    for (int i = 0; i < 4; ++i) field.Search();
    if (!field.seeker->TargetCover()) {
        state.SkipWithError("the search found no cover");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) field.Search();
    }
    state.counters["candidates"] = static_cast<double>(field.seeker->Candidates().Items.size());
    state.counters["found"] = field.seeker->TargetCover() ? 1.0 : 0.0;
}
BENCHMARK(BM_CoverSearch100)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

constexpr int kTargetActors = 30;

// 30 soldiers on three arcs 8, 14 and 20 ahead of a searcher at the origin looking along +z, every other
// one an enemy, spread over 160 degrees so that some stand outside the search's 60-degree cone and some
// hide behind others on the line.
struct TargetField {
    TargetField() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();
        auto info = std::make_shared<game::ActorInfo>();
        const game::AIConfig noAI;
        for (int i = 0; i < kTargetActors; ++i) {
            const float yaw = -80.0f + 160.0f * static_cast<float>(i % 10) / 9.0f;
            const float distance = 8.0f + 6.0f * static_cast<float>(i / 10);
            const float r = yaw * game::ActorUtils::AngleToRad;
            const glm::vec3 at = glm::vec3(std::sin(r), 0.0f, std::cos(r)) * distance;
            engine::Node* node = game::BattleManager::Current->GameFxSpawner(
                "Avatars/Enemy_Soldier_Rifle", at, engine::Quat::Euler(glm::vec3(0.0f, yaw + 180.0f, 0.0f)));
            if (!node) continue;
            auto* actor = node->GetComponent<game::Actor>();
            actor->GroupId = i % 2 == 0 ? game::Layers::GroupEnemyId : game::Layers::GroupFriendId;
            actor->Init(info, &noAI);
            actors.push_back(actor);
        }
        for (int i = 0; i < 10; ++i) app->Step();
        engine::Physics::SyncTransforms();
    }
    ~TargetField() {
        actors.clear();
        app.Close();
        game::BattleManager::Current.reset();
    }

    benchsupport::ScratchApp app{"redoubt-bench-ai-targets", true};
    std::vector<game::Actor*> actors;
};

void BM_FindTargetEnemy30(benchmark::State& state) {
    TargetField field;
    if (field.actors.size() != kTargetActors) {
        state.SkipWithError("the soldier template did not load");
        return;
    }
    const glm::vec3 head(0.0f, 1.6f, 0.0f);
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    auto once = [&] {
        return game::ActorUtils::FindTargetByAngleDistance(game::FindType::Enemy, head, forward, 60.0f, 30.0f,
                                                           true);
    };
    if (!once()) {
        state.SkipWithError("the search found no enemy in the field");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) benchmark::DoNotOptimize(once());
    }
    state.counters["candidates"] =
        game::ActorUtils::FindTargetAmountByDistance(game::FindType::Enemy, head, 30.0f);
}
BENCHMARK(BM_FindTargetEnemy30)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

constexpr int kMovers = 30;
constexpr int kCovers = 60;
constexpr const char* kSoldier = "Avatars/Enemy_Soldier_Rifle";

/// A 60 x 60 field with 60 covers in staggered rows (each a trigger box on the cover layer over a solid
/// block the navmesh goes around) and two squads of rifle soldiers at its west and east ends.
struct MovementField {
    MovementField() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();

        engine::Node* ground = engine::Node::Create("Ground");
        ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(60.0f, 1.0f, 60.0f));
        const int coverLayer = engine::LayerMask::NameToLayer("Cover");
        for (int i = 0; i < kCovers; ++i) {
            const int row = i / 10;
            const int column = i % 10;
            const glm::vec3 at(
                -13.5f + 3.0f * static_cast<float>(column) + 1.5f * static_cast<float>(row % 2), 0.5f,
                -15.0f + 6.0f * static_cast<float>(row));
            engine::Node* block = engine::Node::Create("Block");
            block->SetPosition(at);
            block->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.6f, 1.0f, 0.4f));
            engine::Node* cover = engine::Node::Create("Cover");
            cover->SetLayer(coverLayer);
            cover->SetPosition(at);
            auto* box = cover->AddComponent<engine::BoxCollider>();
            box->SetSize(glm::vec3(2.0f, 1.0f, 0.6f));
            box->SetIsTrigger(true);
            cover->AddComponent<game::Cover>();
        }
        auto* surface = engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>();
        surface->Settings().agentRadius = 0.35f;
        if (!surface->Build()) return;

        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 1000000000;
        const game::AIConfig noAI;
        for (int i = 0; i < kMovers; ++i) {
            const bool west = i % 2 == 0;
            const float z = -14.0f + 2.0f * static_cast<float>(i / 2);
            const glm::vec3 from(west ? -24.0f : 24.0f, 0.0f, z);
            engine::Node* node =
                game::BattleManager::Current->GameFxSpawner(kSoldier, from, engine::Quat::Identity());
            if (!node) return;
            auto* actor = node->GetComponent<game::Actor>();
            actor->GroupId = 2;
            actor->Init(info, &noAI);
            auto* movement = node->GetComponent<game::AIMovement>();
            if (!movement) movement = node->AddComponent<game::AIMovement>();
            movers.push_back(movement);
            // Each runs to the other end, a little off the line it came, so the squads meet head-on.
            ends.push_back({from, glm::vec3(-from.x, 0.0f, z + (west ? 1.0f : -1.0f))});
            toFar.push_back(true);
        }
        SendOff();
        // 20 s: the squads are under way and have crossed, and every room (the motors' corner lists, the
        // queries' buffers, the pool's lists) has been made.
        for (int i = 0; i < 1200; ++i) Frame();
        ready = true;
    }
    ~MovementField() { app.Close(); }

    /// Sends every soldier that stopped back to the other end.
    void SendOff() {
        for (size_t i = 0; i < movers.size(); ++i) {
            game::AIMovement* movement = movers[i];
            if (movement->CurrentMode() != game::AIMovement::Mode::none) continue;
            movement->ToRunTo(toFar[i] ? ends[i].far : ends[i].near);
            toFar[i] = !toFar[i];
        }
    }

    /// One frame of the app (the movements' own updates, the motors, physics), then new orders.
    void Frame() {
        app->Step();
        SendOff();
    }

    void Updates() {
        for (game::AIMovement* movement : movers) movement->Update();
    }

    struct Ends {
        glm::vec3 near;
        glm::vec3 far;
    };
    benchsupport::ScratchApp app{"redoubt-bench-ai-movement", true};
    std::vector<game::AIMovement*> movers;
    std::vector<Ends> ends;
    std::vector<bool> toFar;
    bool ready = false;
};

void BM_AIMovement30(benchmark::State& state) {
    MovementField field;
    if (!field.ready || field.movers.size() != static_cast<size_t>(kMovers)) {
        state.SkipWithError("the field, its navmesh or its 30 soldiers could not be set up");
        return;
    }
    int moving = 0;
    int avoiding = 0;
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            state.PauseTiming();
            field.Frame();
            state.ResumeTiming();
            field.Updates();
            for (const game::AIMovement* movement : field.movers) {
                moving += movement->IsMoving();
                avoiding += movement->IsAvoidingMover();
            }
        }
    }
    state.counters["moving"] = benchmark::Counter(moving, benchmark::Counter::kAvgIterations);
    state.counters["avoiding"] = benchmark::Counter(avoiding, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AIMovement30)->Unit(benchmark::kMicrosecond);

}  // namespace
