// The actors' reactions. BM_HitOnEnemy is one hit on a living enemy soldier, from the motor's "OnHit" to the
// health's Deal with its floating damage number taken from a warm pool (and handed back), with no buff ids,
// shot by the player.
// BM_Flock20 is one frame of 20 companions flying beside owners that walk among pillars (flocking with
// each other, steering round the pillars with their sensors, the line to the anchor tested every frame),
// one App::Step per iteration. Neither allocates once warm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/game/BattleState.h"
#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/FlockEntity.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Hit.h"
#include "game/core/GamePoolManager.h"
#include "game/data/ActorInfo.h"
#include "game/hud/HitEnemyNumberHandler.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace {

constexpr const char* kSoldier = "Avatars/Enemy_Soldier_Rifle";
constexpr const char* kPlayer = "Avatars/Player_101";

/// Remembers the last damage number taken from the pool, so the measurement can hand it back.
class LastNumber : public engine::ComponentOf<LastNumber> {
public:
    static inline engine::Node* last = nullptr;
    void OnEnable() override { last = GetNode(); }
};

/// A shipped enemy soldier standing on open ground in a running battle, with health enough for every
/// hit of the measurement, an attacker beside it, and the damage number's template with its handler.
struct HitRange {
    HitRange() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::Node* ground = engine::Node::Create("Ground");
        ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(40.0f, 1.0f, 40.0f));
        world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        world->HitEnemyNumberPrefab =
            engine::TemplateLibrary::RegisterTemplate("Bench/HitNumber", [](engine::Node& root) {
                root.AddComponent<game::HitEnemyNumberHandler>();
                root.AddComponent<LastNumber>();
            });
        app->Step();
        auto info = std::make_shared<game::ActorInfo>();
        info->Id = 1;
        info->HP = 1000000;
        target = spawn(glm::vec3(0.0f), info, 2);
        // The player shoots, as in a battle: its bonuses and the head-shot test run on the way.
        attacker = spawn(glm::vec3(0.0f, 0.0f, -10.0f), info, 0, kPlayer);
        if (!target || !attacker) return;
        hit.Damage = 1.0f;
        hit.Attacker = attacker->GetNode();
        hit.Normal = glm::vec3(0.0f, 0.0f, 1.0f);
        hit.Type = game::HitType::Rifle;
        // Past the first frames and hits: controllers bound, the number's pool holding an instance.
        for (int i = 0; i < 120; ++i) app->Step();
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < kBatch; ++i) Hit();
            LetEffectsReturn();
        }
    }

    static constexpr int kBatch = 200;
    ~HitRange() {
        app.Close();
        game::BattleManager::Current.reset();
    }

    game::Actor* spawn(glm::vec3 position, const std::shared_ptr<game::ActorInfo>& info, int group,
                       const char* path = kSoldier) {
        engine::Node* node = game::GamePoolManager::Instance().Spawn(path, position, glm::quat(1, 0, 0, 0));
        if (!node) return nullptr;
        auto* actor = node->GetComponent<game::Actor>();
        actor->GroupId = group;
        if (path == kPlayer) world->CurrentPlayer = actor;
        const game::AIConfig noAI;
        actor->Init(info, &noAI);
        return actor;
    }

    // The hit effects live 3 s of game time: a battle's frames hand them back to their pool, so between
    // batches of hits the measurement lets that much time pass (quickly), untimed.
    void LetEffectsReturn() {
        engine::Time::SetTimeScale(20.0f);
        for (int i = 0; i < 12; ++i) app->Step();
        engine::Time::SetTimeScale(1.0f);
    }

    void Hit() {
        LastNumber::last = nullptr;
        // The body, not the head, wherever the hit reactions have taken the soldier.
        hit.Position = target->GetNode()->Position() + glm::vec3(0.0f, 0.8f, 0.0f);
        target->Motor()->OnHit(hit);
        if (LastNumber::last) game::GamePoolManager::Instance().Despawn(LastNumber::last);
    }

    benchsupport::ScratchApp app{"redoubt-bench-hits", true};
    game::GameWorld* world = nullptr;
    game::Actor* target = nullptr;
    game::Actor* attacker = nullptr;
    game::Hit hit;
};

void BM_HitOnEnemy(benchmark::State& state) {
    HitRange range;
    if (!range.target || !range.attacker) {
        state.SkipWithError("the soldier template did not load");
        return;
    }
    game::CharacterHealth* health = range.target->CharacterHealth();
    const float before = health->Health;
    long numbers = 0;
    // The allocations of the hits alone: what the untimed frames between batches allocate is left out.
    uint64_t frames = 0;
    const uint64_t start = benchsupport::AllocationCount();
    int batch = 0;
    for (auto _ : state) {
        range.Hit();
        numbers += LastNumber::last != nullptr;
        if (++batch == HitRange::kBatch) {
            state.PauseTiming();
            const uint64_t before = benchsupport::AllocationCount();
            range.LetEffectsReturn();
            frames += benchsupport::AllocationCount() - before;
            batch = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(benchsupport::AllocationCount() - start - frames),
                           benchmark::Counter::kAvgIterations);
    // Every hit should have taken health and shown its number.
    state.counters["lost"] = benchmark::Counter(before - health->Health, benchmark::Counter::kAvgIterations);
    state.counters["numbers"] =
        benchmark::Counter(static_cast<double>(numbers), benchmark::Counter::kAvgIterations);
    state.counters["alive"] = range.target->IsAlive();
}
BENCHMARK(BM_HitOnEnemy)->Unit(benchmark::kMicrosecond);

constexpr int kCompanions = 20;

/// Twenty owners on a ring of 6 round a field of pillars, each with its companion over its shoulder;
/// the ring turns slowly, so the companions follow through the pillars and past each other.
struct FlockField {
    FlockField() {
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
        app.Close();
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

    benchsupport::ScratchApp app{"redoubt-bench-flock", false};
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
