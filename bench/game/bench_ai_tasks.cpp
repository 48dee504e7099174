// The graphs' tasks. BM_Conditions21 is every one of the 21 conditions checked once, each through its own
// graph runner ticked by hand, for a rifle soldier facing the player 12 ahead across a wall that stands
// at three quarters of the way: the cooldowns, the health, shot, magazine and slave counts, the gun's
// friend check, the cover, sight, angle and light rays, the radius count and the body's speed. A steady
// tick allocates nothing.
// BM_GroundGraphs30 is one tick of the graph runners of 30 enemies fighting the player by the shipped
// graphs: 10 rifle soldiers (AI/Soldier), 10 shotgun soldiers (AI/Assault) and 10 zombies (AI/Zombie) on
// a ring around the player on a small navmesh field with a ring of covers. Each frame the app is stepped
// first, outside the measurement (the runners' own tick among the motors, movements, cover seekers and
// physics); the measured tick is the runners' second one in that frame, in the middle of their aims,
// cover runs, approaches and strikes (the zombies crowding the player stand in most shooters' line of
// fire, so few bursts go off: "shots" and "striking" say how many per frame). A steady tick allocates
// nothing ("allocs" counts the measured ticks only).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ScratchApp.h"
#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/app/App.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AISight.h"
#include "game/ai/Cover.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/Layers.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"

namespace {

using nlohmann::json;

constexpr const char* kSoldier = "Avatars/Enemy_Soldier_Rifle";

/// A small battle for the graphs' tasks: flat ground, an enemy rifle soldier (the agent, with an AI sight)
/// at the origin facing +z, the player (a friendly rifle soldier) 12 ahead, and a wall across the line
/// between them at 9. `Run` gives a character a graph runner of its own on the motor's shared blackboard,
/// started but left to be ticked by hand.
struct TaskScene {
    TaskScene() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();

        const int groundLayer = engine::LayerMask::NameToLayer("Ground");
        engine::Node* ground = engine::Node::Create("Ground");
        ground->SetLayer(groundLayer);
        ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(60.0f, 1.0f, 60.0f));
        wall = engine::Node::Create("Wall");
        wall->SetLayer(groundLayer);
        wall->SetPosition(glm::vec3(0.0f, 1.5f, 9.0f));
        wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(3.0f, 3.0f, 0.3f));

        agent = Soldier(glm::vec3(0.0f), game::Layers::GroupEnemyId, 0.0f);
        player = Soldier(glm::vec3(0.0f, 0.0f, 12.0f), game::Layers::GroupFriendId, 180.0f);
        if (!agent || !player) return;
        world->CurrentPlayer = player->Actor();
        if (!agent->GetNode()->GetComponent<game::AISight>()) agent->GetNode()->AddComponent<game::AISight>();
        for (int i = 0; i < 10; ++i) app->Step();
        engine::Physics::SyncTransforms();
        ready = true;
    }
    ~TaskScene() {
        engine::GraphLibrary::Clear();
        app.Close();
        game::BattleManager::Current.reset();
    }

    game::CharacterMotor* Soldier(glm::vec3 at, int group, float yaw) {
        engine::Node* node = game::BattleManager::Current->GameFxSpawner(
            kSoldier, at, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        if (!node) return nullptr;
        auto* actor = node->GetComponent<game::Actor>();
        actor->GroupId = group;
        actor->Init(info, &noAI);
        return node->GetComponent<game::CharacterMotor>();
    }

    /// A runner of the graph on the character, sharing its motor's blackboard; null when it does not load.
    engine::GraphOwner* Run(game::CharacterMotor* motor, const std::string& name, const json& graph) {
        engine::GraphLibrary::Register(name, graph);
        auto* owner = motor->GetNode()->AddComponent<engine::GraphOwner>();
        owner->SetBlackboard(motor->CommonBlackboard.Get());
        owner->SetStartOnStart(false);
        if (!owner->SetGraph(name) || !owner->StartBehaviour()) return nullptr;
        return owner;
    }

    benchsupport::ScratchApp app{"redoubt-bench-ai-tasks", true};
    std::shared_ptr<game::ActorInfo> info = std::make_shared<game::ActorInfo>();
    const game::AIConfig noAI;
    game::GameWorld* world = nullptr;
    engine::Node* wall = nullptr;
    game::CharacterMotor* agent = nullptr;
    game::CharacterMotor* player = nullptr;
    bool ready = false;
};

