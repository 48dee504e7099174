// Start-up cost of the static data: the whole InitDatas of the shipped data set (every table read,
// parsed and indexed, then the profile defaults). Each iteration starts from an empty manager; the cold
// case also drops the resource cache, as a fresh process does.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"

namespace {

void InitDatas(benchmark::State& state, bool coldCache) {
    engine::Log::SetConsoleEnabled(false);
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    game::StaticDatas::ResetToDefaults();
    for (auto _ : state) {
        state.PauseTiming();
        game::GameDataManager::Clear();
        if (coldCache) engine::Resources::ClearCache();
        state.ResumeTiming();
        game::GameDataManager::InitDatas();
        benchmark::DoNotOptimize(game::GameDataManager::WeaponMaxAttack);
    }
}

void BM_InitDatas(benchmark::State& state) { InitDatas(state, true); }
BENCHMARK(BM_InitDatas)->Unit(benchmark::kMillisecond);

void BM_InitDatasWarmCache(benchmark::State& state) { InitDatas(state, false); }
BENCHMARK(BM_InitDatasWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
