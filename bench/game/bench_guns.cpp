// Guns and what they fire. BM_GunFrame30 is the gun frames of 30 soldiers holding hit-scan rifles at rate 7
// firing at a wall without pause (each gun's frame update with its volleys, rays, hits, recoil and listeners:
// muzzle flash and shell particles, shot sounds from the pooled 3D sources; about one gun in eight fires in
// a frame), one round of the 30 updates per iteration, firing included. After the round, untimed (the time
// reported is that of the round alone), the game runs one frame, so game time goes on and the audio pool
// takes back the sources whose clip has played; the allocations counted are those of the whole frame.
// BM_ProjectileStep50 is one frame (one physics step) of 50 projectiles in
// flight among the scenery: each turns along its velocity and looks ahead along it by its step before
// the physics moves it; none meets anything. A steady step allocates nothing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "tests/game/BattleState.h"
#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Handle.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Gun.h"
#include "game/combat/Hit.h"
#include "game/combat/ProjectileScript.h"
#include "game/core/GamePoolManager.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/ActorInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace {

constexpr int kProjectiles = 50;

/// Fifty slow rockets flying down lanes between rows of crates, with their looks, bullets and smoke.
struct ProjectileField {
    ProjectileField() {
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
        app.Close();
        engine::TemplateLibrary::Clear();
    }

    int InFlight() const {
        int flying = 0;
        for (const auto& projectile : projectiles) flying += projectile.Get() && !projectile->IsDespawned();
        return flying;
    }

    benchsupport::ScratchApp app{"redoubt-bench-guns", false};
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

constexpr int kShooters = 30;
constexpr const char* kSoldier = "Avatars/Enemy_Soldier_Rifle";
constexpr const char* kRifle = "Weapons/Weapon_1021";

struct GunField {
    GunField() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        engine::Node::Create("AudioManager")->AddComponent<game::AudioManager>();
        app->Step();
        engine::Node* ground = engine::Node::Create("Ground");
        ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(100.0f, 1.0f, 100.0f));
        engine::Node* wall = engine::Node::Create("Wall");
        wall->SetLayer(engine::LayerMask::NameToLayer("Default"));
        wall->SetPosition(glm::vec3(0.0f, 1.5f, 20.0f));
        wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(80.0f, 4.0f, 0.5f));
        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 100;
        for (int i = 0; i < kShooters; ++i) {
            const glm::vec3 position(-29.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f);
            engine::Node* node =
                game::GamePoolManager::Instance().Spawn(kSoldier, position, glm::quat(1, 0, 0, 0));
            engine::Node* item = game::GamePoolManager::Instance().Spawn(
                kRifle, position + glm::vec3(0.2f, 1.4f, 0.3f), glm::quat(1, 0, 0, 0));
            if (!node || !item) continue;
            auto* actor = node->GetComponent<game::Actor>();
            actor->GroupId = 2;
            const game::AIConfig noAI;
            actor->Init(info, &noAI);
            auto* gun = item->GetComponent<game::Gun>();
            if (!gun) continue;
            item->SetParent(node, true);
            item->SetActive(false);  // driven here only, as the motor drives the gun in hand
            gun->Character = node->GetComponent<game::CharacterMotor>();
            gun->Rate = 7.0f;
            gun->Bullet = nullptr;
            gun->LoadedBullets = gun->MagazineSize = 1000000;
            guns.push_back(gun);
        }
        app->Step();
        for (int i = 0; i < 600; ++i) {
            Frame();
            app->Step();
        }
    }
    ~GunField() {
        guns.clear();
        game::AudioManager::CleanupAudioSources();
        app.Close();
        game::BattleManager::Current.reset();
    }

    void Frame() {
        for (game::Gun* gun : guns) {
            const glm::vec3 origin = gun->Origin();
            gun->Allow(true);
            gun->SetupRaycastThisFrame(origin, glm::vec3(origin.x, 1.5f, 20.0f));
            gun->TryFireNow();
            gun->UpdateManually();
            fired += gun->HasJustFired() ? 1 : 0;
        }
    }

    benchsupport::ScratchApp app{"redoubt-bench-gun-frames", true};
    std::vector<game::Gun*> guns;
    long fired = 0;
};

void BM_GunFrame30(benchmark::State& state) {
    GunField field;
    if (field.guns.size() != kShooters) {
        state.SkipWithError("the soldier or the rifle template did not load");
        return;
    }
    field.fired = 0;
    long frames = 0;
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            field.Frame();
            ++frames;
            state.PauseTiming();
            field.app->Step();
            state.ResumeTiming();
        }
    }
    state.counters["volleys_per_frame"] =
        frames ? static_cast<double>(field.fired) / static_cast<double>(frames) : 0.0;
    state.counters["sounds_playing"] = game::AudioManager::PlayingCount();
}
BENCHMARK(BM_GunFrame30)->Unit(benchmark::kMicrosecond);

}  // namespace
