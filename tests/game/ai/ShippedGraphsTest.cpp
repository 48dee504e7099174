// The AI graphs the actor table and the boss groups name, as shipped under assets/AI/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIGraphCheck.h"
#include "game/ai/Cover.h"
#include "game/ai/HelicopterController.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/GameDataManager.h"
#include "game/hud/EnemyHighTipParm.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/ai/AIMovementFixture.h"

namespace game::test {
namespace {

class ShippedGraphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        ASSERT_TRUE(GameDataManager::ActorInfos);
        ASSERT_TRUE(GameDataManager::BossGroupInfos);
        auto take = [this](const std::optional<AIConfig>& config) {
            if (!config) return;
            for (const auto* list : {&config->BTNames, &config->FSMNames})
                for (const std::string& name : *list)
                    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        };
        for (const auto& [id, info] : *GameDataManager::ActorInfos) {
            take(info->AIConfig);
            take(info->ChangeGroupFriendAIConfig);
        }
        for (const auto& [id, group] : *GameDataManager::BossGroupInfos)
            for (const auto& member : group) take(member->AIConfig);
    }
    void TearDown() override { engine::GraphLibrary::Clear(); }

    static nlohmann::json File(const std::string& name) {
        std::ifstream in(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / (name + ".json"));
        return nlohmann::json::parse(in, nullptr, false);
    }

    ScratchApp app;
    std::vector<std::string> names;
};

/// The texts of every "CheckEvent" of a graph file and the task types in it, in file order.
void Walk(const nlohmann::json& node, std::set<std::string>& events, std::vector<std::string>& types) {
    if (node.is_array()) {
        for (const auto& child : node) Walk(child, events, types);
        return;
    }
    if (!node.is_object()) return;
    if (node.contains("type") && node["type"].is_string()) {
        const std::string type = node["type"].get<std::string>();
        types.push_back(type);
        if (type == "CheckEvent") events.insert(node["settings"]["event"].get<std::string>());
    }
    for (const auto& [key, value] : node.items())
        if (key != "settings") Walk(value, events, types);
}

TEST_F(ShippedGraphsTest, EveryGraphTheTablesNameLoadsAndValidatesWithoutAProblem) {
    // 17 names in the actors' configs, the mech's phase machine in boss group 3.
    EXPECT_EQ(names.size(), 18u);
    EXPECT_NE(std::find(names.begin(), names.end(), "AI/Boss_Mech_Phase"), names.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<std::string> problems = engine::GraphLibrary::Validate(name);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        engine::LogCapture capture;
        EXPECT_NE(engine::GraphLibrary::Load(name), nullptr);
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0u);
    }
}

TEST_F(ShippedGraphsTest, TheGraphDataCheckFindsNoProblemInTheShippedTables) {
    std::ostringstream report;
    EXPECT_EQ(AIGraphCheck::Check(report), 0) << report.str();
}

TEST_F(ShippedGraphsTest, EveryTaskLinksTheSharedVariablesTheGraphsDeclare) {
    // One variable per role across all the graphs of an actor: the target, the attack rhythm's stamp and
    // the boss patrol group.
    const std::map<std::string, std::string> shared = {
        {"TargetMotor", "Target"}, {"EnterTime", "EnterTime"}, {"GroupIndex", "GroupIndex"}};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const nlohmann::json file = File(name);
        ASSERT_FALSE(file.is_discarded());
        const engine::GraphDescription description = engine::GraphLibrary::Describe(file);
        ASSERT_FALSE(description.tasks.empty());
        std::map<std::string, std::string> declared;
        for (const auto& variable : description.variables)
            declared[variable.name] = engine::BlackboardTypes::NameOf(variable.type);
        EXPECT_EQ(declared["Target"], "CharacterMotor");
        EXPECT_EQ(declared["EnterTime"], "float");
        EXPECT_EQ(declared["GroupIndex"], "int");
        for (const auto& node : description.tasks) {
            for (const auto& parameter : node.parameters) {
                const auto role = shared.find(parameter.name);
                if (role == shared.end()) continue;
                const auto link = std::find_if(node.links.begin(), node.links.end(),
                                               [&](const auto& l) { return l.setting == parameter.name; });
                ASSERT_NE(link, node.links.end()) << node.path << " " << node.type << " " << parameter.name;
                EXPECT_EQ(link->variable, role->second) << node.path << " " << node.type;
            }
            // Every link names a variable the graph declares.
            for (const auto& link : node.links)
                EXPECT_TRUE(declared.contains(link.variable)) << node.path << " " << link.variable;
        }
    }
}

