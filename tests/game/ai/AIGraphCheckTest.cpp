// The graph check on small tables and registered graphs: every rule broken is a line naming the table,
// the key (the actor, boss group or wave), the field and the graph.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskRegistry.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIGraphCheck.h"
#include "game/ai/HelicopterController.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"

namespace game::test {
namespace {

// Tasks of other families with the settings the check looks at, for a build where they are not
// registered yet; the real ones replace them once they are.
class CheckCDSettings : public engine::ConditionTask {
public:
    // The names given here are the setting names the check prints, such as "EnterTime" in
    // `EnterTime links "stamp"`. The C++ type of the member is the type a linked variable has to
    // be declared with, here float.
    void Fields(engine::TaskFields& fields) override {
        fields.Param("EnterTime", enterTime_);
        fields.Param("CD", cd_);
    }
    bool OnCheck() override { return true; }

private:
    engine::BBParameter<float> enterTime_;
    // The default lets a graph leave CD out, as the CheckCD tasks in the rule cases do.
    engine::BBParameter<float> cd_ = 3.0f;
};

// GroupIndex is the writing half of a pair: the variable linked here has to be read by an
// ActorPatrol of the same actor that has IsGroupPoints set.
class ChangePatrolGroupSettings : public engine::ActionTask {
public:
    void Fields(engine::TaskFields& fields) override { fields.Param("GroupIndex", group_); }

private:
    engine::BBParameter<int> group_;
};

class ActorPatrolSettings : public engine::ActionTask {
public:
    void Fields(engine::TaskFields& fields) override {
        fields.Param("TargetMotor", target_);
        fields.Param("GroupIndex", group_);
        // This is a plain setting and not a parameter, so it holds a value in the graph. It
        // decides whether GroupIndex counts: when true the index must be linked, when false a link
        // on it is ignored as a reader.
        fields.Setting("IsGroupPoints", groupPoints_);
    }

private:
    MotorParam target_;
    engine::BBParameter<int> group_;
    bool groupPoints_ = false;
};

class SetAngleYOffsetSettings : public engine::ActionTask {
public:
    void Fields(engine::TaskFields& fields) override {
        fields.Param("TargetMotor", target_);
        fields.Param("AngleYOffset", angle_);
    }

private:
    MotorParam target_;
    engine::BBParameter<float> angle_;
};

using nlohmann::json;

// Settings default to an empty object, not null, so a task without settings still has the same
// shape: `{"type": "EnterCD", "settings": {}}`.
json Task(const std::string& type, json settings = json::object()) {
    return {{"type", type}, {"settings", std::move(settings)}};
}
json Link(const std::string& variable) {
    return {{"link", variable}};
}
/// A tree running the tasks in a sequence, declaring "Target" and the given variables.
json Tree(std::vector<json> tasks, json blackboard = json::object()) {
    // "Target" is added only when the caller has not declared it, so a test can give its own
    // declaration. This has to happen before the blackboard is moved into the result.
    if (!blackboard.contains("Target")) blackboard["Target"] = {{"type", "CharacterMotor"}};
    // The tasks become the children of one root, so the task at index i of the argument is
    // reported as `root.children[i]`. Reordering the tasks of a case changes the expected texts.
    return {{"kind", "BehaviourTree"},
            {"blackboard", std::move(blackboard)},
            {"root", {{"type", "Sequence"}, {"children", std::move(tasks)}}}};
}
// The usual way for a case to name the shared target: the first such task in an actor's graphs
// sets the variable that later ones are compared with.
json Warning(const std::string& target = "Target") {
    return Task("JustShowWarning", {{"TargetMotor", Link(target)}});
}

// Keeps the static registries in step with one test: task types, graphs and the three data tables
// are filled before it and emptied after it. Tests add records through Actor or straight into the
// tables, then call Lines once and compare what the check reports.
class AIGraphCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This must come before the StandIn calls, because they skip names that are already
        // registered. In the other order the small classes above would hold the names first.
        AITasks::Register();
        StandIn<CheckCDSettings>("CheckCD");
        StandIn<ChangePatrolGroupSettings>("ChangePatrolGroup");
        StandIn<ActorPatrolSettings>("ActorPatrol");
        StandIn<SetAngleYOffsetSettings>("SetAngleYOffset");
        // The tables need a value before a test writes to them, since Actor and the tests index
        // through `*`. They start empty, so lines can come only from records the test adds.
        GameDataManager::ActorInfos.emplace();
        GameDataManager::BossGroupInfos.emplace();
        GameDataManager::EnemySpawnInfos.emplace();
    }
    void TearDown() override {
        // Only the names this fixture registered are taken out. Task types that AITasks::Register
        // put in stay for the next test.
        for (const auto& name : standIns_) engine::TaskRegistry::Unregister(name);
        engine::GraphLibrary::Clear();
        GameDataManager::Clear();
    }

