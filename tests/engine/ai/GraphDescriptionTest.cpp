/*
 * Checks the description that GraphLibrary::Describe makes of a graph: its variables, its tasks
 * with their paths, and the parameters and links of each task. Nothing is run here; the two test
 * tasks exist to declare fields. Each test builds a JSON graph, describes it, flattens the result
 * into text lines and compares those with the expected ones. Broken and over-deep graphs are
 * included, to show what is left out.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskRegistry.h"

namespace engine {
namespace {

using nlohmann::json;

class Chase : public ActionTask {
public:
    // Only fields declared with Param count as parameters in a description. "speed" is a plain
    // setting and appears in none of the expected lines. The others are listed in the order of
    // these calls, "keepDistance" before "GroupIndex".
    void Fields(TaskFields& fields) override {
        fields.Setting("speed", speed_);
        fields.Param("keepDistance", keepDistance_);
        fields.Param("GroupIndex", group_);
    }

private:
    float speed_ = 1;
    BBParameter<float> keepDistance_;
    BBParameter<int> group_;
};

class Alerted : public ConditionTask {
public:
    // The parameter's bool type is what a link to it is listed with, as in "value->Alert/bool".
    void Fields(TaskFields& fields) override { fields.Param("value", value_); }
    bool OnCheck() override { return value_.Value(); }

private:
    BBParameter<bool> value_;
};

// Flattens a description into comparable lines.
std::vector<std::string> Lines(const GraphDescription& description) {
    std::vector<std::string> lines;
    auto name = [](std::type_index type) { return BlackboardTypes::NameOf(type); };
    for (const auto& variable : description.variables)
        lines.push_back("var " + variable.name + " " + name(variable.type));
    // The line starts with path, type and kind, followed by each parameter as name/type and then
    // each link as setting->variable/type. A task without links ends after its parameters.
    for (const auto& task : description.tasks) {
        std::string line = task.path + " " + task.type + (task.condition ? " condition" : " action") + ":";
        for (const auto& parameter : task.parameters)
            line += " " + parameter.name + "/" + name(parameter.type);
        for (const auto& link : task.links)
            line += " " + link.setting + "->" + link.variable + "/" + name(link.type);
        lines.push_back(line);
    }
    return lines;
}

class GraphDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskRegistry::Register<Chase>("Chase");
        TaskRegistry::Register<Alerted>("Alerted");
    }
    // The registry is global, so the two names are taken out again before other tests run.
    void TearDown() override {
        TaskRegistry::Unregister("Chase");
        TaskRegistry::Unregister("Alerted");
    }
};

TEST_F(GraphDescriptionTest, ATreeListsItsTasksParametersLinksAndVariablesEvenWhenPartsAreBroken) {
    // "odd" has an unknown type and "Bogus" is not registered; both should be skipped without
    // losing the parts around them. "Alert" is linked but not declared.
    const json graph = {
        {"kind", "BehaviourTree"},
        {"blackboard",
         {{"Range", {{"type", "float"}, {"value", 3}}},
          {"odd", {{"type", "nonsense"}}},
          {"Group", {{"type", "int"}}}}},
        {"root",
         {{"type", "Selector"},
          {"children",
           {{{"type", "Sequence"},
             {"children",
              {{{"type", "Alerted"}, {"invert", true}, {"settings", {{"value", {{"link", "Alert"}}}}}},
               {{"type", "Chase"},
                {"settings",
                 {{"keepDistance", {{"link", "Range"}}}, {"GroupIndex", {{"link", "Group"}}}}}}}}},
            {{"type", "Bogus"}},
            {{"type", "Chase"}, {"settings", {{"keepDistance", {{"link", ""}}}, {"GroupIndex", 2}}}}}}}}};
    const GraphDescription description = GraphLibrary::Describe(graph);
    EXPECT_FALSE(description.stateMachine);
    // Group comes before Range because nlohmann json keeps object keys sorted. The skipped child
    // still counts in the paths: the last Chase is children[2], not children[1]. Its GroupIndex is
    // the fixed number 2, so that parameter is listed without a link.
    const std::vector<std::string> expected = {
        "var Group int",
        "var Range float",
        "root.children[0].children[0] Alerted condition: value/bool value->Alert/bool",
        "root.children[0].children[1] Chase action: keepDistance/float GroupIndex/int "
        "keepDistance->Range/float GroupIndex->Group/int",
        "root.children[2] Chase action: keepDistance/float GroupIndex/int",
    };
    EXPECT_EQ(Lines(description), expected);
    EXPECT_FALSE(GraphLibrary::Validate(graph, "Broken").empty()) << "the description does not hide problems";
}

TEST_F(GraphDescriptionTest, AStateMachineListsItsActionsAndTransitionConditionsAndTooDeepListsNothing) {
    const json alerted = {{"type", "Alerted"}};
    const json calm = {{"type", "Alerted"}, {"settings", {{"value", {{"link", "Calm"}}}}}};
    // json::array states that these are lists. In a bare braced list, nlohmann json makes an
    // object when every element is a pair that starts with a string.
    const json idle = {{"name", "Idle"},
                       {"actions", json::array({{{"type", "Chase"}}})},
                       {"transitions", json::array({{{"to", "Run"}, {"condition", alerted}}})}};
    const json machine = {{"kind", "StateMachine"},
                          {"start", "Idle"},
                          {"states", json::array({idle, {{"name", "Run"}}})},
                          {"anyState", json::array({{{"to", "Idle"}, {"condition", calm}}})}};
    const GraphDescription description = GraphLibrary::Describe(machine);
    EXPECT_TRUE(description.stateMachine);
    // A state's actions are listed under "actions.children", although the definition holds a plain
    // array there. The Run state has no actions or transitions and adds no line. The condition
    // without settings shows its parameter but no link.
    const std::vector<std::string> expected = {
        "states[0].actions.children[0] Chase action: keepDistance/float GroupIndex/int",
        "states[0].transitions[0].condition Alerted condition: value/bool",
        "anyState[0].condition Alerted condition: value/bool value->Calm/bool",
    };
    EXPECT_EQ(Lines(description), expected);

    json deep = {{"type", "Chase"}};
    // Past the 256 levels a definition may nest.
    for (int i = 0; i < 300; ++i) deep = {{"type", "Inverter"}, {"child", deep}};
    // With 300 inverters the graph is refused as a whole: no task is listed, not even those from
    // the levels within the limit.
    const GraphDescription none = GraphLibrary::Describe({{"kind", "BehaviourTree"}, {"root", deep}});
    EXPECT_TRUE(none.tasks.empty());
    // A definition that is an array instead of an object gives an empty description as well.
    EXPECT_TRUE(GraphLibrary::Describe(json::array()).tasks.empty());
}

}  // namespace
}  // namespace engine