TEST_F(ShippedGraphsTest, TheWholeTreesReactToHitsForcedTargetsAndAlertsAndTheArmedOnesReload) {
    const std::vector<std::string> whole = {
        "AI/Soldier", "AI/Assault",    "AI/Sniper",          "AI/Rocketeer",     "AI/Guard", "AI/Captain",
        "AI/Zombie",  "AI/Brute",      "AI/ZombieBomber",    "AI/DroneBomber",   "AI/Drone", "AI/Boss_Mech",
        "AI/Friend",  "AI/Helicopter", "AI/Boss_ZombieKing", "AI/Boss_Commander"};
    const std::set<std::string> unarmed = {"AI/Zombie", "AI/Brute", "AI/ZombieBomber", "AI/DroneBomber",
                                           "AI/Boss_ZombieKing"};
    for (const std::string& name : whole) {
        SCOPED_TRACE(name);
        ASSERT_NE(std::find(names.begin(), names.end(), name), names.end());
        const nlohmann::json file = File(name);
        ASSERT_FALSE(file.is_discarded());
        EXPECT_EQ(file["kind"], "BehaviourTree");
        std::set<std::string> events;
        std::vector<std::string> types;
        Walk(file["root"], events, types);
        EXPECT_EQ(events, (std::set<std::string>{"OnHit", "EventForceTarget", "OnAlert"}));
        EXPECT_NE(std::find(types.begin(), types.end(), "FindTarget"), types.end());
        // An armed kind reloads when its magazine runs dry (the motor's auto reload stays off).
        const auto empty = std::find(types.begin(), types.end(), "CheckMagEmpty");
        if (unarmed.contains(name)) {
            EXPECT_EQ(empty, types.end());
            EXPECT_TRUE(std::find(types.begin(), types.end(), "MeleeAttack") != types.end() ||
                        std::find(types.begin(), types.end(), "ForceDead") != types.end());
        } else {
            ASSERT_NE(empty, types.end());
            EXPECT_EQ(*std::next(empty), "Reload");
            // The helicopter fires through its air task.
            EXPECT_TRUE(std::find(types.begin(), types.end(), "Fire") != types.end() ||
                        std::find(types.begin(), types.end(), "AirFire") != types.end());
        }
    }
}

/// The shipped characters running their records' graphs on the flat ground of the movement fixture, with a
/// navmesh and no patrol points: a friendly rifle soldier stands in for the world's player 30 ahead, out of
/// the enemies' sight, so an enemy holds no target until something wakes it.
class ShippedGraphRun : public AIMovementFixture {
protected:
    void SetUp() override {
        AIMovementFixture::SetUp();
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        ASSERT_TRUE(GameDataManager::ActorInfos);
        Navmesh();
        const AIConfig noAI;
        player = Character(201, glm::vec3(0.0f, 0.0f, 30.0f), Layers::GroupFriendId, &noAI);
        ASSERT_NE(player, nullptr);
        player->Actor()->Side = 1;
        world->CurrentPlayer = player->Actor();
    }
    void TearDown() override {
        engine::GraphLibrary::Clear();
        AIMovementFixture::TearDown();
    }

    /// The character of the record at the position, set up as the spawners do (with its record's graphs
    /// unless `config` replaces them).
    CharacterMotor* Character(int id, glm::vec3 at, int group, const AIConfig* config = nullptr) {
        const auto found = GameDataManager::ActorInfos->find(id);
        if (found == GameDataManager::ActorInfos->end()) return nullptr;
        engine::Node* node = GamePoolManager::Instance().Spawn("Avatars/" + found->second->Prefab, at,
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!node) return nullptr;
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = group;
        actor->Init(found->second, config);
        return node->GetComponent<CharacterMotor>();
    }
    static CharacterMotor* TargetOf(CharacterMotor* motor) {
        return motor->CommonBlackboard->GetValue<MotorHandle>("Target").Get();
    }
    static engine::GraphOwner* Tree(CharacterMotor* motor) {
        return motor->BTOs.empty() ? nullptr : motor->BTOs[0].Get();
    }