    template <typename T>
    void StandIn(const std::string& name) {
        // Returning before the push_back matters: a name registered by someone else is not noted,
        // so TearDown leaves it alone.
        if (engine::TaskRegistry::IsRegistered(name)) return;
        engine::TaskRegistry::Register<T>(name);
        standIns_.push_back(name);
    }

    /// An actor record running the registered graphs (each given as name and definition; a null one is
    /// not registered); state machines go to its FSMNames.
    static ActorInfo& Actor(int id, const std::vector<std::pair<std::string, json>>& trees) {
        auto info = std::make_shared<ActorInfo>();
        info->AIConfig.emplace();
        for (const auto& [name, graph] : trees) {
            // A null graph is skipped here, but its name is still listed below. That gives the
            // check a name with nothing registered under it, as with "AI/Missing".
            if (!graph.is_null()) engine::GraphLibrary::Register(name, graph);
            // The object test has to come first, since `value` throws on JSON that is not an
            // object. A null graph therefore counts as a tree and goes to BTNames.
            const bool machine = graph.is_object() && graph.value("kind", "") == "StateMachine";
            (machine ? info->AIConfig->FSMNames : info->AIConfig->BTNames).push_back(name);
        }
        (*GameDataManager::ActorInfos)[id] = info;
        // The reference points into the record the table now shares, so changes made through it,
        // such as setting Prefab, are seen by the check. A second call with the same id replaces
        // the record.
        return *info;
    }

