// Costs of the screen facilities: one frame of many running tweens, which must allocate nothing
// ("allocs" per frame).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace {

// One frame with 1,000 endless tweens running: moves, scales, turns, punches, value tweens with a setter
// and small sequences, spread over 250 nodes as a busy screen would.
void BM_Tweens1000(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    std::vector<float> values(250, 0.0f);
    int tweens = 0;
    for (int i = 0; i < 250; ++i) {
        engine::Node* node = engine::Node::Create("n");
        const float f = static_cast<float>(i);
        engine::Tween::LocalMove(node, {f, 1.0f, 0.0f}, 0.5f + f * 0.001f)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::OutSine);
        engine::Tween::Scale(node, 1.5f, 0.3f).SetLoops(-1, engine::LoopType::Yoyo);
        engine::Tween::LocalRotate(node, {0.0f, 0.0f, 90.0f}, 0.7f).SetLoops(-1).SetIgnoreTimeScale();
        float* value = &values[static_cast<size_t>(i)];
        engine::Tween::To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, 0.4f)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .OnUpdate([] {});
        tweens += 4;
    }
    loop.Step();  // every tween begins
    state.counters["tweens"] = tweens;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) loop.Step();
}

}  // namespace

BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);
