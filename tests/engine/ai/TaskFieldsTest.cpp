/*
 * Checks how a task's settings are read from JSON when they have a lower and an upper end. The
 * first test drives TaskFields directly and compares both the value read and the exact problem
 * text. The second puts the same mistake in a graph and follows it through validation, loading and
 * one tick, to show that the task still runs and keeps its default.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskFields.h"
#include "engine/ai/TaskRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

using nlohmann::json;

// The values run from 0 to 4 without a gap, so the first and last names can serve as the ends of
// the range.
enum class Tip { DependOnWeapon = 0, Sniper = 1, RPG = 2, Grenade = 3, Strafe = 4 };

// Sniper (1) is the default because no accepted value in the table is 1: a result of Sniper there
// means that the setting was refused.
struct Read {
    Tip tip = Tip::Sniper;
    float share = 0.5f;
    std::vector<std::string> problems;
};

Read ReadSettings(const json& settings) {
    Read read;
    // The reader is given pointers to the settings and the problem list, and "t: " is put in front
    // of each problem it writes.
    TaskFields fields(&settings, &read.problems, "t: ");
    fields.Setting("TipType", read.tip, Tip::DependOnWeapon, Tip::Strafe);
    fields.Setting("share", read.share, 0, 1);  // the ends take the setting's type
    return read;
}

TEST(TaskFieldsTest, ARangedSettingTakesItsEndsAndKeepsItsDefaultOutsideThem) {
    struct Case {
        json value;
        Tip tip;
        const char* problem;  // empty: none
    };
    // Two kinds of refusal are told apart. 9 and -1 are whole numbers outside the ends, so the
    // text adds the range. 2 to the power 40, 2.5 and "RPG" get the short text without a range.
    const Case cases[] = {
        {0, Tip::DependOnWeapon, ""},
        {4, Tip::Strafe, ""},
        {2, Tip::RPG, ""},
        {9, Tip::Sniper, "t: setting \"TipType\": bad value 9 (out of range 0 to 4)"},
        {-1, Tip::Sniper, "t: setting \"TipType\": bad value -1 (out of range 0 to 4)"},
        {1LL << 40, Tip::Sniper, "t: setting \"TipType\": bad value 1099511627776"},
        {2.5, Tip::Sniper, "t: setting \"TipType\": bad value 2.5"},
        {"RPG", Tip::Sniper, "t: setting \"TipType\": bad value \"RPG\""},
    };
    for (const Case& c : cases) {
        const Read read = ReadSettings({{"TipType", c.value}});
        EXPECT_EQ(read.tip, c.tip) << c.value;
        const std::vector<std::string> expected =
            *c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{};
        EXPECT_EQ(read.problems, expected) << c.value;
    }

    // A JSON integer is accepted for a float setting, and both ends belong to the range.
    EXPECT_FLOAT_EQ(ReadSettings({{"share", 1}}).share, 1.0f);
    EXPECT_FLOAT_EQ(ReadSettings({{"share", 0.0}}).share, 0.0f);
    const Read over = ReadSettings({{"share", 1.25}});
    EXPECT_FLOAT_EQ(over.share, 0.5f);
    // The ends were passed as the integers 0 and 1 but are printed as 0.0 and 1.0, since they are
    // turned into floats first.
    EXPECT_EQ(over.problems,
              std::vector<std::string>{"t: setting \"share\": bad value 1.25 (out of range 0.0 to 1.0)"});
    // A setting that is not there is no problem: the default stays and nothing is reported.
    const Read absent = ReadSettings(json::object());
    EXPECT_EQ(absent.tip, Tip::Sniper);
    EXPECT_TRUE(absent.problems.empty());
}

// The graph creates the task itself, so the test has no pointer to it and reads the result from
// here. It starts at a value other than the task's default, so a task that never started would
// fail the check.
Tip started = Tip::DependOnWeapon;

class ShowTip : public ActionTask {
public:
    void Fields(TaskFields& fields) override {
        fields.Setting("TipType", tip_, Tip::DependOnWeapon, Tip::Strafe);
    }
    void OnStart() override {
        started = tip_;
        // Ending in OnStart lets a single tick finish the task.
        EndAction(true);
    }

private:
    Tip tip_ = Tip::Grenade;
};

TEST(TaskFieldsTest, AnOutOfRangeSettingIsALoadProblemAndTheTaskRunsWithItsDefault) {
    // The graph refers to the task by this name, so it has to be registered before the graph is
    // validated or loaded.
    TaskRegistry::Register<ShowTip>("ShowTip");
    GraphLibrary::Clear();
    const json graph = {{"kind", "BehaviourTree"},
                        {"repeat", false},
                        {"root", {{"type", "ShowTip"}, {"settings", {{"TipType", 9}}}}}};
    const std::string problem =
        "Graph \"Tips\" root \"ShowTip\": setting \"TipType\": bad value 9 (out of range 0 to 4)";
    EXPECT_EQ(GraphLibrary::Validate(graph, "Tips"), std::vector<std::string>{problem});

    FrameLoop loop;
    // In place before Register and SetGraph, so the problem is caught whichever of the steps logs
    // it.
    LogCapture log;
    GraphLibrary::Register("Tips", graph);
    auto* owner = Node::Create("rocketeer")->AddComponent<GraphOwner>();
    ASSERT_TRUE(owner->SetGraph("Tips"));
    ASSERT_TRUE(owner->StartBehaviour());
    owner->Tick();
    EXPECT_TRUE(log.Contains(problem));
    EXPECT_EQ(started, Tip::Grenade);
    // The library and the task registry outlive the test, so both are put back for the tests that
    // follow.
    GraphLibrary::Clear();
    TaskRegistry::Unregister("ShowTip");
}

}  // namespace
}  // namespace engine
