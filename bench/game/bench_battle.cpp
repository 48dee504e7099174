// The battle's own work beside the motors.
// BM_BarracksPick is the draws of one barracks run: 3 picks over a wave of ten enemy kinds, two of them
// bent by the intervention rules' overrides (one assigned a weight and capped at one a run, one
// multiplied), into a list the caller reuses. No allocation.

#include <benchmark/benchmark.h>

#include <span>
#include <vector>

#include "AllocationCounter.h"
#include "game/ai/tasks/SummonFromBarracks.h"
#include "game/core/OrderedMap.h"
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

}  // namespace
