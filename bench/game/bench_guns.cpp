// Guns and what they fire. BM_ProjectileStep50 is one frame (one physics step) of 50 projectiles in
// flight among the scenery: each turns along its velocity and looks ahead along it by its step before
// the physics moves it; none meets anything. A steady step allocates nothing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Handle.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/Hit.h"
#include "game/combat/ProjectileScript.h"
#include "game/data/WeaponInfo.h"

namespace {

constexpr int kProjectiles = 50;

/// Fifty slow rockets flying down lanes between rows of crates, with their looks, bullets and smoke.
struct ProjectileField {
    ProjectileField() {
        dir = std::filesystem::temp_directory_path() / "redoubt-bench-guns";
        std::filesystem::remove_all(dir);
        engine::AppConfig config;
        config.dataDir = dir;
        config.inMemorySettings = true;
        config.seed = 1;
        engine::Log::SetConsoleEnabled(false);
        app = std::make_unique<engine::App>(config);
        const int missile = engine::LayerMask::NameToLayer("Missile");
        engine::TemplateLibrary::RegisterTemplate("Bench/Rocket", [missile](engine::Node& root) {
            root.SetLayer(missile);
            auto* sphere = root.AddComponent<engine::SphereCollider>();
            sphere->SetRadius(0.1f);
            sphere->SetIsTrigger(true);
            root.AddComponent<engine::RigidBody>()->SetUseGravity(false);
            auto* script = root.AddComponent<game::ProjectileScript>();
            script->force = 3.0f;
            script->despawnTime = 1e9f;
            engine::Node* look = engine::Node::Create("effect0", &root);
            engine::Node::Create("bullet", look);
            engine::Node::Create("smoke", look);
        });
        for (int row = 0; row < 20; ++row) {
            for (int side = -1; side <= 1; side += 2) {
                engine::Node* crate = engine::Node::Create("Crate");
                crate->SetPosition(glm::vec3(side * 30.0f, 0.5f, row * 5.0f));
                crate->AddComponent<engine::BoxCollider>();
            }
        }
        weapon = std::make_shared<game::WeaponInfo>();
        auto rocket = engine::TemplateLibrary::Load("Bench/Rocket");
        for (int i = 0; i < kProjectiles; ++i) {
            const glm::vec3 from((i % 10) * 2.0f - 9.0f, 1.0f + (i / 10) * 0.5f, 0.0f);
            engine::Node* node = rocket->Instantiate(from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            auto* script = node->GetComponent<game::ProjectileScript>();
            script->WeaponInfo = weapon;
            script->OriginPrefab = rocket;
            script->Init(game::Hit{});
            projectiles.emplace_back(script);
        }
        for (int i = 0; i < 3; ++i) app->Step();
    }
    ~ProjectileField() {
        projectiles.clear();
        app.reset();
        engine::TemplateLibrary::Clear();
        std::filesystem::remove_all(dir);
    }

    int InFlight() const {
        int flying = 0;
        for (const auto& projectile : projectiles) flying += projectile.Get() && !projectile->IsDespawned();
        return flying;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::App> app;
    std::shared_ptr<game::WeaponInfo> weapon;
    std::vector<engine::Handle<game::ProjectileScript>> projectiles;
};

void BM_ProjectileStep50(benchmark::State& state) {
    ProjectileField field;
    if (field.InFlight() != kProjectiles) {
        state.SkipWithError("a projectile stopped before the measure");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) field.app->Step();
    }
    if (field.InFlight() != kProjectiles) state.SkipWithError("a projectile stopped during the measure");
}
BENCHMARK(BM_ProjectileStep50)->Unit(benchmark::kMicrosecond);

}  // namespace