    CharacterMotor* player = nullptr;
};

// Each whole enemy graph, on its record: idle (no target) while the player is far and unseen; a hostile
// alert heard wakes it onto the player; the buff engine's forced target takes over on "EventForceTarget"
// (a boss searches for the player whatever forces the others).
class ShippedEnemyGraph : public ShippedGraphRun, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedEnemyGraph, WakesOnAnAlertAndTakesTheForcedTarget) {
    CharacterMotor* enemy = Character(GetParam(), glm::vec3(0.0f), Layers::GroupEnemyId);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(Tree(enemy), nullptr);
    engine::LogCapture capture;
    Step(60);
    EXPECT_EQ(TargetOf(enemy), nullptr) << "nothing told it of the player yet";

    Tree(enemy)->SendEvent("OnAlert");
    Step(3);
    EXPECT_EQ(TargetOf(enemy), player) << "the alert woke it onto the player";

    CharacterMotor* decoy = Character(201, glm::vec3(6.0f, 0.0f, 10.0f), Layers::GroupFriendId, nullptr);
    ASSERT_NE(decoy, nullptr);
    world->EnemyForceTargets.emplace_back(decoy->Actor());
    engine::GraphOwner::SendGlobalEvent("EventForceTarget", {}, decoy->Actor());
    Step(3);
    const bool boss = enemy->Actor()->Info->IsBoss;
    EXPECT_EQ(TargetOf(enemy), boss ? player : decoy) << "the forced target comes first, but for a boss";
    world->EnemyForceTargets.clear();
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryWholeEnemyGraph, ShippedEnemyGraph,
                         ::testing::Values(201, 203, 204, 221, 251, 301, 211, 213, 212, 232, 231, 401),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Actor" + std::to_string(info.param);
                         });

TEST_F(ShippedGraphRun, ASoldierHitDodgesAndAZombieHitTurnsOnThePlayer) {
    CharacterMotor* soldier = Character(201, glm::vec3(-4.0f, 0.0f, 0.0f), Layers::GroupEnemyId);
    CharacterMotor* zombie = Character(211, glm::vec3(4.0f, 0.0f, 0.0f), Layers::GroupEnemyId);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(zombie, nullptr);
    Step(30);
    ASSERT_EQ(TargetOf(zombie), nullptr);
    Tree(soldier)->SendEvent("OnHit");
    Tree(zombie)->SendEvent("OnHit");
    bool rolled = false;
    for (int frame = 0; frame < 30 && !rolled; ++frame) {
        Step();
        rolled = soldier->IsRolling();
    }
    EXPECT_TRUE(rolled) << "the soldier dodges the hit";
    EXPECT_EQ(TargetOf(zombie), player) << "the hit zombie turns on the player";
    // A second hit inside the dodge's cooldown does not roll it again.
    for (int frame = 0; frame < 120 && soldier->IsRolling(); ++frame) Step();
    ASSERT_FALSE(soldier->IsRolling());
    Tree(soldier)->SendEvent("OnHit");
    bool again = false;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        again |= soldier->IsRolling();
    }
    EXPECT_FALSE(again);
}

TEST_F(ShippedGraphRun, AFriendKeepsNearThePlayer) {
    CharacterMotor* friendly = Character(102, glm::vec3(0.0f), Layers::GroupFriendId);
    ASSERT_NE(friendly, nullptr);
    friendly->Actor()->Side = 1;
    const float start = glm::distance(friendly->GetNode()->Position(), player->GetNode()->Position());
    Step(480);
    EXPECT_LT(glm::distance(friendly->GetNode()->Position(), player->GetNode()->Position()), start - 10.0f);
}

