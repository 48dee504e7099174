// Costs of the screen facilities: one frame of many running tweens, which must allocate nothing
// ("allocs" per frame), and the layout pass of a big panel after one change.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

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

engine::RectTransform* AddRect(const char* name, engine::Node* parent, glm::vec2 size) {
    engine::Node* node = engine::Node::Create(name, parent);
    auto* rect = node->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    return rect;
}

// A scrolling list panel: a vertical group fitted to its content, 50 rows, each a horizontal group of an
// icon and eight labels and icons (500 widgets); each iteration changes one label, which resizes its row
// and the panel, and lays the canvas out.
void BM_LayoutPanel500(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::RectTransform* panel = AddRect("Panel", canvas, {1000, 0});
    auto* column = panel->GetNode()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 4;
    column->childControlHeight = true;
    column->childControlWidth = true;
    column->childForceExpandHeight = false;
    panel->GetNode()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    std::vector<engine::Text*> labels;
    int widgets = 0;
    for (int row = 0; row < 50; ++row) {
        engine::RectTransform* line = AddRect("Row", panel->GetNode(), {1000, 60});
        auto* group = line->GetNode()->AddComponent<engine::HorizontalLayoutGroup>();
        group->spacing = 8;
        group->childControlWidth = true;
        group->childControlHeight = true;
        line->GetNode()->AddComponent<engine::Image>();
        ++widgets;
        for (int cell = 0; cell < 9; ++cell) {
            engine::RectTransform* item = AddRect("Cell", line->GetNode(), {80, 40});
            if (cell % 2 == 0) {
                auto* text = item->GetNode()->AddComponent<engine::Text>();
                text->SetText("Item " + std::to_string(row * 9 + cell));
                labels.push_back(text);
            } else {
                item->GetNode()->AddComponent<engine::Image>();
            }
            ++widgets;
        }
    }
    engine::Canvas::ForceUpdateCanvases();
    state.counters["widgets"] = widgets;
    const std::string texts[2] = {"Short", "Longer\ntwo rows"};  // both kept in place, no allocation
    int flip = 0;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        labels[labels.size() / 2]->SetText(texts[flip ^= 1]);
        engine::Canvas::ForceUpdateCanvases();
    }
}

}  // namespace

BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutPanel500)->Unit(benchmark::kMicrosecond);
