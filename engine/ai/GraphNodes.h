#pragma once
// The node types of graphs and one running graph; used by GraphOwner and the graph loader only.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ai/Task.h"
#include "engine/core/JsonInput.h"

namespace engine {

class Blackboard;
class GraphInstance;
class GraphOwner;
class Node;
struct GraphDescription;

/// Which running branches a composite may interrupt when its conditions change.
enum AbortType : unsigned { kAbortNone = 0, kAbortSelf = 1, kAbortLowerPriority = 2, kAbortBoth = 3 };

/// A node of a behaviour tree.
class BTNode {
public:
    virtual ~BTNode() = default;
    /// Runs the node for one tick: Running, Success or Failure; Inactive when a task stopped the graph
    /// during the tick (the walk then returns at once without touching anything more).
    virtual TaskStatus Tick() = 0;
    /// Ends whatever runs below the node as interrupted and resets it.
    virtual void Interrupt() {}
    /// Resets the node's own state without calling any task (its runner is gone).
    virtual void Abandon() {}
    /// True for condition leaves (re-checked by conditional aborts).
    virtual bool IsCondition() const { return false; }
    /// For composites with a lower-priority abort: true when their leading conditions now let them run.
    virtual bool ConditionsAllow() { return false; }

    unsigned abort = kAbortNone;
    /// The running graph the node belongs to.
    const GraphInstance* graph = nullptr;

protected:
    /// True when the graph was stopped during this tick (by a task stopping, restarting or replacing
    /// it, or destroying its owner): the walk returns without ticking anything more.
    bool Cut() const;
};

class ActionNode : public BTNode {
public:
    explicit ActionNode(ActionTask& task) : task_(task) {}
    TaskStatus Tick() override { return task_.Run(); }
    void Interrupt() override { task_.Interrupt(); }

private:
    ActionTask& task_;
};

class ConditionNode : public BTNode {
public:
    ConditionNode(ConditionTask& task, bool invert) : task_(task), invert_(invert) {}
    TaskStatus Tick() override {
        return task_.Check() != invert_ ? TaskStatus::Success : TaskStatus::Failure;
    }
    bool IsCondition() const override { return true; }

private:
    ConditionTask& task_;
    bool invert_;
};

class CompositeNode : public BTNode {
public:
    void Interrupt() override;
    void Abandon() override {
        running_ = false;
        current_ = 0;
    }
    std::vector<BTNode*> children;

protected:
    /// Ticks the children from the current one on: the first to end with `decisive` ends the composite
    /// with it; when all end otherwise, the composite ends with the other status.
    TaskStatus RunChildren(TaskStatus decisive);
    /// Result of the leading condition children: all pass (sequence) or any passes (selector).
    template <bool All>
    bool LeadingConditions();
    int current_ = 0;
    bool running_ = false;
};

/// Runs its children in order; fails at the first failure, succeeds when all succeed.
class SequenceNode : public CompositeNode {
public:
    TaskStatus Tick() override;
    bool ConditionsAllow() override;
};

/// Runs its children in order; succeeds at the first success, fails when all fail.
class SelectorNode : public CompositeNode {
public:
    TaskStatus Tick() override;
    bool ConditionsAllow() override;
};

/// Runs all children each tick; by policy ends at the first failure (or the first success).
class ParallelNode : public CompositeNode {
public:
    bool firstSuccess = false;
    TaskStatus Tick() override;
    void Interrupt() override;

private:
    std::vector<TaskStatus> results_;
};

/// Swaps success and failure of its child.
class InverterNode : public BTNode {
public:
    BTNode* child = nullptr;
    TaskStatus Tick() override;
    void Interrupt() override { child->Interrupt(); }
};

/// Runs its child again and again: a number of times (0: for ever), or until it ends with a given status.
/// One run of the child at most per tick.
class RepeaterNode : public BTNode {
public:
    BTNode* child = nullptr;
    int count = 0;
    TaskStatus until = TaskStatus::Inactive;
    TaskStatus Tick() override;
    void Interrupt() override;

private:
    int done_ = 0;
};

/// One running graph: its task objects and nodes, as a behaviour tree or a state machine.
class GraphInstance {
public:
    struct Transition {
        int to = -1;
        BTNode* condition = nullptr;  ///< null: when the state's actions are done
    };
    struct State {
        std::string name;
        BTNode* actions = nullptr;  ///< a sequence of the state's actions (may be null)
        std::vector<Transition> transitions;
    };

