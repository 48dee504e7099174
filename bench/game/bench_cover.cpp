// Cover: what taking and holding cover costs. BM_CoverSearch is one character's cover search (the
// overlap, the covers' registry, the fit of each cover) and FindClosest beside 16 covers of a field of
// 200; a warm search allocates nothing. BM_CoverFrame30 is one frame of 30 soldiers in cover on the cover
// test scene, aiming, firing in bursts and reloading (by magazine, bullet by bullet with a pump, and
// magazines with a pump after each shot), with their animators and physics; a steady frame allocates
// nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/BattleState.h"
#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterMotorTypes.h"
#include "game/actors/CoverSearch.h"
#include "game/actors/CoverState.h"
#include "game/ai/Cover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Gun.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace {

constexpr int kCovers = 200;
constexpr int kNear = 16;

struct CoverField {
    CoverField() {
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
    ~CoverField() { app.Close(); }

    benchsupport::ScratchApp app{"redoubt-bench-cover", true};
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

constexpr int kSoldiers = 30;
constexpr const char* kSoldier = "Avatars/Enemy_Soldier_Rifle";

// The cover test scene with a rifle soldier at each of the field's 30 cover markers, in cover, each with
// a gun of its own (weapon templates come with the combat work). Every third gun reloads by magazine,
// every third bullet by bullet with a pump after the last, and the rest by magazine with a pump after
// each shot; all reload by themselves once empty.
struct CoverBattle {
    CoverBattle() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        engine::SceneLoader::LoadScene("Scenes/CoverTest");
        engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();
        // Health for every stray shot of the measurement: the guns deal their damage, and a soldier that
        // falls (its drop, its ragdoll) would make the frames measured something else than steady.
        auto info = std::make_shared<game::ActorInfo>();
        info->HP = 1000000000;
        for (int i = 0; i < kSoldiers; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Spawns/Cover%02d", i);
            engine::Node* marker = engine::SceneManager::Current()->FindNode(name);
            if (!marker) continue;
            engine::Node* node =
                game::BattleManager::Current->GameFxSpawner(kSoldier, marker->Position(), marker->Rotation());
            if (!node) continue;
            auto* motor = node->GetComponent<game::CharacterMotor>();
            motor->Weapon.RightItem = MakeGun(*node, i);
            auto* actor = node->GetComponent<game::Actor>();
            actor->GroupId = 2;
            const game::AIConfig noAI;
            actor->Init(info, &noAI);
            // Each soldier's cover seeker holds its position: it takes whichever cover its motor finds
            // there, as a soldier told to stay does.
            node->SendMessage("OnHoldPosition", marker->Position());
            motors.push_back(motor);
        }
        for (int i = 0; i < 30; ++i) {
            for (game::CharacterMotor* motor : motors) {
                motor->InputTakeCover();
                motor->InputImmediateCoverSearch();
            }
            app->Step();
        }
        // Past the first frames: controllers bound, the guns' first reloads done, buffers grown.
        for (int i = 0; i < 900; ++i) Frame();
        shots = 0;
        for (game::CharacterMotor* motor : motors) shots -= motor->FiredCount;
    }
    ~CoverBattle() {
        motors.clear();
        app.Close();
        game::BattleManager::Current.reset();
    }

    static engine::Node* MakeGun(engine::Node& soldier, int i) {
        engine::Node* item = engine::Node::Create("BenchRifle", &soldier);
        item->SetLocalPosition(glm::vec3(0.2f, 1.4f, 0.3f));
        auto* gun = item->AddComponent<game::Gun>();
        gun->Type = game::WeaponType::Rifle;
        gun->MagazineSize = 8;
        gun->LoadedBullets = 8;
        gun->BulletInventory = 1000000;
        gun->AutoReload = true;
        gun->ReloadWithMagazines = i % 3 != 1;
        gun->PumpAfterFinalLoad = i % 3 == 1;
        gun->PumpAfterFire = i % 3 == 2;
        engine::Node* muzzle = engine::Node::Create("Aim", item);
        muzzle->SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.4f));
        gun->Aim = muzzle;
        return item;
    }

    // Each soldier aims over its cover at a point that drifts along the far side, and fires in bursts of
    // a second every two seconds (its own phase); the drivers keep the cover wish.
    void Frame() {
        ++frame;
        for (size_t i = 0; i < motors.size(); ++i) {
            game::CharacterMotor* motor = motors[i];
            const glm::vec3 at = motor->GetNode()->Position();
            const float drift = 4.0f * std::sin(0.01f * static_cast<float>(frame) + static_cast<float>(i));
            const glm::vec3 target = at + glm::vec3(drift, 1.5f, 25.0f);
            motor->InputTakeCover();
            motor->SetBodyTarget(target, 8.0f);
            motor->SetAimTarget(target);
            if ((frame + 17 * static_cast<long>(i)) % 120 < 60)
                motor->InputFire();
            else
                motor->InputAim();
        }
        app->Step();
    }

    benchsupport::ScratchApp app{"redoubt-bench-cover-frame", true};
    std::vector<game::CharacterMotor*> motors;
    long frame = 0;
    long shots = 0;
};

void BM_CoverFrame30(benchmark::State& state) {
    CoverBattle battle;
    if (battle.motors.size() != kSoldiers) {
        state.SkipWithError("the cover test scene or the soldier template did not load");
        return;
    }
    int reloads = 0;
    for (game::CharacterMotor* motor : battle.motors) motor->ReloadStarted.Add([&reloads] { ++reloads; });
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) battle.Frame();
    }
    int inCover = 0;
    for (game::CharacterMotor* motor : battle.motors) {
        inCover += motor->IsInCover();
        battle.shots += motor->FiredCount;
    }
    state.counters["inCover"] = inCover;
    state.counters["shots"] =
        benchmark::Counter(static_cast<double>(battle.shots), benchmark::Counter::kAvgIterations);
    state.counters["reloads"] = benchmark::Counter(reloads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CoverFrame30)->Unit(benchmark::kMillisecond);

}  // namespace
