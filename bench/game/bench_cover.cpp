// Cover: what taking and holding cover costs. BM_CoverSearch is one character's cover search (the
// overlap, the covers' registry, the fit of each cover) and FindClosest beside 16 covers of a field of
// 200; a warm search allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterMotorTypes.h"
#include "game/actors/CoverSearch.h"
#include "game/actors/CoverState.h"
#include "game/ai/Cover.h"

namespace {

constexpr int kCovers = 200;
constexpr int kNear = 16;

struct CoverField {
    CoverField() {
        dir = std::filesystem::temp_directory_path() / "redoubt-bench-cover";
        std::filesystem::remove_all(dir);
        engine::AppConfig config;
        config.dataDir = dir;
        config.inMemorySettings = true;
        config.seed = 1;
        config.assetsRoot = std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets";
        engine::Log::SetConsoleEnabled(false);
        app = std::make_unique<engine::App>(config);
        const int layer = engine::LayerMask::NameToLayer("Cover");
        // 16 short covers in a ring around the character, their rear lines within the search's reach,
        // and the rest of the field well away from it.
        for (int i = 0; i < kCovers; ++i) {
            glm::vec3 position;
            float yaw;
            if (i < kNear) {
                yaw = 360.0f * static_cast<float>(i) / kNear;
                const float r = yaw * 3.14159265f / 180.0f;
                position = glm::vec3(std::sin(r), 0.0f, std::cos(r)) * 0.55f + glm::vec3(0.0f, 0.5f, 0.0f);
            } else {
                yaw = 0.0f;
                position = glm::vec3(-60.0f + 4.0f * static_cast<float>(i % 30), 0.5f,
                                     10.0f + 4.0f * static_cast<float>(i / 30));
            }
            engine::Node* node = engine::Node::Create("Cover");
            node->SetLayer(layer);
            node->SetPositionAndRotation(position, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
            auto* box = node->AddComponent<engine::BoxCollider>();
            box->SetSize(glm::vec3(0.3f, 1.0f, 0.2f));
            box->SetIsTrigger(true);
            node->AddComponent<game::Cover>();
        }
        app->Step();
    }
    ~CoverField() {
        app.reset();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::App> app;
};

void BM_CoverSearch(benchmark::State& state) {
    CoverField field;
    game::CoverSearch search;
    game::CoverState cover;
    const game::CharacterCoverSettings settings;
    const glm::vec3 position(0.0f, 0.0f, 0.0f);
    const glm::vec3 head(0.0f, 1.6f, 0.0f);
    const float take = settings.EnterDistance + settings.CornerAimTriggerDistance;
    auto once = [&]() {
        search.Update(position, head, cover, settings, take, settings.MaxCrouchDistance, 0.0f, 0.3f);
        benchmark::DoNotOptimize(search.FindClosest());
    };
    once();
    if (search.Count() != kNear) {
        state.SkipWithError("the search did not collect the 16 covers beside the character");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) once();
    }
    state.counters["covers"] = search.Count();
}
BENCHMARK(BM_CoverSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
