// Cost of one frame step with many components: those with a frame callback are visited once each, those
// without are never visited, so their frames should cost next to nothing. BM_PlainVirtualLoop10k is the
// yardstick for BM_StepUpdated: the same 10,000 calls through a plain vector of base pointers. A steady
// frame allocates nothing ("allocs" per frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace {

constexpr int kComponents = 10000;

class Ticking : public engine::ComponentOf<Ticking> {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

class Idle : public engine::ComponentOf<Idle> {
public:
    int value = 0;
};

template <typename T>
void StepWith(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    for (int i = 0; i < kComponents / 10; ++i) {
        engine::Node* node = engine::Node::Create("n");
        for (int j = 0; j < 10; ++j) node->AddComponent<T>();
    }
    loop.Step();  // runs the Start pass
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) loop.Step();
    }
    state.counters["components"] = kComponents;
}

void BM_StepUpdated(benchmark::State& state) {
    StepWith<Ticking>(state);
}
void BM_StepIdle(benchmark::State& state) {
    StepWith<Idle>(state);
}

/// The plain loop: a base with a virtual Update, two kinds of objects so that the call stays virtual.
struct Updatable {
    virtual ~Updatable() = default;
    virtual void Update() = 0;
};
struct Counter final : Updatable {
    void Update() override { ++ticks; }
    int ticks = 0;
};
struct Other final : Updatable {
    void Update() override { --ticks; }
    int ticks = 0;
};

void BM_PlainVirtualLoop10k(benchmark::State& state) {
    std::vector<std::unique_ptr<Updatable>> owned;
    std::vector<Updatable*> items;
    owned.push_back(std::make_unique<Other>());
    for (int i = 0; i < kComponents; ++i) owned.push_back(std::make_unique<Counter>());
    for (size_t i = 1; i < owned.size(); ++i) items.push_back(owned[i].get());
    benchmark::DoNotOptimize(owned.front().get());
    for (auto _ : state) {
        for (Updatable* item : items) item->Update();
        benchmark::ClobberMemory();
    }
    state.counters["components"] = kComponents;
}

}  // namespace

BENCHMARK(BM_StepUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVirtualLoop10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepIdle)->Unit(benchmark::kMicrosecond);