    /// The check's lines; the count it returns is theirs.
    static std::vector<std::string> Lines() {
        std::ostringstream report;
        const int count = AIGraphCheck::Check(report);
        std::vector<std::string> lines;
        std::istringstream in(report.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Ties the returned count to the text: a problem that spans two lines, or one that is
        // counted but not written, fails here. An empty report gives no lines and needs a count of
        // 0.
        EXPECT_EQ(count, static_cast<int>(lines.size())) << report.str();
        return lines;
    }

    std::vector<std::string> standIns_;
};

// Used as the failure message, since a wrong number of lines alone would not tell which problem is
// extra or absent.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

TEST_F(AIGraphCheckTest, GraphsThatDoNotLoadOrValidateAreNamedWithTheActorAndTheGraph) {
    // The null graph becomes BTNames[0] and the bad setting BTNames[1], and both are reported. The
    // third graph loads, and its undeclared "Elsewhere" adds no line.
    ActorInfo& soldier = Actor(201, {{"AI/Missing", nullptr},
                                     {"Test/BadSetting", Tree({Task("WaitCD", {{"finishStatus", 7}})})},
                                     // Would break the target rule: not looked at while a graph is missing.
                                     {"Test/OtherTarget", Tree({Warning("Elsewhere")})}});
    // A second configuration on the same actor. Its problems are reported under its own field
    // name, after those of AIConfig.
    soldier.ChangeGroupFriendAIConfig.emplace();
    soldier.ChangeGroupFriendAIConfig->FSMNames = {"Test/UnknownTask"};
    // The inner braces around "name" and "actions" make one JSON object, and the braces around
    // that make a list holding this single state.
    engine::GraphLibrary::Register("Test/UnknownTask",
                                   {{"kind", "StateMachine"},
                                    {"start", "Idle"},
                                    {"states", {{{"name", "Idle"}, {"actions", {Task("Foo")}}}}}});

    AssignEnemyAnchor boss;
    // The placement goes in behind a default one without a configuration, which gives no line
    // itself but moves this one to index 1, hence `[1].AIConfig` in the expected text.
    boss.ActorId = 401;
    boss.AIConfig.emplace();
    boss.AIConfig->FSMNames = {"AI/MissingPhase"};
    (*GameDataManager::BossGroupInfos)[3] = {std::make_shared<AssignEnemyAnchor>(),
                                             std::make_shared<AssignEnemyAnchor>(boss)};
    auto wave = std::make_shared<EnemySpawnInfo>();
    // The boss group already holds its own copy, so changing the id here leaves 401 there and uses
    // 202 for the wave.
    boss.ActorId = 202;
    // The null wave stored before this one is skipped yet still counts as a position, which is why
    // the key reads `7[1]`. The empty reserve placement does the same for `FixedReserveEnemys[1]`.
    wave->FixedReserveEnemys = {AssignEnemyAnchor(), boss};
    (*GameDataManager::EnemySpawnInfos)[7] = {nullptr, wave};

    const std::vector<std::string> lines = Lines();
    // Each pair is the start of a line and a text found somewhere in it, so the rest of a load
    // error can change freely. The order is part of the test: actors, then boss groups, then
    // waves.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Datas/Actors, 201, AIConfig.BTNames[0]: ", "Graph \"AI/Missing\": no graph file AI/Missing"},
        {"Datas/Actors, 201, AIConfig.BTNames[1]: ", "Graph \"Test/BadSetting\""},
        {"Datas/Actors, 201, ChangeGroupFriendAIConfig.FSMNames[0]: ", "Graph \"Test/UnknownTask\""},
        {"Datas/BossGroup, 3, [1].AIConfig.FSMNames[0]: actor 401: ",
         "Graph \"AI/MissingPhase\": no graph file"},
        {"Datas/SpawnInfos, 7[1], FixedReserveEnemys[1].AIConfig.FSMNames[0]: actor 202: ",
         "Graph \"AI/MissingPhase\": no graph file"},
    };
    // An assertion that stops the test, because the loop below indexes `expected` by the number of
    // lines found.
    ASSERT_EQ(lines.size(), expected.size()) << Joined(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with(expected[i].first)) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].second), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[1].find("finishStatus"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("unknown task type \"Foo\""), std::string::npos) << lines[2];
}

struct RuleCase {
    // The name is also the suffix of the generated test's name, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<json> graphs;           ///< the actor's trees, registered as Test/G0, Test/G1...
    std::vector<std::string> problems;  ///< text each line holds after "Datas/Actors, 201, AIConfig: "
};

class AIGraphCheckRuleTest : public AIGraphCheckTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AIGraphCheckRuleTest, EachBrokenRuleIsOneLineAtTheTask) {
    const RuleCase& rule = GetParam();
    std::vector<std::pair<std::string, json>> trees;
    for (size_t i = 0; i < rule.graphs.size(); ++i)
        trees.push_back({"Test/G" + std::to_string(i), rule.graphs[i]});
    Actor(201, trees);
    // An actor without graphs adds no line itself, but it exists, so a SummonActor with ActorId
    // 202 is accepted while ActorId 9 is reported.
    Actor(202, {});
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), rule.problems.size()) << Joined(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The whole line is compared here, so the wording of every rule is fixed by the cases
        // below.
        EXPECT_EQ(lines[i], "Datas/Actors, 201, AIConfig: " + rule.problems[i]);
    }
}

const json kFloat = {{"type", "float"}};
const json kInt = {{"type", "int"}};
const json kList = {{"type", "NodeList"}};