// The graphs still in their least form and the bosses run on their characters without an error, and the
// commander fires at a player near it.
TEST_F(ShippedGraphRun, TheLeastFormsRunOnTheirCharacters) {
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    engine::LogCapture capture;
    std::vector<std::pair<int, CharacterMotor*>> characters;
    characters.emplace_back(241, Character(241, glm::vec3(-6.0f, 0.0f, 0.0f), Layers::GroupEnemyId));
    characters.emplace_back(402, Character(402, glm::vec3(0.0f), Layers::GroupEnemyId));
    characters.emplace_back(403, Character(403, glm::vec3(6.0f, 0.0f, 0.0f), Layers::GroupEnemyId));
    characters.emplace_back(501, Character(501, glm::vec3(3.0f, 0.0f, 12.0f), Layers::GroupFriendId));
    for (const auto& [id, motor] : characters) ASSERT_NE(motor, nullptr) << id;
    if (CharacterHealth* health = player->Actor()->CharacterHealth())
        health->MaxHealth = health->Health = 1e9f;
    Step(300);
    for (const auto& [id, motor] : characters) {
        SCOPED_TRACE("actor " + std::to_string(id));
        ASSERT_NE(Tree(motor), nullptr);
        EXPECT_TRUE(Tree(motor)->IsRunning());
        if (id == 403) {
            EXPECT_GT(motor->FiredCount, 0);
        }
    }
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

// The helicopter, put in the air at its record's flight height as the spawner puts it, takes flight, holds
// there, closes in on the player to its hover ring and fires at it.
TEST_F(ShippedGraphRun, TheHelicopterStaysAloftClosesInAndFires) {
    engine::LogCapture capture;
    const float flightHeight = GameDataManager::ActorInfos->at(241)->FlightHeight;
    CharacterMotor* helicopter = Character(241, glm::vec3(0.0f, flightHeight, 0.0f), Layers::GroupEnemyId);
    ASSERT_NE(helicopter, nullptr);
    auto* controller = helicopter->GetNode()->GetComponent<HelicopterController>();
    ASSERT_NE(controller, nullptr);
    if (CharacterHealth* health = player->Actor()->CharacterHealth())
        health->MaxHealth = health->Health = 1e6f;
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 25.0f));
    float lowest = 1e9f;
    for (int frame = 0; frame < 900; ++frame) {
        Step();
        if (frame >= 60) lowest = std::min(lowest, helicopter->GetNode()->Position().y);
    }
    const glm::vec3 at = helicopter->GetNode()->Position();
    EXPECT_GT(lowest, flightHeight - 3.0f) << "stays aloft";
    EXPECT_NEAR(at.y, flightHeight, 1.5f) << "hovers about its flight height";
    EXPECT_GT(controller->EngineForce(), 9.81f) << "took flight";
    const glm::vec3 to = player->GetNode()->Position() - at;
    EXPECT_LT(std::sqrt(to.x * to.x + to.z * to.z), 20.0f) << "closed in to its hover ring";
    EXPECT_GT(helicopter->FiredCount, 0);
    EXPECT_LT(player->Actor()->CharacterHealth()->Health, 1e6f) << "and hit";
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

// The zombie king calls two zombies at the summon points in turn once its cooldown has passed, and the
// commander calls three enemies of the wave out of the barracks.
TEST_F(ShippedGraphRun, TheBossesSummonOnTheirCooldowns) {
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    if (CharacterHealth* health = player->Actor()->CharacterHealth())
        health->MaxHealth = health->Health = 1e9f;
    auto* spawner = engine::Node::Create("Spawner")->AddComponent<EnemySpawner>();
    world->enemySpawner = spawner;
    world->lastSummonTime = 1.0e9f;  // the summon queue stays as the commander filled it
    engine::Node* a = engine::Node::Create("2101");
    a->SetPosition(glm::vec3(8.0f, 0.0f, -8.0f));
    engine::Node* b = engine::Node::Create("2201");
    b->SetPosition(glm::vec3(-8.0f, 0.0f, -8.0f));
    world->EnemySummonPoints = {engine::Handle<engine::Node>(a), engine::Handle<engine::Node>(b)};
    engine::Node* barracks = engine::Node::Create("1000");
    barracks->SetPosition(glm::vec3(0.0f, 0.0f, -12.0f));
    world->BarracksPoint = barracks;
    spawner->CurrentEnemySpawnInfo.EnemyProbDic = {{201, 1.0f}};
    CharacterMotor* king = Character(402, glm::vec3(-3.0f, 0.0f, 0.0f), Layers::GroupEnemyId);
    CharacterMotor* commander = Character(403, glm::vec3(3.0f, 0.0f, 0.0f), Layers::GroupEnemyId);
    ASSERT_TRUE(king && commander);
    for (int i = 0; i < 1200 && (spawner->waitToSpawned.size() < 2 || world->WaitToSummoned.size() < 3); ++i)
        Step();
    ASSERT_GE(spawner->waitToSpawned.size(), 2u);
    EXPECT_EQ(spawner->waitToSpawned[0].ActorName, 211);
    EXPECT_EQ(spawner->waitToSpawned[1].ActorName, 211);
    EXPECT_NE(spawner->waitToSpawned[0].Position, spawner->waitToSpawned[1].Position);
    ASSERT_GE(world->WaitToSummoned.size(), 3u);
    for (const SummonInfo& summon : world->WaitToSummoned) {
        EXPECT_EQ(summon.Id, 201);
        EXPECT_NEAR(summon.Pos.z, -12.0f, 1e-4f);
    }
}

