// Core services on the battle's hot paths: one event reaching 50 listeners (the HUD, actors and effects
// subscribe to the same hit and health events), and one spawn and despawn from a warm pool of 1,000
// instances (bullets, effects and damage numbers come and go every frame).

#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/core/EventController.h"
#include "game/core/GamePoolManager.h"

namespace {

void BM_TriggerEvent50(benchmark::State& state) {
    game::EventController bus;
    std::vector<game::EventToken> tokens(50);
    int sum = 0;
    for (auto& token : tokens)
        bus.AddEventListener("EventUpdateHP", game::EventListener<int, int>::Make(
                                                  token, [&sum](int hp, int max) { sum += hp - max; }));
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        bus.TriggerEvent<int, int>("EventUpdateHP", 90, 100);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TriggerEvent50);

void BM_PoolSpawnDespawn(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    auto bullet = engine::TemplateLibrary::RegisterTemplate(
        "Bench/Bullet", [](engine::Node& root) { engine::Node::Create("Trail", &root); });
    game::GamePoolManager& pools = game::GamePoolManager::Instance();
    pools.Initial();
    std::vector<engine::Node*> warm;
    for (int i = 0; i < 1000; ++i)
        warm.push_back(pools.Spawn(bullet, glm::vec3(1.0f), glm::quat(1, 0, 0, 0)));
    for (engine::Node* instance : warm) pools.Despawn(instance, 0.0f, true);
    loop.Step();
    glm::vec3 position(0.0f, 1.0f, 2.0f);
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        engine::Node* instance = pools.Spawn(bullet, position, glm::quat(1, 0, 0, 0));
        pools.Despawn(instance, 0.0f, true);
        benchmark::DoNotOptimize(instance);
    }
    state.counters["per_operation_ns"] =
        benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    pools.Release();
    engine::TemplateLibrary::Remove("Bench/Bullet");
}
BENCHMARK(BM_PoolSpawnDespawn);

}  // namespace
