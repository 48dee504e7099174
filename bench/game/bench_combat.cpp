// Combat: what a blast and the buff engines cost. BM_Explosion30 is one blast reaching 30 characters of
// three damageable colliders each (the body and two body parts passing their hits on to the character's
// health), with no explosion model: the overlap, the blast's own copy of the results, the pushes and the
// 90 hits built and delivered. A warm blast allocates nothing. BM_BuffUpdate30 is one frame of 30 buff
// engines, each running four lasting buffs, a damage and a healing over time that tick every frame, and
// two cyclic attached buffs firing a short buff that comes and goes; the frame's other work (physics,
// the characters' own updates) runs outside the timing. A warm engine allocates nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/anim/Animator.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/data/ActorInfo.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"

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
        app.Close();
    }

    int Hits() const {
        int sum = 0;
        for (const HitCounter* counter : counters) sum += counter->hits;
        return sum;
    }

    benchsupport::ScratchApp app{"redoubt-bench-combat", false};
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

/// Thirty characters (capsule, body, animator, actor, health, motor) with their buff engines set up: the
/// buffs of the benchmark in the table, and each engine running and attached as the benchmark says.
struct BuffField {
    BuffField() {
        auto define = [](int id, game::BuffType type, float amount, float duration) {
            auto buff = std::make_shared<game::BuffData>();
            buff->Id = id;
            buff->AffectType = type;
            buff->AffectPercent = amount;
            buff->Duration = duration;
            buff->TriggerEvents = {game::BuffTriggerEvent::OtherBuffTrigger};
            game::GameDataManager::BuffDataDic[id] = buff;
            return buff;
        };
        define(1, game::BuffType::SpeedSlow, 0.2f, -1.0f);
        define(2, game::BuffType::ActorAttackFactor, 0.5f, -1.0f);
        define(3, game::BuffType::ReloadSpeed, 0.3f, -1.0f);
        define(4, game::BuffType::CoinFactor, 0.1f, -1.0f);
        define(5, game::BuffType::DOT, 1.0f, -1.0f);
        define(6, game::BuffType::HOT, 1.0f, -1.0f);
        define(7, game::BuffType::OtherBuffProbFactor, 0.1f, 0.05f);
        for (int id : {8, 9}) {
            auto cycle = define(id, game::BuffType::None, 0.0f, -1.0f);
            cycle->TriggerEvents.clear();
            cycle->CyclePassiveBuff = true;
            cycle->Interval = id == 8 ? 0.1f : 0.25f;
            cycle->AdditionalBuffIds = {7};
        }
        auto record = std::make_shared<game::ActorInfo>();
        record->HP = 1000000;
        // A template, so the components find each other when the character wakes.
        engine::TemplateLibrary::RegisterTemplate("Bench/Soldier", [](engine::Node& root) {
            auto* capsule = root.AddComponent<engine::CapsuleCollider>();
            capsule->SetHeight(1.8f);
            capsule->SetRadius(0.3f);
            capsule->SetCenter(glm::vec3(0.0f, 0.9f, 0.0f));
            root.AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            root.AddComponent<engine::Animator>();
            root.AddComponent<game::Actor>()->GroupId = 2;
            root.AddComponent<game::CharacterHealth>();
            root.AddComponent<game::CharacterMotor>();
        });
        for (int i = 0; i < kCharacters; ++i) {
            engine::Node* soldier = engine::TemplateLibrary::Instantiate(
                "Bench/Soldier", glm::vec3(2.0f * static_cast<float>(i), 0.0f, 0.0f),
                glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            actors.push_back(soldier->GetComponent<game::Actor>());
        }
        app->Step();
        for (game::Actor* actor : actors) {
            actor->Init(record);
            game::ActorBuffManager& buffs = *actor->ActorBuffManager;
            for (int id = 1; id <= 6; ++id)
                buffs.AddBuff(game::GameDataManager::BuffDataDic[id], nullptr, game::Hit{});
            buffs.AttachBuffToActor(8, root(actor));
            buffs.AttachBuffToActor(9, root(actor));
        }
    }
    ~BuffField() {
        actors.clear();
        app.Close();
        game::GameDataManager::BuffDataDic.clear();
        engine::TemplateLibrary::Clear();
    }

    static engine::Node* root(game::Actor* actor) { return actor->GetNode(); }

    /// The buff engines' frame.
    void Update() {
        for (game::Actor* actor : actors) actor->ActorBuffManager->OnUpdate();
    }

    benchsupport::ScratchApp app{"redoubt-bench-buffs", false};
    std::vector<game::Actor*> actors;
};

void BM_BuffUpdate30(benchmark::State& state) {
    BuffField field;
    // Warm: every engine has been through its cycles and the short buff's comings and goings.
    for (int i = 0; i < 120; ++i) {
        field.app->Step();
        field.Update();
    }
    for (game::Actor* actor : field.actors) {
        if (actor->ActorBuffManager->RunningBuffs().size() < 6 ||
            actor->ActorBuffManager->AttachedBuffs().size() != 2) {
            state.SkipWithError("an engine lost its buffs while warming");
            return;
        }
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.app->Step();
        state.ResumeTiming();
        const uint64_t before = benchsupport::AllocationCount();
        field.Update();
        allocations += benchsupport::AllocationCount() - before;
    }
    // Only the engines' frames are counted, not the app's frame between them.
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["health"] = static_cast<double>(field.actors.front()->Health());
}
BENCHMARK(BM_BuffUpdate30)->Unit(benchmark::kMicrosecond);

}  // namespace