// The mech of boss group 3 runs its tree and its phase machine on one blackboard; below half health the
// machine enters the second phase once, moves the patrol group on and calls two bomber drones in at the
// summon points, and calls no more while the next 12 s run.
TEST_F(ShippedGraphRun, TheMechsPhaseMachineEntersThePhaseBelowHalfHealth) {
    const auto group = GameDataManager::BossGroupInfos->find(3);
    ASSERT_NE(group, GameDataManager::BossGroupInfos->end());
    ASSERT_TRUE(group->second.front()->AIConfig);
    const AIConfig config = *group->second.front()->AIConfig;
    auto* spawner = engine::Node::Create("Spawner")->AddComponent<EnemySpawner>();
    world->enemySpawner = spawner;
    engine::Node* point = engine::Node::Create("2101");
    point->SetPosition(glm::vec3(0.0f, 0.0f, 8.0f));
    world->EnemySummonPoints = {engine::Handle<engine::Node>(point)};
    CharacterMotor* mech = Character(401, glm::vec3(0.0f), Layers::GroupEnemyId, &config);
    ASSERT_NE(mech, nullptr);
    ASSERT_EQ(mech->FSMOs.size(), 1u);
    engine::GraphOwner* phases = mech->FSMOs[0].Get();
    ASSERT_NE(phases, nullptr);
    Step(30);
    EXPECT_EQ(phases->CurrentStateName(), "Phase1");
    EXPECT_TRUE(spawner->waitToSpawned.empty());
    CharacterHealth* health = mech->Actor()->CharacterHealth();
    ASSERT_NE(health, nullptr);
    health->Health = health->MaxHealth * 0.4f;
    Step(10);
    EXPECT_EQ(phases->CurrentStateName(), "Phase2Hold");
    EXPECT_EQ(mech->CommonBlackboard->GetValue<int>("GroupIndex"), 1);
    auto bombers = [&] {
        int count = 0;
        for (const EnemySpawnQueueInfo& queued : spawner->waitToSpawned) {
            EXPECT_EQ(queued.ActorName, 232);
            EXPECT_LT(glm::distance(queued.Position, point->Position()), 0.01f);
            ++count;
        }
        return count;
    };
    EXPECT_EQ(bombers(), 2);
    Step(300);
    EXPECT_EQ(bombers(), 2) << "the next call waits 12 s";
}

