// Id lookups in the ordered id dictionaries the battle reads every frame (buffs by id, weapons by id):
// one lookup of a key spread over the table, at the sizes of the shipped tables and beyond.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/core/OrderedMap.h"

namespace {

void BM_OrderedMapFind(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    game::OrderedMap<int, std::shared_ptr<int>> map;
    for (int i = 0; i < size; ++i) map[10000 + i * 3] = std::make_shared<int>(i);
    int at = 0;
    for (auto _ : state) {
        auto it = map.find(10000 + (at % size) * 3);
        benchmark::DoNotOptimize(it);
        at += 7;
    }
}
BENCHMARK(BM_OrderedMapFind)->Arg(8)->Arg(64)->Arg(400)->Arg(4000);

}  // namespace
