// The actors' reactions: BM_Flock20, one frame of 20 companions flying beside owners that walk among
// pillars (flocking with each other, steering round the pillars with their sensors, the line to the anchor
// tested every frame), one App::Step per iteration. A steady frame allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/FlockEntity.h"

namespace {

constexpr int kCompanions = 20;

/// Twenty owners on a ring of 6 round a field of pillars, each with its companion over its shoulder;
/// the ring turns slowly, so the companions follow through the pillars and past each other.
struct FlockField {
    FlockField() {
        dir = std::filesystem::temp_directory_path() / "redoubt-bench-flock";
        std::filesystem::remove_all(dir);
        engine::AppConfig config;
        config.dataDir = dir;
        config.inMemorySettings = true;
        config.seed = 1;
        engine::Log::SetConsoleEnabled(false);
        app = std::make_unique<engine::App>(config);
        engine::Node* ground = engine::Node::Create("Ground");
        ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(60.0f, 1.0f, 60.0f));
        for (int x = -2; x <= 2; ++x) {
            for (int z = -2; z <= 2; ++z) {
                engine::Node* pillar = engine::Node::Create("Pillar");
                pillar->SetPosition(glm::vec3(3.0f * x, 2.0f, 3.0f * z));
                pillar->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.6f, 4.0f, 0.6f));
            }
        }
        for (int i = 0; i < kCompanions; ++i) {
            engine::Node* owner = engine::Node::Create("Owner");
            owner->SetPosition(Place(i, 0));
            engine::Node::Create("avatar", owner)->SetLocalPosition(glm::vec3(0.8f, 1.9f, -0.6f));
            auto* actor = owner->AddComponent<game::Actor>();
            auto* flock = owner->AddComponent<game::FlockEntity>();
            flock->Init(actor);
            owners.push_back(owner);
        }
        // Past the first frames: the companions down from their start above the owners and in the flock.
        for (int i = 0; i < 600; ++i) Frame();
    }
    ~FlockField() {
        owners.clear();
        app.reset();
        std::filesystem::remove_all(dir);
    }

    static glm::vec3 Place(int i, long frame) {
        const float angle =
            0.004f * static_cast<float>(frame) + 6.2831853f * static_cast<float>(i) / kCompanions;
        return glm::vec3(6.0f * std::cos(angle), 0.0f, 6.0f * std::sin(angle));
    }

    void Frame() {
        ++frame;
        for (int i = 0; i < kCompanions; ++i) owners[static_cast<size_t>(i)]->SetPosition(Place(i, frame));
        app->Step();
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::App> app;
    std::vector<engine::Node*> owners;
    long frame = 0;
};

void BM_Flock20(benchmark::State& state) {
    FlockField field;
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) field.Frame();
    }
    // How many companions were steering round a pillar in the last frame.
    int avoiding = 0;
    for (const game::FlockEntity* flock : game::FlockEntity::Entities()) avoiding += flock->IsAvoiding();
    state.counters["avoiding"] = avoiding;
}
BENCHMARK(BM_Flock20)->Unit(benchmark::kMicrosecond);

}  // namespace
