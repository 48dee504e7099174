// Cost of one frame step with many components: those with a frame callback are visited once each, those
// without are never visited, so their frames should cost next to nothing.
#include <benchmark/benchmark.h>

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
    for (auto _ : state) loop.Step();
    state.counters["components"] = kComponents;
}

void BM_StepUpdated(benchmark::State& state) {
    StepWith<Ticking>(state);
}
void BM_StepIdle(benchmark::State& state) {
    StepWith<Idle>(state);
}

}  // namespace

BENCHMARK(BM_StepUpdated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepIdle)->Unit(benchmark::kMicrosecond);