// The zombie kinds close in on the player and strike it within reach: each strike hurts it once, and the
// next one only after the claw's cooldown (1 s).
class ShippedStriker : public ShippedGraphRun, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedStriker, ClosesInAndHurtsThePlayerOncePerStrike) {
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
    CharacterMotor* striker = Character(GetParam(), glm::vec3(0.0f), Layers::GroupEnemyId);
    ASSERT_NE(striker, nullptr);
    CharacterHealth* health = player->Actor()->CharacterHealth();
    ASSERT_NE(health, nullptr);
    float last = health->Health;
    std::vector<float> hurtAt;
    for (int frame = 0; frame < 360; ++frame) {
        Step();
        if (health->Health < last) hurtAt.push_back(engine::Time::GameTime());
        last = health->Health;
    }
    EXPECT_EQ(TargetOf(striker), player);
    ASSERT_GE(hurtAt.size(), 2u) << "strikes land on the player in reach";
    for (size_t i = 1; i < hurtAt.size(); ++i) EXPECT_GE(hurtAt[i] - hurtAt[i - 1], 1.0f - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(ZombieKinds, ShippedStriker, ::testing::Values(211, 213),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Actor" + std::to_string(info.param);
                         });

// In the open, the sniper and the rocketeer aim under their circles of their kind and fire one shot after
// each aim.
TEST_F(ShippedGraphRun, TheSniperAndTheRocketeerFireASingleShotAfterEachCircle) {
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    if (CharacterHealth* health = player->Actor()->CharacterHealth())
        health->MaxHealth = health->Health = 1e9f;
    CharacterMotor* rocketeer = Character(221, glm::vec3(-3.0f, 0.0f, 0.0f), Layers::GroupEnemyId);
    CharacterMotor* sniper = Character(204, glm::vec3(3.0f, 0.0f, 0.0f), Layers::GroupEnemyId);
    ASSERT_NE(rocketeer, nullptr);
    ASSERT_NE(sniper, nullptr);
    std::map<const Actor*, std::vector<EnemyHighTipType>> circles;
    EventToken token;
    EventDispatcher::AddEventListener<EnemyHighTipParm>(
        Texts::EventHighDamageEnemyAimTarget, token,
        [&](const EnemyHighTipParm& parm) { circles[parm.Actor.Get()].push_back(parm.Type); });
    Step(600);
    EventDispatcher::RemoveEventListener<EnemyHighTipParm>(Texts::EventHighDamageEnemyAimTarget, token);
    for (const auto& [motor, kind] :
         {std::pair{rocketeer, EnemyHighTipType::RPG}, std::pair{sniper, EnemyHighTipType::Sniper}}) {
        const std::vector<EnemyHighTipType>& shown = circles[motor->Actor()];
        EXPECT_GE(motor->FiredCount, 1);
        EXPECT_LE(static_cast<size_t>(motor->FiredCount), shown.size());
        for (const EnemyHighTipType type : shown) EXPECT_EQ(type, kind);
    }
}

// Behind low covers the shooters get their shots off: the soldier's bursts, and the single shots of the
// sniper and the rocketeer (a fire wish of one frame would not raise the gun over the cover; their fire
// runs long enough for the aim to come up, their guns' rate keeps it to one shot).
TEST_F(ShippedGraphRun, ShootersFireFromBehindTheirCovers) {
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 12.0f));
    if (CharacterHealth* health = player->Actor()->CharacterHealth())
        health->MaxHealth = health->Health = 1e9f;
    const int coverLayer = engine::LayerMask::NameToLayer("Cover");
    std::vector<CharacterMotor*> shooters;
    const int kinds[] = {201, 204, 221};
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 at(-4.0f + 4.0f * static_cast<float>(i), 0.5f, 1.0f);
        Box("Block", at, glm::vec3(1.6f, 1.0f, 0.4f));
        engine::Node* cover = engine::Node::Create("Cover");
        cover->SetLayer(coverLayer);
        cover->SetPosition(at);
        auto* box = cover->AddComponent<engine::BoxCollider>();
        box->SetSize(glm::vec3(2.0f, 1.0f, 0.6f));
        box->SetIsTrigger(true);
        cover->AddComponent<Cover>();
        shooters.push_back(Character(kinds[i], glm::vec3(at.x, 0.0f, -1.0f), Layers::GroupEnemyId));
        ASSERT_NE(shooters.back(), nullptr);
    }
    std::vector<int> framesInCover(shooters.size(), 0);
    for (int frame = 0; frame < 900; ++frame) {
        Step();
        for (size_t i = 0; i < shooters.size(); ++i) framesInCover[i] += shooters[i]->IsInCover() ? 1 : 0;
    }
    for (size_t i = 0; i < shooters.size(); ++i) {
        SCOPED_TRACE("actor " + std::to_string(kinds[i]));
        EXPECT_GT(framesInCover[i], 600) << "it fights from its cover";
        EXPECT_GT(shooters[i]->FiredCount, 0);
    }
}

}  // namespace
}  // namespace game::test
