/*
 * Drives behaviour trees and state machines written as JSON through GraphOwner, and checks which
 * task callbacks run, in what order and in which tick. The test tasks append a line to the shared
 * trace from their callbacks, and a test compares the lines gathered since its last look. A
 * typical test registers a graph by name, adds a runner to a node, sets and starts the graph, and
 * then ticks the runner directly or steps the frame loop. Later tests cover validation messages,
 * refused numbers, tasks that call back into their runner, and nesting limits.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskRegistry.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"

namespace engine {
namespace {

using nlohmann::json;

// Shared by the tasks and the tests, because the graph builds its own task objects and a test
// holds no pointer to them. It outlives a single test, so SetUp empties it.
std::vector<std::string> trace;
std::unique_ptr<Node> detachedActor;  // deleted by a "Delete" call

// Runs for "frames" ticks after its start tick (0: ends in its start step), then ends with "succeed".
class Probe : public ActionTask {
public:
    // The keys here are the ones a graph's "settings" object may use. The first three are fixed
    // values; "count" is a parameter, so a graph can link it to a blackboard variable instead.
    void Fields(TaskFields& fields) override {
        fields.Setting("name", name_);
        fields.Setting("frames", frames_);
        fields.Setting("succeed", succeed_);
        fields.Param("count", count_);
    }
    std::string OnAwake() override {
        trace.push_back(name_ + ":awake");
        return {};
    }
    // ticks_ goes back to zero here because one task object is started again on each repeat or
    // restart. The count goes through the parameter: when linked, it adds up starts in the
    // blackboard variable, otherwise in the parameter's own value.
    void OnStart() override {
        trace.push_back(name_ + ":start");
        ticks_ = 0;
        count_.SetValue(count_.Value() + 1);
        if (frames_ == 0) EndAction(succeed_);
    }
    // The start tick also updates, so a probe gets frames_ + 1 updates. With frames_ = 1 the first
    // update makes ticks_ 1, and 1 > 1 is false; the update in the next tick makes it 2 and ends
    // the task.
    void OnUpdate() override {
        trace.push_back(name_ + ":update");
        if (++ticks_ > frames_) EndAction(succeed_);
    }
    // Tells an end by EndAction (":stop") from one forced by an abort, a stop or the runner's
    // destruction (":interrupted").
    void OnStop(bool interrupted) override {
        trace.push_back(name_ + (interrupted ? ":interrupted" : ":stop"));
    }
    void OnPause() override { trace.push_back(name_ + ":pause"); }
    void OnEvent(const GraphEvent& event) override { trace.push_back(name_ + ":event " + event.name); }

private:
    std::string name_ = "probe";
    int frames_ = 0;
    bool succeed_ = true;
    int ticks_ = 0;
    BBParameter<int> count_;
};

// True when the linked flag is set.
class Flag : public ConditionTask {
public:
    void Fields(TaskFields& fields) override { fields.Param("value", value_); }
    bool OnCheck() override { return value_.Value(); }

private:
    BBParameter<bool> value_;
};

// Stands in for a component that a task requires; aimed counts the successful AimAt runs whose
// agent is this Motor.
struct Motor : public ComponentOf<Motor> {
    int aimed = 0;
};

// Needs a Motor on its node; reads a target reference from the blackboard.
class AimAt : public ActionTaskOf<Motor> {
public:
    void Fields(TaskFields& fields) override { fields.Param("TargetMotor", target_); }
    // An unset parameter and a linked one that holds no Motor both end as a failure. The counter
    // is raised on the agent, the Motor of the runner's own node, and not on the target, so a test
    // can tell the two apart.
    void OnStart() override {
        if (target_.IsUnset() || target_.IsEmpty()) return EndAction(false);
        ++Agent()->aimed;
        EndAction(true);
    }

private:
    BBParameter<Motor*> target_;
};

// Calls back into its runner from its start step the first time it runs ("call": "Stop", "Restart",
// "SetGraph" to "Other", "Destroy" its node now, "Delete" the detached actor, "Tick"); later runs end
// at once.
class Reenter : public ActionTask {
public:
    void Fields(TaskFields& fields) override { fields.Setting("call", call_); }
    // runs_ is raised before the call is made, so a start that follows from "Restart" finds it at
    // 1 and ends at once instead of restarting for ever. Apart from "Tick", the calls return
    // without EndAction, which leaves the runner to end the task.
    void OnStart() override {
        trace.push_back("r:start");
        if (runs_++ > 0) return EndAction(true);
        if (call_ == "Stop") Owner()->StopBehaviour();
        if (call_ == "Restart") Owner()->RestartBehaviour();
        if (call_ == "SetGraph") Owner()->SetGraph("Other");
        // Destroy alone leaves the removal to the loop's destruction step. Running that step here
        // makes the node go while the runner is still in the middle of its tick.
        if (call_ == "Destroy") {
            Object::Destroy(AgentNode());
            FrameLoop::Current()->RunDestruction();
        }
        if (call_ == "Delete") detachedActor.reset();
        // A nested tick on a runner that is already ticking. The task then ends normally, so the
        // outer tick can go on to the next child.
        if (call_ == "Tick") {
            Owner()->Tick();
            EndAction(true);
        }
    }
    void OnStop(bool interrupted) override { trace.push_back(interrupted ? "r:interrupted" : "r:stop"); }

private:
    std::string call_;
    int runs_ = 0;
};

// A fresh assets root in a temporary folder for the life of the object.
class TemporaryAssets {
public:
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files. Removing the folder first drops anything left by an earlier process that had
    // the same id.
    TemporaryAssets()
        : root_(std::filesystem::temp_directory_path() / ("redoubt-graphs-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        Resources::SetRoot(root_);
    }
    ~TemporaryAssets() { std::filesystem::remove_all(root_); }
    // A path such as "Graphs/Patrol.json" needs its Graphs folder before the file can be opened.
    // The stream is a temporary, so the text is flushed and the file closed by the end of the
    // statement, before a test loads it.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }

private:
    std::filesystem::path root_;
};

// The defaults give a probe that succeeds in its start step. Any frames above zero keep it running
// into later ticks.
json ProbeNode(const std::string& name, int frames = 0, bool succeed = true) {
    return {{"type", "Probe"}, {"settings", {{"name", name}, {"frames", frames}, {"succeed", succeed}}}};
}
// The flag's value is linked rather than fixed, so a test flips the condition by writing the named
// blackboard variable between ticks.
json FlagNode(const std::string& variable, bool invert = false) {
    return {{"type", "Flag"}, {"invert", invert}, {"settings", {{"value", {{"link", variable}}}}}};
}
// With repeat on, a root that has ended starts again on the next tick, not within the same one.
// Tests that check how a tree ends pass false.
json Tree(json root, bool repeat = true) {
    return {{"kind", "BehaviourTree"}, {"repeat", repeat}, {"root", std::move(root)}};
}

// Gives each test a frame loop, one node and a clean graph library. The loop is a member, so it
// exists before SetUp creates the node.
class BehaviourTreeTest : public ::testing::Test {
protected:
    // The trace, the graph library and the task registry are global and would carry over from the
    // test before. The tasks must be registered before a graph that names them is loaded.
    void SetUp() override {
        trace.clear();
        GraphLibrary::Clear();
        TaskRegistry::Register<Probe>("Probe");
        TaskRegistry::Register<Flag>("Flag");
        TaskRegistry::Register<AimAt>("AimAt");
        TaskRegistry::Register<Reenter>("Reenter");
        node = Node::Create("actor");
    }

    // Each call adds another GraphOwner to the node, so calling it twice in a test gives two
    // runners side by side. Loading already calls OnAwake on the tasks, but no task starts until
    // the first tick.
    GraphOwner* Run(const json& graph, const std::string& name = "Test") {
        GraphLibrary::Register(name, graph);
        auto* owner = node->AddComponent<GraphOwner>();
        EXPECT_TRUE(owner->SetGraph(name));
        EXPECT_TRUE(owner->StartBehaviour());
        return owner;
    }

    // Returns the lines since the last call and empties the trace, so each check sees only the
    // steps just before it. Awake lines are dropped because they come from loading, not from
    // ticking; a test that wants them reads trace directly.
    std::vector<std::string> Trace() {
        std::vector<std::string> seen;
        for (const std::string& line : trace) {
            if (line.find(":awake") == std::string::npos) seen.push_back(line);
        }
        trace.clear();
        return seen;
    }

    FrameLoop loop;
    Node* node = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(BehaviourTreeTest, SequenceStopsAtItsFirstFailureAndAnInterruptedTaskGetsItsEnd) {
    GraphOwner* owner = Run(
        Tree({{"type", "Sequence"}, {"children", {ProbeNode("a"), ProbeNode("b", 1, false), ProbeNode("c")}}},
             false));
    // Read directly, since Trace() would drop these lines. Every task is awakened on load, even c,
    // which never starts here.
    EXPECT_EQ(trace, (Lines{"a:awake", "b:awake", "c:awake"}));
    trace.clear();
    owner->Tick();  // a ends in its start step (no tick); b starts and ticks at once
    EXPECT_EQ(Trace(), (Lines{"a:start", "a:stop", "b:start", "b:update"}));
    owner->Tick();
    EXPECT_EQ(Trace(), (Lines{"b:update", "b:stop"}));
    EXPECT_FALSE(owner->IsRunning());  // the tree does not repeat

    // A second runner on the same node. The first has ended, so all lines from here on belong to
    // "long".
    GraphOwner* other = Run(Tree(ProbeNode("long", 100)), "Long");
    other->Tick();
    other->Tick();
    EXPECT_EQ(Trace(), (Lines{"long:start", "long:update", "long:update"}));
    other->StopBehaviour();
    EXPECT_EQ(Trace(), (Lines{"long:interrupted"}));
    // Stopping a runner that is already stopped calls no task, so the end is reported once.
    other->StopBehaviour();
    EXPECT_TRUE(Trace().empty());
}

// One row of the parameterised test. expected holds the lines of all the ticks together, in order.
struct CompositeCase {
    const char* name;
    json root;
    int ticks;
    Lines expected;
};

class CompositeTest : public BehaviourTreeTest, public ::testing::WithParamInterface<CompositeCase> {};

// The tree does not repeat, so ticks after its end add no lines. A case can ask for one tick more
// than it needs to prove that the root has really finished.
TEST_P(CompositeTest, RunsItsChildrenInOrder) {
    GraphOwner* owner = Run(Tree(GetParam().root, false));
    trace.clear();
    for (int i = 0; i < GetParam().ticks; ++i) owner->Tick();
    EXPECT_EQ(Trace(), GetParam().expected);
}

// The third argument carries extra keys for the node, such as a parallel's "policy"; type and
// children are then written over it.
json Composite(const std::string& type, std::vector<json> children, json node = json::object()) {
    node["type"] = type;
    node["children"] = std::move(children);
    return node;
}
// Same shape as Composite, but with a single object under "child" instead of a list, as "Inverter"
// and "Repeater" expect.
json Decorator(const std::string& type, json child, json node = json::object()) {
    node["type"] = type;
    node["child"] = std::move(child);
    return node;
}

// In the failing parallel, a and b both start and update in tick 1. In tick 2 a updates again and
// b makes its second update, 2 > 1, and fails, which interrupts a though it has updates left. The
// repeater with count 2 runs a once in tick 1 and once in tick 2, and tick 3 adds nothing. In both
// sequence cases b starts only if the decorator before it succeeds, so its lines show the
// decorator's result. The lambda makes the case name part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Composites, CompositeTest,
    ::testing::Values(
        CompositeCase{"SelectorStopsAtFirstSuccess",
                      Composite("Selector", {ProbeNode("a", 0, false), ProbeNode("b"), ProbeNode("c")}), 1,
                      Lines{"a:start", "a:stop", "b:start", "b:stop"}},
        CompositeCase{"ParallelEndsAtFirstFailureAndInterruptsTheRest",
                      Composite("Parallel", {ProbeNode("a", 5), ProbeNode("b", 1, false)}), 2,
                      Lines{"a:start", "a:update", "b:start", "b:update", "a:update", "b:update", "b:stop",
                            "a:interrupted"}},
        CompositeCase{
            "ParallelFirstSuccess",
            Composite("Parallel", {ProbeNode("a", 5), ProbeNode("b", 0)}, {{"policy", "FirstSuccess"}}), 1,
            Lines{"a:start", "a:update", "b:start", "b:stop", "a:interrupted"}},
        CompositeCase{
            "InverterTurnsFailureIntoSuccess",
            Composite("Sequence", {Decorator("Inverter", ProbeNode("a", 0, false)), ProbeNode("b")}), 1,
            Lines{"a:start", "a:stop", "b:start", "b:stop"}},
        CompositeCase{"RepeaterRunsItsChildOncePerTickUpToItsCount",
                      Decorator("Repeater", ProbeNode("a"), {{"count", 2}}), 3,
                      Lines{"a:start", "a:stop", "a:start", "a:stop"}},
        CompositeCase{
            "RepeaterUntilFailure",
            Composite("Sequence", {Decorator("Repeater", ProbeNode("a", 0, false), {{"until", "Failure"}}),
                                   ProbeNode("b")}),
            1, Lines{"a:start", "a:stop", "b:start", "b:stop"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTreeTest, ConditionalAbortInterruptsARunningLowerPriorityBranch) {
    // Listed first, the attack has priority over the patrol. "Both" covers two cases: its
    // condition turning true while the patrol runs, and turning false while the attack itself
    // runs.
    json attack = {
        {"type", "Sequence"}, {"abort", "Both"}, {"children", {FlagNode("alert"), ProbeNode("attack", 100)}}};
    GraphOwner* owner = Run(Tree({{"type", "Selector"}, {"children", {attack, ProbeNode("patrol", 100)}}}));
    // No Blackboard was added to the node; the runner provides one.
    Blackboard* board = owner->GetBlackboard();
    ASSERT_NE(board, nullptr);
    trace.clear();
    owner->Tick();
    // The patrol would go on for 101 updates, so only an abort can end it within this test.
    owner->Tick();
    EXPECT_EQ(Trace(), (Lines{"patrol:start", "patrol:update", "patrol:update"}));

    board->SetValue("alert", true);  // lower priority: the patrol gives way
    // The whole switch fits in one tick: the old task is interrupted first, then the new one
    // starts and updates.
    owner->Tick();
    EXPECT_EQ(Trace(), (Lines{"patrol:interrupted", "attack:start", "attack:update"}));

    board->SetValue("alert", false);  // self: the attack's own condition fails
    owner->Tick();
    EXPECT_EQ(Trace(), (Lines{"attack:interrupted", "patrol:start", "patrol:update"}));
}

TEST_F(BehaviourTreeTest, GraphsOfOneOwnerShareTheBlackboardAndEventsReachTheirTasks) {
    // The probe's count is linked to "runs", so each start of a adds one to a blackboard variable
    // the test can read.
    json counting = {{"type", "Probe"}, {"settings", {{"name", "a"}, {"count", {{"link", "runs"}}}}}};
    GraphOwner* first = Run(Tree(counting), "First");
    GraphOwner* second =
        Run(Tree({{"type", "Selector"},
                  {"children",
                   {{{"type", "Sequence"},
                     {"abort", "LowerPriority"},
                     {"children",
                      {{{"type", "CheckEvent"}, {"settings", {{"event", "OnHit"}}}}, ProbeNode("flinch")}}},
                    ProbeNode("idle", 100)}}}),
            "Second");
    EXPECT_EQ(first->GetBlackboard(), second->GetBlackboard());
    first->Tick();
    first->Tick();
    // The root ends within each tick and repeats on the next, so two ticks give two starts.
    EXPECT_EQ(first->GetBlackboard()->GetValue<int>("runs"), 2);

    // No event has been sent yet, so CheckEvent fails, the selector falls through to idle, and
    // idle is left running.
    second->Tick();
    trace.clear();
    // A running task gets the event inside SendEvent itself, without waiting for a tick. The
    // condition has to wait until the tree is walked again.
    second->SendEvent("OnHit");
    EXPECT_EQ(Trace(), (Lines{"idle:event OnHit"}));
    second->Tick();  // the event is seen on the next tick
    EXPECT_EQ(Trace(), (Lines{"idle:interrupted", "flinch:start", "flinch:stop"}));
    // The event counts for one tick only. Flinch ended the selector, so the tree starts over,
    // CheckEvent now fails and idle starts afresh.
    second->Tick();
    EXPECT_EQ(Trace(), (Lines{"idle:start", "idle:update"}));

    // Sent to no particular runner. Probe a of the first runner ended in its start step and is not
    // running, so only idle reports it.
    GraphOwner::SendGlobalEvent("EventForceTarget");
    EXPECT_EQ(Trace(), (Lines{"idle:event EventForceTarget"}));
    second->StopBehaviour();
    EXPECT_EQ(Trace(), (Lines{"idle:interrupted"}));
    // With both runners holding no running task, a global event produces no lines.
    GraphOwner::SendGlobalEvent("EventForceTarget");
    EXPECT_TRUE(Trace().empty());
}

TEST_F(BehaviourTreeTest, ParametersAreUnsetLinkedOrEmptyAndTheAgentIsTheNodesComponent) {
    // self is the Motor on the runner's node, the agent of AimAt, while target only has to be
    // something the parameter can point to. aimed is therefore read on self throughout.
    Motor* self = node->AddComponent<Motor>();
    Node* enemy = Node::Create("enemy");
    Motor* target = enemy->AddComponent<Motor>();
    auto aim = [](json target) { return json{{"type", "AimAt"}, {"settings", {{"TargetMotor", target}}}}; };
    GraphOwner* unset = Run(Tree(aim({{"link", ""}}), false), "Unset");
    unset->Tick();
    EXPECT_EQ(self->aimed, 0);

    GraphOwner* linked = Run(Tree(aim({{"link", "Target"}}), false), "Linked");
    linked->Tick();  // linked but empty
    EXPECT_EQ(self->aimed, 0);
    linked->GetBlackboard()->SetValue<Motor*>("Target", target);
    // The tree does not repeat and has already failed, so it needs a restart to run again. The
    // blackboard value written before it is still there afterwards.
    linked->RestartBehaviour();
    linked->Tick();
    EXPECT_EQ(self->aimed, 1);

    // Captures the log from here on, so the error below must come from the bare node's runner.
    LogCapture log;
    Node* bare = Node::Create("bare");  // no Motor: the task cannot bind and fails
    GraphLibrary::Register("Bare", Tree(aim({{"link", "Target"}}), false));
    auto* owner = bare->AddComponent<GraphOwner>();
    owner->SetGraph("Bare");
    owner->StartBehaviour();
    owner->Tick();
    // The message carries the full C++ type name, anonymous namespace included, so moving or
    // renaming Motor changes this text.
    EXPECT_TRUE(
        log.Contains("Graph \"Bare\" root \"AimAt\": no engine::(anonymous namespace)::Motor on node bare",
                     LogLevel::Error));
    EXPECT_FALSE(owner->IsRunning());
}

TEST_F(BehaviourTreeTest, ARunnerWhoseBlackboardIsDestroyedBindsToANewOne) {
    Node* shared = Node::Create("shared");
    auto* board = shared->AddComponent<Blackboard>();
    GraphLibrary::Register("Count", Tree({{"type", "Probe"}, {"settings", {{"count", {{"link", "runs"}}}}}}));
    auto* owner = node->AddComponent<GraphOwner>();
    // The runner uses a blackboard on another node, so that node can be destroyed while the runner
    // lives on.
    owner->SetBlackboard(board);
    ASSERT_TRUE(owner->SetGraph("Count"));
    ASSERT_TRUE(owner->StartBehaviour());
    owner->Tick();
    EXPECT_EQ(board->GetValue<int>("runs"), 1);
    // Destroy only marks the node; the step after it carries out the removal, and the runner then
    // has to cope with its blackboard gone.
    Object::Destroy(shared);
    loop.Step();
    owner->Tick();
    ASSERT_NE(owner->GetBlackboard(), nullptr);
    EXPECT_EQ(owner->GetBlackboard()->GetNode(), node);
    // The new blackboard sits on the runner's own node and takes nothing over from the old one.
    // The count starts from zero there, so one tick gives 1, not 2.
    EXPECT_EQ(owner->GetBlackboard()->GetValue<int>("runs"), 1);
}

TEST_F(BehaviourTreeTest, StateMachineFollowsItsTransitions) {
    // Idle leaves on a condition, Chase has a transition without one, and Dead has neither actions
    // nor transitions. The transitions under "anyState" do not belong to a single state, so Dead
    // is not listed as a target in Idle or Chase.
    json graph = {
        {"kind", "StateMachine"},
        {"start", "Idle"},
        {"states",
         {{{"name", "Idle"},
           {"actions", {ProbeNode("idle", 100)}},
           {"transitions", {{{"to", "Chase"}, {"condition", FlagNode("seen")}}}}},
          {{"name", "Chase"}, {"actions", {ProbeNode("chase", 1)}}, {"transitions", {{{"to", "Idle"}}}}},
          {{"name", "Dead"}}}},
        {"anyState",
         {{{"to", "Dead"}, {"condition", {{"type", "CheckEvent"}, {"settings", {{"event", "OnDead"}}}}}}}}};
    GraphOwner* owner = Run(graph);
    trace.clear();
    owner->Tick();
    EXPECT_EQ(owner->CurrentStateName(), "Idle");
    owner->GetBlackboard()->SetValue("seen", true);
    // The transition is checked before idle gets its update: the second tick adds
    // "idle:interrupted" but no second "idle:update". Chase is the current state at once, yet its
    // action does not start until the next tick.
    owner->Tick();
    EXPECT_EQ(owner->CurrentStateName(), "Chase");
    EXPECT_EQ(Trace(), (Lines{"idle:start", "idle:update", "idle:interrupted"}));
    // Cleared before Chase hands back to Idle, since Idle would otherwise leave for Chase again.
    // Chase's probe has frames 1: the next tick starts it and makes update 1, and the tick after
    // makes update 2 and ends it.
    owner->GetBlackboard()->SetValue("seen", false);
    owner->Tick();
    owner->Tick();  // chase ends: its unconditional transition back to Idle
    EXPECT_EQ(owner->CurrentStateName(), "Idle");
    owner->SendEvent("OnDead");
    owner->Tick();
    EXPECT_EQ(owner->CurrentStateName(), "Dead");
}

TEST_F(BehaviourTreeTest, RunnerPausesStopsAndRestartsWithAnotherGraph) {
    json wait =
        Tree({{"type", "Sequence"},
              {"children", {{{"type", "Wait"}, {"settings", {{"seconds", 0.5}}}}, ProbeNode("after")}}});
    GraphLibrary::Register("Wait", wait);
    auto* owner = node->AddComponent<GraphOwner>();
    ASSERT_TRUE(owner->SetGraph("Wait"));
    // Setting a graph does not start it. Here the test leaves StartBehaviour out, so the start
    // comes from the loop.
    EXPECT_FALSE(owner->IsRunning());
    loop.Step();  // the graph starts with the runner's Start and ticks in Update
    EXPECT_TRUE(owner->IsRunning());
    for (int i = 0; i < 10; ++i) loop.Step();
    owner->PauseBehaviour();
    for (int i = 0; i < 60; ++i) loop.Step();  // paused time does not count toward the wait
    EXPECT_TRUE(Trace().empty());
    // StartBehaviour on a paused runner resumes where it was. 1 + 10 steps before the pause and 18
    // after it make 29, still short of the half second; three more make 32, which is past it. The
    // 60 paused steps would have ended the wait many times over had they counted.
    owner->StartBehaviour();
    for (int i = 0; i < 18; ++i) loop.Step();
    EXPECT_TRUE(Trace().empty());
    for (int i = 0; i < 3; ++i) loop.Step();
    EXPECT_EQ(Trace(), (Lines{"after:start", "after:stop"}));

    GraphLibrary::Register("Guard", Tree(ProbeNode("guard", 1000)));
    ASSERT_TRUE(owner->SetGraph("Guard"));  // running: restarts with the new graph
    loop.Step();
    EXPECT_EQ(owner->GraphName(), "Guard");
    EXPECT_EQ(Trace(), (Lines{"guard:start", "guard:update"}));
    // A pause tells the running task but does not end it, so there is no ":interrupted" line yet.
    owner->PauseBehaviour();
    EXPECT_EQ(Trace(), (Lines{"guard:pause"}));
    // A paused task still gets its end when its node is destroyed, once the step carries the
    // removal out.
    Object::Destroy(node);
    loop.Step();
    EXPECT_EQ(Trace(), (Lines{"guard:interrupted"}));
}

TEST_F(BehaviourTreeTest, UnknownTaskTypeFailsToLoadAndValidationListsEveryProblem) {
    // Each part breaks one rule: a variable of unknown type, a bad abort value, an unknown task, a
    // bad and an unknown setting, a link that is not a name, and an inverted action. The flag is
    // well formed by itself but is linked to "alert", which is declared as a float.
    json graph = {
        {"kind", "BehaviourTree"},
        {"blackboard", {{"alert", {{"type", "float"}, {"value", 1}}}, {"odd", {{"type", "nonsense"}}}}},
        {"root",
         {{"type", "Sequence"},
          {"abort", "Sometimes"},
          {"children",
           {{{"type", "Bogus"}},
            {{"type", "Probe"}, {"settings", {{"frames", "two"}, {"colour", "red"}}}},
            FlagNode("alert"),
            {{"type", "Probe"}, {"settings", {{"count", {{"link", 3}}}}}},
            {{"type", "Probe"}, {"invert", true}}}}}}};
    LogCapture log;
    GraphLibrary::Register("Broken", graph);
    EXPECT_EQ(GraphLibrary::Load("Broken"), GraphLibrary::Load("Broken"));  // registered graphs load as given

    // The order of the list is part of the check. Problems come in graph order, with the wrong
    // type of the link in children[2] last, after those of children[3] and children[4]. Within one
    // task a bad value comes before an unknown setting.
    std::vector<std::string> problems = GraphLibrary::Validate(graph, "Broken");
    const Lines expected = {
        "Graph \"Broken\" blackboard.odd: unknown variable type \"nonsense\"",
        "Graph \"Broken\" root.abort: bad value \"Sometimes\"",
        "Graph \"Broken\" root.children[0]: unknown task type \"Bogus\"",
        "Graph \"Broken\" root.children[1] \"Probe\": setting \"frames\": bad value \"two\"",
        "Graph \"Broken\" root.children[1] \"Probe\": setting \"colour\": unknown",
        "Graph \"Broken\" root.children[3] \"Probe\": setting \"count\": bad variable link 3",
        "Graph \"Broken\" root.children[4].invert: only conditions can be inverted",
        "Graph \"Broken\" root.children[2] \"Flag\": setting \"value\": bad variable link: \"alert\" holds "
        "float, "
        "not bool",
    };
    EXPECT_EQ(problems, expected);

    // Sets the assets root to an empty folder, so the loads by name below find only the files
    // written here.
    TemporaryAssets files;
    files.Write("Graphs/Patrol.json", graph.dump());
    EXPECT_EQ(GraphLibrary::Load("Patrol"), nullptr);
    EXPECT_TRUE(
        log.Contains("Graph \"Patrol\" root.children[0]: unknown task type \"Bogus\"", LogLevel::Error));
    // Every enemy that asks again gets null without a second report.
    const size_t reported = log.Count(LogLevel::Error);
    EXPECT_EQ(GraphLibrary::Load("Patrol"), nullptr);
    // The second load of "Patrol" adds no error, the first of "Gone" adds one and the second adds
    // none, which makes the total reported + 1. A failed load is thus remembered whether the file
    // was bad or absent.
    EXPECT_EQ(GraphLibrary::Load("Gone"), nullptr);
    EXPECT_EQ(GraphLibrary::Load("Gone"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), reported + 1);
    auto* owner = node->AddComponent<GraphOwner>();
    // A graph that cannot be loaded is refused by SetGraph, and the runner, left without one,
    // refuses to start.
    EXPECT_FALSE(owner->SetGraph("Patrol"));
    EXPECT_FALSE(owner->StartBehaviour());
    EXPECT_EQ(GraphLibrary::Validate("Missing"), (Lines{"Graph \"Missing\": no graph file Graphs/Missing"}));

    files.Write("Graphs/Fine.json", Tree(ProbeNode("fine")).dump());
    EXPECT_TRUE(GraphLibrary::Validate("Fine").empty());
    // Must come before AddFromJson, which looks the component up by the name "GraphOwner".
    GraphLibrary::RegisterComponentTypes();
    auto* loaded = static_cast<GraphOwner*>(ComponentRegistry::AddFromJson(
        *Node::Create("loaded"), {{"type", "GraphOwner"}, {"graph", "Fine"}}, "t"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GraphName(), "Fine");
    // The copy takes over the graph of the runner it was made from and starts it in the next step,
    // without SetGraph or StartBehaviour being called on it.
    auto* copy = Object::Instantiate(*loaded);
    loop.Step();
    EXPECT_TRUE(copy->IsRunning());
}

TEST_F(BehaviourTreeTest, NonFiniteNumbersNeverReachTheBlackboardAndAWaitOnOneEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto* board = node->AddComponent<Blackboard>();
    ASSERT_TRUE(board->SetValue("range", 4.0f));
    LogCapture log;
    EXPECT_FALSE(board->SetValue("range", nan));
    EXPECT_FALSE(board->SetValue("range", -inf));
    // "fresh" and "aim" do not exist yet. A refused write must not create them, which the FindAny
    // checks below confirm.
    EXPECT_FALSE(board->SetValue("fresh", inf));
    // One bad component is enough to refuse the whole vector.
    EXPECT_FALSE(board->SetValue("aim", glm::vec3(0.0f, nan, 0.0f)));
    BBParameter<float> linked;
    linked.Link("range");
    // A linked parameter needs Bind before use. After that its writes go to the blackboard
    // variable and meet the same check there, while an unlinked parameter such as own checks its
    // own value.
    ASSERT_TRUE(linked.Bind(*board));
    EXPECT_FALSE(linked.SetValue(nan));
    BBParameter<float> own{2.0f};
    EXPECT_FALSE(own.SetValue(inf));
    EXPECT_EQ(board->GetValue<float>("range"), 4.0f);
    EXPECT_EQ(board->FindAny("fresh"), nullptr);
    EXPECT_EQ(board->FindAny("aim"), nullptr);
    EXPECT_EQ(own.Value(), 2.0f);
    EXPECT_TRUE(linked.SetValue(5.0f));
    EXPECT_EQ(board->GetValue<float>("range"), 5.0f);
    // One line per blackboard variable (or parameter), however often it is refused.
    const Lines expected = ENGINE_ASSERTS_ENABLED ? Lines{"Blackboard.range", "Blackboard.fresh",
                                                          "Blackboard.aim", "BBParameter.value"}
                                                  : Lines{};
    Lines warned;
    // Keeps the part before the refusal text, which names the variable or parameter, and skips
    // other log lines. "range" was refused three times, twice directly and once through the link,
    // and still appears once.
    for (const auto& line : log.Lines()) {
        const size_t at = line.text.find(": refused a non-finite value (kept the previous one)");
        if (at != std::string::npos) warned.push_back(line.text.substr(0, at));
    }
    EXPECT_EQ(warned, expected);

    // A number written past the checks (straight into the variable) cannot hold a wait for ever: a
    // duration that is not finite ends it in its start tick.
    json wait = {{"type", "Wait"}, {"settings", {{"seconds", {{"link", "delay"}}}}}};
    GraphOwner* owner = Run(Tree({{"type", "Sequence"}, {"children", {wait, ProbeNode("after")}}}));
    // Drops the refusals above, so the warning count below covers the wait alone.
    log.Clear();
    for (float bad : {nan, inf}) {
        SCOPED_TRACE(bad);
        // Ensure gives the variable itself, creating it if needed, and writing its value field
        // skips the check that SetValue makes.
        board->Ensure<float>("delay")->value = bad;
        trace.clear();
        // The wait ends in its start tick, so each tick runs the whole sequence and the three
        // ticks give three pairs of lines. Over both bad values that is six waits, yet one
        // warning; the restart in between does not bring it back.
        for (int i = 0; i < 3; ++i) owner->Tick();
        EXPECT_EQ(Trace(), (Lines{"after:start", "after:stop", "after:start", "after:stop", "after:start",
                                  "after:stop"}));
        owner->RestartBehaviour();
    }
    // Told once per task, at the first bad duration.
    EXPECT_EQ(log.Count(LogLevel::Warning), ENGINE_ASSERTS_ENABLED ? 1u : 0u);
    EXPECT_EQ(log.Contains("[Wait] seconds is not a finite number: the wait ends at once", LogLevel::Warning),
              ENGINE_ASSERTS_ENABLED != 0);
    // A finite duration holds the same task again: one tick leaves it waiting and "after" does not
    // start.
    board->Ensure<float>("delay")->value = 0.5f;
    owner->Tick();
    EXPECT_TRUE(Trace().empty());
}

TEST_F(BehaviourTreeTest, TasksMayStopRestartReplaceOrDestroyTheirRunnerFromInside) {
    GraphLibrary::Register("Other", Tree(ProbeNode("other", 100)));
    // The tick in which the call is made: a finished before it, the calling task is interrupted,
    // and b never starts.
    const Lines cut = {"a:start", "a:stop", "r:start", "r:interrupted"};
    struct Case {
        const char* call;
        Lines first;   // the tick the call is made in: nothing after it runs
        Lines second;  // the next tick
    };
    // After "Restart" the second pass shows "r:stop", because the restart keeps the task object
    // and its runs_ is already 1. The "Tick" row shows one ordinary pass: the nested call walks
    // nothing and logs an error instead.
    const Case cases[] = {
        {"Stop", cut, {}},
        {"Restart", cut, {"a:start", "a:stop", "r:start", "r:stop", "b:start", "b:update"}},
        {"SetGraph", cut, {"other:start", "other:update"}},
        {"Destroy", cut, {}},
        {"Tick", {"a:start", "a:stop", "r:start", "r:stop", "b:start", "b:update"}, {"b:update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A new node for each case, since Run adds a runner to the current one and the "Destroy"
        // case removes its node altogether.
        node = Node::Create("actor");
        // All cases register under the same name "Reentry", so each registration replaces the
        // graph of the case before.
        json reenter = {{"type", "Reenter"}, {"settings", {{"call", c.call}}}};
        // A handle rather than a pointer: it turns null when the runner is destroyed, which the
        // checks below rely on.
        Handle<GraphOwner> owner =
            Run(Tree({{"type", "Sequence"}, {"children", {ProbeNode("a"), reenter, ProbeNode("b", 100)}}}),
                "Reentry");
        trace.clear();
        LogCapture log;
        owner->Tick();
        EXPECT_EQ(Trace(), c.first);
        if (owner) owner->Tick();
        EXPECT_EQ(Trace(), c.second);
        const std::string call = c.call;
        EXPECT_EQ(owner.Get() == nullptr, call == "Destroy");
        if (owner) {
            EXPECT_EQ(owner->IsRunning(), call != "Stop");
        }
        if (call == "SetGraph") {
            EXPECT_EQ(owner->GraphName(), "Other");
        }
        EXPECT_EQ(log.Count(LogLevel::Error), call == "Tick" ? 1u : 0u);
    }

    // Inside a parallel on its first tick: the stop reaches the task that made it, and no sibling starts.
    node = Node::Create("actor");
    // The stopping task comes first, so b would be started right after it if the parallel went on
    // with its children. The expected lines are the same as for the sequence.
    json parallel =
        Composite("Parallel", {{{"type", "Reenter"}, {"settings", {{"call", "Stop"}}}}, ProbeNode("b", 100)});
    GraphOwner* runner = Run(Tree(Composite("Sequence", {ProbeNode("a"), parallel})), "Parallel");
    trace.clear();
    runner->Tick();
    EXPECT_EQ(Trace(), cut);
    EXPECT_FALSE(runner->IsRunning());

    // A runner deleted outright (its node in no scene, so no destruction step): the walk ends without
    // calling any task.
    detachedActor = Object::CloneDetached(*Node::Create("prototype"));
    GraphLibrary::Register(
        "Delete", Tree(Composite("Sequence", {ProbeNode("a"),
                                              {{"type", "Reenter"}, {"settings", {{"call", "Delete"}}}},
                                              ProbeNode("b", 100)})));
    // The runner belongs to detachedActor and is deleted with it during the tick, so doomed must
    // not be used after that tick.
    auto* doomed = detachedActor->AddComponent<GraphOwner>();
    ASSERT_TRUE(doomed->SetGraph("Delete"));
    ASSERT_TRUE(doomed->StartBehaviour());
    trace.clear();
    doomed->Tick();
    EXPECT_EQ(detachedActor, nullptr);
    // Unlike "Destroy", deletion gives the calling task no ":interrupted" line.
    EXPECT_EQ(Trace(), (Lines{"a:start", "a:stop", "r:start"}));

    // A state machine stopped from a state's action stays stopped: it takes no transition on the way out.
    json machine = {{"kind", "StateMachine"},
                    {"start", "Idle"},
                    {"states",
                     {{{"name", "Idle"},
                       {"actions", {{{"type", "Reenter"}, {"settings", {{"call", "Stop"}}}}}},
                       {"transitions", {{{"to", "Next"}}}}},
                      {{"name", "Next"}}}}};
    GraphOwner* owner = Run(machine, "Machine");
    owner->Tick();
    // The transition to Next has no condition and would be taken once Idle's action ended. A
    // stopped machine has no current state, so the name is empty rather than "Next" or "Idle".
    EXPECT_FALSE(owner->IsRunning());
    EXPECT_EQ(owner->CurrentStateName(), "");
}

// A chain of inverters around one failing probe, built without recursion.
json InverterChain(int length) {
    json chain = ProbeNode("leaf", 0, false);
    // Each level is moved into the next. Copying would walk the whole chain again for every level,
    // and a nlohmann json copy recurses once per nested object, which 100000 levels would turn
    // into very deep recursion.
    for (int i = 0; i < length; ++i) {
        json inverter = json::object();
        inverter["type"] = "Inverter";
        inverter["child"] = std::move(chain);
        chain = std::move(inverter);
    }
    // The tree leaves out "kind" and still loads as a behaviour tree.
    json tree = json::object();
    tree["root"] = std::move(chain);
    return tree;
}

TEST_F(BehaviourTreeTest, GraphsNestedPastTheLimitAreRefusedAndDeepOnesWithinItRun) {
    LogCapture log;
    // The depth is checked on registration, so the error is in the log before anything loads the
    // graph.
    GraphLibrary::Register("Deep", InverterChain(100000));
    const std::string tooDeep = "Graph \"Deep\": nested deeper than 256 levels";
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(tooDeep, LogLevel::Error));
    auto* owner = node->AddComponent<GraphOwner>();
    EXPECT_FALSE(owner->SetGraph("Deep"));
    // The same single problem is found whether validation gets the graph's name or the definition
    // itself.
    EXPECT_EQ(GraphLibrary::Validate("Deep"), Lines{tooDeep});
    EXPECT_EQ(GraphLibrary::Validate(InverterChain(100000), "Deep"), Lines{tooDeep});

    // The tree's root object, then one level per inverter, the probe and its settings: 253 levels.
    GraphLibrary::Register("Chain", InverterChain(250));
    EXPECT_TRUE(GraphLibrary::Validate("Chain").empty());
    ASSERT_TRUE(owner->SetGraph("Chain"));
    ASSERT_TRUE(owner->StartBehaviour());
    trace.clear();
    owner->Tick();
    // The leaf has already ended within the tick, all 250 inverters included, so stopping adds no
    // "leaf:interrupted" line.
    owner->StopBehaviour();
    EXPECT_EQ(Trace(), (Lines{"leaf:start", "leaf:stop"}));
}

TEST_F(BehaviourTreeTest, AGraphFileThatDoesNotParseIsReportedOnceAsSuch) {
    TemporaryAssets files;
    // The text breaks off after a key, so it is the JSON parser that fails, before any check of
    // the graph's contents.
    files.Write("Graphs/Cut.json", R"({"kind": "BehaviourTree", "root": {"type": )");
    LogCapture log;
    EXPECT_EQ(GraphLibrary::Load("Cut"), nullptr);
    // Also guards the accesses to the first line below, which need at least one entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // Only the beginning is compared, because the text goes on with the byte position at which
    // parsing failed.
    EXPECT_TRUE(
        log.Lines()[0].text.starts_with("Graph \"Cut\": cannot parse Graphs/Cut: malformed JSON at byte"))
        << log.Lines()[0].text;
    const Lines problems = GraphLibrary::Validate("Cut");
    ASSERT_EQ(problems.size(), 1u);
    // Validation returns the same text that loading logged, so both ways of finding the problem
    // read alike.
    EXPECT_EQ(problems[0], log.Lines()[0].text);
}

}  // namespace
}  // namespace engine
