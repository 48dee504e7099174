// Combat: what a blast and the buff engines cost. BM_Explosion30 is one blast reaching 30 characters of
// three damageable colliders each (the body and two body parts passing their hits on to the character's
// health), with no explosion model: the overlap, the blast's own copy of the results, the pushes and the
// 90 hits built and delivered. A warm blast allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"

namespace {

constexpr int kCharacters = 30;

/// Counts the hits that reach a character's health object.
class HitCounter : public engine::ComponentOf<HitCounter> {
public:
    int hits = 0;
    HitCounter() { RegisterMessage("OnHit", &HitCounter::OnHit); }
    void OnHit(const game::Hit&) { ++hits; }
};

/// Thirty enemies on a ring of 3 round the blast, each a capsule body with a head and an arm that pass
/// their hits on, and the blast's owner of the player's group in the middle.
struct BlastField {
    BlastField() {
        dir = std::filesystem::temp_directory_path() / "redoubt-bench-combat";
        std::filesystem::remove_all(dir);
        engine::AppConfig config;
        config.dataDir = dir;
        config.inMemorySettings = true;
        config.seed = 1;
        engine::Log::SetConsoleEnabled(false);
        app = std::make_unique<engine::App>(config);
        const int layer = engine::LayerMask::NameToLayer("Character");
        for (int i = 0; i < kCharacters; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / kCharacters;
            engine::Node* root = engine::Node::Create("Enemy");
            root->SetLayer(layer);
            root->SetPosition(glm::vec3(std::sin(angle) * 3.0f, 0.0f, std::cos(angle) * 3.0f));
            auto* capsule = root->AddComponent<engine::CapsuleCollider>();
            capsule->SetHeight(1.8f);
            capsule->SetRadius(0.3f);
            capsule->SetCenter(glm::vec3(0.0f, 0.9f, 0.0f));
            root->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            root->AddComponent<game::Actor>()->GroupId = 2;
            root->AddComponent<game::CharacterHealth>();
            counters.push_back(root->AddComponent<HitCounter>());
            for (glm::vec3 offset : {glm::vec3(0.0f, 1.7f, 0.0f), glm::vec3(0.4f, 1.2f, 0.0f)}) {
                engine::Node* part = engine::Node::Create("Part", root);
                part->SetLayer(layer);
                part->SetLocalPosition(offset);
                part->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
                part->AddComponent<game::BodyPartHealth>();
            }
        }
        engine::Node* ownerNode = engine::Node::Create("Player");
        ownerNode->SetPosition(glm::vec3(0.0f, 0.0f, 20.0f));
        owner = ownerNode->AddComponent<game::Actor>();
        owner->GroupId = 0;
        hit.Damage = 40.0f;
        hit.Attacker = ownerNode;
        app->Step();
        app->Step();
    }
    ~BlastField() {
        counters.clear();
        app.reset();
        std::filesystem::remove_all(dir);
    }

    int Hits() const {
        int sum = 0;
        for (const HitCounter* counter : counters) sum += counter->hits;
        return sum;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::App> app;
    std::vector<HitCounter*> counters;
    game::Actor* owner = nullptr;
    game::Hit hit;
};

void BM_Explosion30(benchmark::State& state) {
    BlastField field;
    const glm::vec3 centre(0.0f, 1.0f, 0.0f);
    auto once = [&]() {
        game::GameHelper::DoExplosion(centre, 5.0f, 10.0f, nullptr, field.owner, field.hit);
    };
    once();
    if (field.Hits() != 3 * kCharacters) {
        state.SkipWithError("the blast did not reach the three colliders of every character");
        return;
    }
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) once();
    }
    state.counters["hits"] = static_cast<double>(field.Hits()) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_Explosion30)->Unit(benchmark::kMicrosecond);

}  // namespace
