// Core services on the battle's hot paths: one event reaching 50 listeners (the HUD, actors and effects
// subscribe to the same hit and health events).

#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "game/core/EventController.h"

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

}  // namespace