// The rules look at all graphs of an actor together. In the first case "cd" is declared in Test/G0
// and linked in Test/G1, "Target" likewise, and nothing is reported. In the second, "pause" is an
// int in Test/G1 while WaitCD in Test/G0 wants a float, so the line names both graphs. A link to
// an undeclared variable gives just the declaration line, not a second one about its missing
// partner. An unlinked EnterTime is a problem on EnterCD but not on CheckCD.
INSTANTIATE_TEST_SUITE_P(
    Rules, AIGraphCheckRuleTest,
    ::testing::Values(
        RuleCase{"SoundAcrossTwoGraphs",
                 {Tree({Warning(), Task("EnterCD", {{"EnterTime", Link("cd")}})}, {{"cd", kFloat}}),
                  {{"kind", "BehaviourTree"},
                   {"root",
                    {{"type", "Sequence"},
                     {"children",
                      {Task("CheckCD", {{"EnterTime", Link("cd")}}), Task("CheckCD"), Warning(),
                       Task("SummonActor", {{"ActorId", 202}}),
                       Task("ActorPatrol", {{"TargetMotor", Link("Target")}}),
                       Task("ChangePatrolGroup", {{"GroupIndex", Link("group")}}),
                       Task("ActorPatrol", {{"TargetMotor", Link("Target")},
                                            {"GroupIndex", Link("group")},
                                            {"IsGroupPoints", true}}),
                       Task("SpawnCheckLight", {{"LightGOs", Link("lights")}}),
                       Task("DespawnCheckLight", {{"LightGOs", Link("lights")}})}}}},
                   {"blackboard", {{"group", kInt}, {"lights", kList}}}}},
                 {}},
        RuleCase{"LinksNeedADeclarationOfTheirType",
                 {Tree({Task("EnterCD", {{"EnterTime", Link("stamp")}}),
                        Task("CheckCD", {{"EnterTime", Link("stamp")}}),
                        Task("WaitCD", {{"waitTime", Link("pause")}})}),
                  Tree({Warning()}, {{"pause", kInt}})},
                 {"graph \"Test/G0\" root.children[0] \"EnterCD\": EnterTime links \"stamp\", which no graph "
                  "of the "
                  "actor declares",
                  "graph \"Test/G0\" root.children[1] \"CheckCD\": EnterTime links \"stamp\", which no graph "
                  "of the "
                  "actor declares",
                  "graph \"Test/G0\" root.children[2] \"WaitCD\": waitTime links \"pause\" as float, "
                  "declared as int "
                  "by graph \"Test/G1\""}},
        RuleCase{"OneSharedTarget",
                 // SetAngleYOffset declares a target it never reads: it may leave it out.
                 {Tree({Warning(), Task("JustShowWarning"), Task("SetAngleYOffset")}),
                  Tree({Warning("Foe"), Task("JustShowWarning", {{"TargetMotor", Link("")}})},
                       {{"Foe", {{"type", "CharacterMotor"}}}})},
                 {"graph \"Test/G0\" root.children[1] \"JustShowWarning\": TargetMotor is not linked to the "
                  "actor's "
                  "shared target",
                  "graph \"Test/G1\" root.children[0] \"JustShowWarning\": TargetMotor links \"Foe\", not "
                  "\"Target\" "
                  "as graph \"Test/G0\" root.children[0] \"JustShowWarning\" does",
                  "graph \"Test/G1\" root.children[1] \"JustShowWarning\": TargetMotor is not linked to the "
                  "actor's "
                  "shared target"}},
        RuleCase{"CooldownStampsMeetTheirCheck",
                 {Tree({Task("EnterCD", {{"EnterTime", Link("a")}}),
                        Task("CheckCD", {{"EnterTime", Link("b")}}), Task("EnterCD")},
                       {{"a", kFloat}, {"b", kFloat}})},
                 {"graph \"Test/G0\" root.children[0] \"EnterCD\": EnterTime writes \"a\", which no CheckCD "
                  "of the "
                  "actor reads",
                  "graph \"Test/G0\" root.children[2] \"EnterCD\": EnterTime is not linked"}},
        RuleCase{
            "LightsAndPatrolGroupsPair",
            {Tree({Task("SpawnCheckLight", {{"LightGOs", Link("on")}}),
                   Task("DespawnCheckLight", {{"LightGOs", Link("off")}}),
                   Task("ChangePatrolGroup", {{"GroupIndex", Link("g")}}),
                   Task("ActorPatrol", {{"TargetMotor", Link("Target")}, {"IsGroupPoints", true}}),
                   // Without group points a patrol reads no group.
                   Task("ActorPatrol", {{"TargetMotor", Link("Target")}, {"GroupIndex", Link("h")}})},
                  {{"on", kList}, {"off", kList}, {"g", kInt}, {"h", kInt}})},
            {"graph \"Test/G0\" root.children[0] \"SpawnCheckLight\": LightGOs writes \"on\", which no "
             "DespawnCheckLight of the actor reads",
             "graph \"Test/G0\" root.children[1] \"DespawnCheckLight\": LightGOs reads \"off\", which no "
             "SpawnCheckLight of the actor writes",
             "graph \"Test/G0\" root.children[2] \"ChangePatrolGroup\": GroupIndex writes \"g\", which no "
             "ActorPatrol of the actor reads",
             "graph \"Test/G0\" root.children[3] \"ActorPatrol\": GroupIndex is not linked"}},
        RuleCase{
            "SummonedActorsExist",
            {{{"kind", "StateMachine"},
              {"start", "Call"},
              {"states",
               {{{"name", "Call"},
                 {"actions",
                  {Task("SummonActor", {{"ActorId", 202}}), Task("SummonActor", {{"ActorId", 9}})}}}}}}},
            {"graph \"Test/G0\" states[0].actions.children[1] \"SummonActor\": ActorId: actor 9 does not "
             "exist"}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(AIGraphCheckTest, AirTasksNeedAHelicopterControllerOnTheActorsTemplate) {
    engine::TemplateLibrary::RegisterTemplate(
        "Avatars/Test_Flyer", [](engine::Node& root) { root.AddComponent<HelicopterController>(); });
    // The same kind of template without the component, so the two actors differ in nothing the
    // rule looks at except the controller.
    engine::TemplateLibrary::RegisterTemplate("Avatars/Test_Walker", [](engine::Node&) {});
    const json air = Tree({Task("TakeFlight"), Task("AirAim", {{"TargetMotor", Link("Target")}}),
                           Task("AirFire", {{"TargetMotor", Link("Target")}})});
    // Prefab holds the name without its folder: "Test_Flyer" is looked up as the template
    // "Avatars/Test_Flyer". This actor runs the same graph as 242 and is expected to give no line.
    Actor(241, {{"Test/Air", air}}).Prefab = "Test_Flyer";
    Actor(242, {{"Test/Air", air}}).Prefab = "Test_Walker";
    // A placement of the walker running the air graph is named with its actor.
    AssignEnemyAnchor boss;
    // A placement has no template of its own here; the one of actor 242 is used, so its air task
    // is reported too.
    boss.ActorId = 242;
    boss.AIConfig.emplace();
    boss.AIConfig->BTNames = {"Test/AirOnce"};
    // No actor lists this graph, so it is registered directly instead of through Actor.
    engine::GraphLibrary::Register("Test/AirOnce", Tree({Task("TakeFlight")}));
    (*GameDataManager::BossGroupInfos)[5] = {std::make_shared<AssignEnemyAnchor>(boss)};

    const std::vector<std::string> lines = Lines();
    const std::string walker = "the actor's template \"Avatars/Test_Walker\" has no HelicopterController";
    const std::vector<std::string> expected = {
        "Datas/Actors, 242, AIConfig: graph \"Test/Air\" root.children[0] \"TakeFlight\": " + walker,
        "Datas/Actors, 242, AIConfig: graph \"Test/Air\" root.children[1] \"AirAim\": " + walker,
        "Datas/Actors, 242, AIConfig: graph \"Test/Air\" root.children[2] \"AirFire\": " + walker,
        "Datas/BossGroup, 5, [0].AIConfig: actor 242: graph \"Test/AirOnce\" root.children[0] "
        "\"TakeFlight\": " +
            walker,
    };
    // A non-fatal comparison, so the templates are cleared below even when it fails; TearDown does
    // not clear them.
    EXPECT_EQ(lines, expected) << Joined(lines);
    engine::TemplateLibrary::Clear();
}

}  // namespace
}  // namespace game::test
