// AI movement: what moving the AI's characters costs. BM_AIMovement30 is the updates of 30 rifle soldiers'
// AI movements in one frame (path following, the approach test, the reports) on a navmesh among 60 covers,
// two squads of 15 crossing the field toward each other so that they step aside; each frame the motors and
// physics are stepped first, outside the measurement, and a soldier that arrived is sent back across. A
// steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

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
