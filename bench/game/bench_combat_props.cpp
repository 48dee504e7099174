// Combat props and entities: what bullets and flying grenades cost. BM_BulletFX200 is one physics tick of
// the battle hub over 200 bullet entities homing on 30 characters at 10 units a second: each moves with
// its ray look-ahead and runs its overlap round, hurting what it overlaps through its attack record. The
// bullets never end (no lifetime) and never run out of rounds, so every tick does the same work. A warm
// tick allocates nothing. BM_Grenades20 is one frame of 20 flying grenades with `ExplodeOnCollision`
// bouncing inside a walled room among characters of the thrower's group (so none explodes): each steps
// its path with its scenery ray and runs its proximity overlap. A warm frame allocates nothing.

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/combat/BulletFX.h"
#include "game/combat/Grenade.h"
#include "game/core/Layers.h"
#include "game/world/BattleManager.h"

namespace {

constexpr int kCharacters = 30;

/// A headless app with a battle hub and characters of a group on a ring.
struct PropField {
    explicit PropField(int group, float ring) {
        hub = std::make_shared<game::BattleManager>();
        game::BattleManager::Current = hub;
        const int layer = engine::LayerMask::NameToLayer("Character");
        for (int i = 0; i < kCharacters; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / kCharacters;
            engine::Node* root = engine::Node::Create("Character");
            root->SetLayer(layer);
            root->SetPosition(glm::vec3(std::sin(angle) * ring, 0.0f, std::cos(angle) * ring));
            auto* capsule = root->AddComponent<engine::CapsuleCollider>();
            capsule->SetHeight(1.8f);
            capsule->SetRadius(0.3f);
            capsule->SetCenter(glm::vec3(0.0f, 0.9f, 0.0f));
            root->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            auto* actor = root->AddComponent<game::Actor>();
            actor->GroupId = group;
            characters.push_back(actor);
        }
        engine::Node* ownerNode = engine::Node::Create("Owner");
        owner = ownerNode->AddComponent<game::Actor>();
        owner->GroupId = 0;
        owner->TargetLayerMasks = game::Layers::Get().CharacterLayerMasks;
        app->Step();
        app->Step();
    }
    ~PropField() {
        game::BattleManager::Current = nullptr;
        app.Close();
    }

    benchsupport::ScratchApp app{"redoubt-bench-combat-props", false};
    std::shared_ptr<game::BattleManager> hub;
    std::vector<game::Actor*> characters;
    game::Actor* owner = nullptr;
};

void BM_BulletFX200(benchmark::State& state) {
    PropField field(2, 6.0f);
    engine::Random::Seed(3);
    const int bulletLayer = engine::LayerMask::NameToLayer("Bullet");
    for (int i = 0; i < 200; ++i) {
        engine::Node* object = engine::Node::Create("Bullet");
        object->SetLayer(bulletLayer);
        const glm::vec3 at(engine::Random::Range(-8.0f, 8.0f), 1.0f, engine::Random::Range(-8.0f, 8.0f));
        object->SetPositionAndRotation(at,
                                       engine::Quat::Euler(0.0f, engine::Random::Range(0.0f, 360.0f), 0.0f));
        object->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        game::BulletFX* bullet = field.hub->ShotOnce(object, nullptr, field.owner, 0.0f, 5, 10.0f);
        bullet->IgnoreGroupId = -1;
        bullet->HitAmount = INT_MAX;
        bullet->Target = field.characters[static_cast<size_t>(i % kCharacters)];
    }
    auto tick = [&]() {
        field.hub->OnFixedUpdate();
        field.hub->OnDestroyUpdate();
    };
    for (int i = 0; i < 30; ++i) tick();  // started, homing
    if (field.hub->BulletItems.size() != 200u) {
        state.SkipWithError("a bullet ended");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) tick();
    }
    state.counters["bullets"] = static_cast<double>(field.hub->BulletItems.size());
}
BENCHMARK(BM_BulletFX200)->Unit(benchmark::kMicrosecond);

void BM_Grenades20(benchmark::State& state) {
    PropField field(0, 4.0f);
    engine::Random::Seed(5);
    // A walled room of 20 x 20 (the walls on "Default", what grenades bounce off).
    const float half = 10.0f;
    for (glm::vec3 wall : {glm::vec3(half, 2.0f, 0.0f), glm::vec3(-half, 2.0f, 0.0f),
                           glm::vec3(0.0f, 2.0f, half), glm::vec3(0.0f, 2.0f, -half)}) {
        engine::Node* node = engine::Node::Create("Wall");
        node->SetPosition(wall);
        const bool alongZ = wall.x != 0.0f;
        node->AddComponent<engine::BoxCollider>()->SetSize(alongZ ? glm::vec3(1.0f, 4.0f, 2.0f * half)
                                                                  : glm::vec3(2.0f * half, 4.0f, 1.0f));
    }
    std::vector<game::Grenade*> grenades;
    for (int i = 0; i < 20; ++i) {
        engine::Node* node = engine::Node::Create("Grenade");
        node->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
        node->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
        auto* grenade = node->AddComponent<game::Grenade>();
        grenade->Timer = 1e9f;
        grenade->Bounciness = 1.0f;
        grenade->ExplodeOnCollision = true;
        grenades.push_back(grenade);
    }
    field.app->Step();
    for (game::Grenade* grenade : grenades) {
        const glm::vec3 from(engine::Random::Range(-8.0f, 8.0f), 1.0f, engine::Random::Range(-8.0f, 8.0f));
        const float yaw = engine::Random::Range(0.0f, 6.2831853f);
        grenade->Activate(0.0f, field.owner);
        grenade->Fly(from, glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * 12.0f, 0.0f);
        grenade->SetEnabled(false);  // the benchmark drives their frames
    }
    auto frame = [&]() {
        for (game::Grenade* grenade : grenades) grenade->Update();
    };
    for (int i = 0; i < 60; ++i) frame();
    for (game::Grenade* grenade : grenades) {
        if (grenade->HasExploded()) {
            state.SkipWithError("a grenade exploded");
            return;
        }
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) frame();
    }
}
BENCHMARK(BM_Grenades20)->Unit(benchmark::kMicrosecond);

}  // namespace