/// One condition as a whole graph: the check is its root, so each tick checks it once.
json ConditionGraph(const std::string& type, json settings) {
    return {{"kind", "BehaviourTree"},
            {"repeat", true},
            {"blackboard",
             {{"Target", {{"type", "CharacterMotor"}}},
              {"EnterTime", {{"type", "float"}}},
              {"FireCount", {{"type", "int"}, {"value", 3}}}}},
            {"root", {{"type", type}, {"settings", std::move(settings)}}}};
}

void BM_Conditions21(benchmark::State& state) {
    TaskScene scene;
    if (!scene.ready) {
        state.SkipWithError("the soldiers did not spawn");
        return;
    }
    game::AITasks::Register();
    const json target = {{"link", "Target"}};
    const std::vector<std::pair<std::string, json>> conditions = {
        {"CheckBossShowing", json::object()},
        {"CheckCD", {{"EnterTime", {{"link", "EnterTime"}}}, {"CD", 3.0f}}},
        {"CheckCooldown", {{"CooldownTime", 3.0f}}},
        {"CheckCover", {{"CheckTarget", true}, {"TargetMotor", target}, {"IsExcludeCoverOffset", true}}},
        {"CheckDistancePlayer", {{"CheckDis", 20.0f}}},
        {"CheckFiredCount", {{"FireCount", {{"link", "FireCount"}}}}},
        {"CheckHealth", {{"LossOfBlood", true}, {"LastHealthDiff", 0.2f}, {"Threshold", 0.3f}}},
        {"CheckHitFriend", json::object()},
        {"CheckInPlayerFoundMode", json::object()},
        {"CheckInSight", {{"TargetMotor", target}, {"CheckObstructed", true}}},
        {"CheckLightTarget", {{"lightEP", "ef_00"}}},
        {"CheckMagEmpty", json::object()},
        {"CheckOwnedTarget", {{"TargetMotor", target}}},
        {"CheckRadius", {{"Radius", 15.0f}, {"FindType", 3}}},
        {"CheckSeeTarget", {{"TargetMotor", target}}},
        {"CheckSeeTargetWithAngleDistance", {{"TargetMotor", target}, {"CheckRayCast", true}}},
        {"CheckSlave", {{"CheckTarget", true}, {"TargetMotor", target}}},
        {"CheckSpeed", {{"value", 0.0f}}},
        {"CheckTargetAim", {{"TargetMotor", target}}},
        {"CheckTargetIsPlayer", {{"TargetMotor", target}}},
        {"CheckTransparent", json::object()},
    };
    scene.agent->CommonBlackboard->SetValue<game::MotorHandle>("Target", game::MotorHandle(scene.player));
    std::vector<engine::GraphOwner*> owners;
    for (const auto& [type, settings] : conditions) {
        engine::GraphOwner* owner = scene.Run(scene.agent, "Bench/" + type, ConditionGraph(type, settings));
        if (!owner) {
            state.SkipWithError(("the graph of " + type + " did not start").c_str());
            return;
        }
        owners.push_back(owner);
    }
    auto tickAll = [&] {
        for (engine::GraphOwner* owner : owners) owner->Tick();
    };
    for (int i = 0; i < 4; ++i) tickAll();
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) tickAll();
    }
    state.counters["conditions"] = static_cast<double>(owners.size());
}
BENCHMARK(BM_Conditions21)->Unit(benchmark::kMicrosecond);

