#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCount.h"

namespace benchsupport {

/// Counts the allocations of a benchmark loop and reports them per iteration as the user counter
/// "allocs". Make it right before `for (auto _ : state)`; it reports when it goes out of scope:
///
///     benchsupport::CountAllocations allocs(state);
///     for (auto _ : state) loop.Step();
class CountAllocations {
public:
    explicit CountAllocations(benchmark::State& state) : state_(state), start_(AllocationCount()) {}
    ~CountAllocations() {
        state_.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - start_),
                                                       benchmark::Counter::kAvgIterations);
    }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

private:
    benchmark::State& state_;
    uint64_t start_;
};

}  // namespace benchsupport