    /// Runs one tick: the tree's root, or the state machine's transitions and current state.
    TaskStatus Tick();
    /// Ends everything that runs as interrupted.
    void Stop();
    /// Pauses or resumes every running action.
    void SetPaused(bool paused);
    /// Gives an event to every running action.
    void SendEvent(const GraphEvent& event);
    /// Points every task's parameters at the variables of a blackboard (problems appended).
    void BindParameters(Blackboard* blackboard, std::vector<std::string>& problems);
    /// The current state's name (empty for trees or before the first tick).
    const std::string& CurrentState() const;
    /// True when Stop ran since the last tick began (the walk in progress, if any, was cut).
    bool Stopped() const { return stopped_; }
    /// Cuts the walk in progress without calling any task: its runner was deleted from inside it.
    void Abandon();

    std::string name;
    bool stateMachine = false;
    bool repeat = true;

private:
    bool stopped_ = false;  // beside the flags every tick reads: one cache line less per tick

public:
    std::vector<std::unique_ptr<Task>> tasks;
    std::vector<std::string> taskPaths;
    std::vector<std::unique_ptr<BTNode>> nodes;
    BTNode* root = nullptr;
    std::vector<State> states;
    std::vector<Transition> anyState;
    int start = 0;

private:
    void Enter(int state);
    int current_ = -1;
    bool finished_ = false;
};

/// Builds graph instances from graph files, collecting every problem on the way.
class GraphBuilder {
public:
    /// Deepest nesting of arrays and objects a graph definition may have (as for files, see JsonInput):
    /// the builder, the copies and prints of the definition and the ticks of the built tree all recurse.
    static constexpr int MaxDepth = JsonInput::MaxDepth;
    /// True when the definition nests deeper than MaxDepth (measured without recursion).
    static bool TooDeep(const nlohmann::json& definition);

    GraphBuilder(std::string graphName, std::vector<std::string>& problems);
    /// Builds the graph; with an owner, binds it to the owner's node and blackboard and wakes the tasks.
    /// Null when the structure is unusable (unknown node type, no root or states).
    std::unique_ptr<GraphInstance> Build(const nlohmann::json& graph, GraphOwner* owner,
                                         Blackboard* blackboard);
    /// Makes the next Build also record what the definition declares (GraphLibrary::Describe).
    void DescribeInto(GraphDescription* description) { description_ = description; }
    /// The first unknown task type met (empty when none).
    const std::string& UnknownType() const { return unknownType_; }

private:
    BTNode* BuildNode(const nlohmann::json& node, const std::string& path);
    BTNode* BuildTask(const nlohmann::json& node, const std::string& type, const std::string& path);
    BTNode* Children(CompositeNode& composite, const nlohmann::json& node, const std::string& path);
    BTNode* OneChild(const nlohmann::json& node, const std::string& path);
    void BuildStates(const nlohmann::json& graph);
    void ReadBlackboard(const nlohmann::json& graph);
    void CheckLinks();
    void Problem(const std::string& path, const std::string& text);
    template <typename T>
    T* Add(std::unique_ptr<T> node);

    std::string name_;
    std::vector<std::string>& problems_;
    std::string unknownType_;
    GraphInstance* graph_ = nullptr;
    std::vector<std::string> taskPaths_;
    std::vector<TaskFields::Link> links_;
    std::vector<std::string> linkPaths_;
    std::vector<std::unique_ptr<VariableBase>> declared_;
    GraphDescription* description_ = nullptr;
};

}  // namespace engine
