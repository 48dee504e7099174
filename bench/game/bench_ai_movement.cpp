// AI movement and queries. BM_FindTargetEnemy30 is one enemy search of an AI character with the line
// check (the characters near it, the kind filter, the cone test of each and the line checks of the best)
// among 30 rifle soldiers (15 enemies, 15 friends, body parts and all) spread ahead of it and to its
// sides; a warm query allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/ActorUtils.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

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
                                                           std::getenv("NOLINE") == nullptr);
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