/// A 40 x 40 navmesh field with 12 low covers on a ring 6 around the player (a friendly rifle soldier at
/// the origin) and 30 enemies on rings 10 to 14 around it, each run by its record's shipped graph. Every
/// character is too tough to fall while the benchmark runs.
struct GroundGraphField {
    GroundGraphField() {
        game::GameplayComponentTypes::Register();
        game::CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        game::GameDataManager::Clear();
        game::GameDataManager::LoadStaticDatas();
        if (!game::GameDataManager::ActorInfos) return;
        game::BattleManager::Current = std::make_shared<game::BattleManager>();
        world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
        game::test::SetBattleRunning(true);
        app->Step();

        engine::Node* ground = engine::Node::Create("Ground");
        ground->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        ground->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(40.0f, 1.0f, 40.0f));
        const int coverLayer = engine::LayerMask::NameToLayer("Cover");
        for (int i = 0; i < 12; ++i) {
            const float angle = glm::radians(30.0f * static_cast<float>(i));
            const glm::vec3 at(6.0f * std::sin(angle), 0.5f, 6.0f * std::cos(angle));
            const glm::quat facing =
                engine::Quat::Euler(glm::vec3(0.0f, 30.0f * static_cast<float>(i), 0.0f));
            engine::Node* block = engine::Node::Create("Block");
            block->SetPosition(at);
            block->SetRotation(facing);
            block->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.6f, 1.0f, 0.4f));
            engine::Node* cover = engine::Node::Create("Cover");
            cover->SetLayer(coverLayer);
            cover->SetPosition(at);
            cover->SetRotation(facing);
            auto* box = cover->AddComponent<engine::BoxCollider>();
            box->SetSize(glm::vec3(2.0f, 1.0f, 0.6f));
            box->SetIsTrigger(true);
            cover->AddComponent<game::Cover>();
        }
        auto* surface = engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>();
        surface->Settings().agentRadius = 0.35f;
        if (!surface->Build()) return;

        const game::AIConfig noAI;
        player = Spawn(201, "Avatars/Enemy_Soldier_Rifle", glm::vec3(0.0f), 0.0f, game::Layers::GroupFriendId,
                       noAI);
        if (!player) return;
        world->CurrentPlayer = player->Actor();
        const struct {
            int id;
            const char* prefab;
            const char* graph;
        } kinds[] = {{201, "Avatars/Enemy_Soldier_Rifle", "AI/Soldier"},
                     {203, "Avatars/Enemy_Soldier_Shotgun", "AI/Assault"},
                     {211, "Avatars/Enemy_Zombie", "AI/Zombie"}};
        for (int i = 0; i < 30; ++i) {
            const auto& kind = kinds[i % 3];
            const float yaw = 12.0f * static_cast<float>(i);
            const float radius = 10.0f + 2.0f * static_cast<float>(i % 3);
            const glm::vec3 at(radius * std::sin(glm::radians(yaw)), 0.0f,
                               radius * std::cos(glm::radians(yaw)));
            game::AIConfig config;
            config.BTNames = {kind.graph};
            game::CharacterMotor* motor =
                Spawn(kind.id, kind.prefab, at, yaw + 180.0f, game::Layers::GroupEnemyId, config);
            if (!motor || motor->BTOs.size() != 1 || !motor->BTOs[0].Get()) return;
            owners.push_back(motor->BTOs[0].Get());
            motors.push_back(motor);
        }
        // 5 s: the fights are under way, and every room (the tasks' buffers, the motors' corner lists,
        // the queries' buffers, the pool's lists) has been made.
        for (int i = 0; i < 300; ++i) app->Step();
        ready = true;
    }
    ~GroundGraphField() {
        app.Close();
        game::BattleManager::Current.reset();
    }

    game::CharacterMotor* Spawn(int id, const char* prefab, glm::vec3 at, float yaw, int group,
                                const game::AIConfig& config) {
        const auto found = game::GameDataManager::ActorInfos->find(id);
        if (found == game::GameDataManager::ActorInfos->end()) return nullptr;
        auto info = std::make_shared<game::ActorInfo>(*found->second);
        info->HP = 1000000000;
        engine::Node* node = game::BattleManager::Current->GameFxSpawner(
            prefab, at, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        if (!node) return nullptr;
        auto* actor = node->GetComponent<game::Actor>();
        actor->GroupId = group;
        actor->Init(info, &config);
        infos.push_back(info);
        return node->GetComponent<game::CharacterMotor>();
    }

    benchsupport::ScratchApp app{"redoubt-bench-ground-graphs", true};
    game::GameWorld* world = nullptr;
    game::CharacterMotor* player = nullptr;
    std::vector<std::shared_ptr<game::ActorInfo>> infos;
    std::vector<engine::GraphOwner*> owners;
    std::vector<game::CharacterMotor*> motors;
    bool ready = false;
};

void BM_GroundGraphs30(benchmark::State& state) {
    GroundGraphField field;
    if (!field.ready || field.owners.size() != 30u) {
        state.SkipWithError("the field, its navmesh, or the 30 enemies and their graphs could not be set up");
        return;
    }
    auto shots = [&field] {
        int count = 0;
        for (const game::CharacterMotor* motor : field.motors) count += motor->FiredCount;
        return count;
    };
    const int shotsBefore = shots();
    int striking = 0;
    uint64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.app->Step();
        for (const game::CharacterMotor* motor : field.motors) striking += motor->IsMeleeStriking() ? 1 : 0;
        const uint64_t before = benchsupport::AllocationCount();
        state.ResumeTiming();
        for (engine::GraphOwner* owner : field.owners) owner->Tick();
        state.PauseTiming();
        allocs += benchsupport::AllocationCount() - before;
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    // What the fights did meanwhile: shot wishes that fired and zombies striking, per frame.
    state.counters["shots"] = benchmark::Counter(shots() - shotsBefore, benchmark::Counter::kAvgIterations);
    state.counters["striking"] = benchmark::Counter(striking, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GroundGraphs30)->Unit(benchmark::kMicrosecond);

}  // namespace
