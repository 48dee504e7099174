// The AI graphs the actor table and the boss groups name, as shipped under assets/AI/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/core/Log.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ScratchApp.h"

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
    const std::vector<std::string> whole = {"AI/Soldier",      "AI/Assault",     "AI/Sniper", "AI/Rocketeer",
                                            "AI/Guard",        "AI/Captain",     "AI/Zombie", "AI/Brute",
                                            "AI/ZombieBomber", "AI/DroneBomber", "AI/Drone",  "AI/Boss_Mech",
                                            "AI/Friend"};
    const std::set<std::string> unarmed = {"AI/Zombie", "AI/Brute", "AI/ZombieBomber", "AI/DroneBomber"};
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
            EXPECT_NE(std::find(types.begin(), types.end(), "Fire"), types.end());
        }
    }
}

}  // namespace
}  // namespace game::test
