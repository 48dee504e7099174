#pragma once

#include <any>
#include <string>
#include <string_view>

#include "engine/ai/TaskFields.h"

namespace engine {

class Blackboard;
class Component;
class GraphOwner;
class Node;
class Object;

/// Where a node or task stands.
enum class TaskStatus { Inactive, Running, Success, Failure };

/// An event sent to a graph: a name, an optional value and who sent it.
struct GraphEvent {
    std::string name;
    std::any value;
    Object* sender = nullptr;
};

/// What every task of a graph has: its owner, the owner's blackboard, the node it acts for, its declared
/// fields, a one-time awake step and events. One task object exists per node of each running graph, so a
/// task's own fields last from one run of its node to the next for the life of the graph.
class Task {
public:
    virtual ~Task() = default;

    /// Declares the task's settings and blackboard parameters (see TaskFields).
    virtual void Fields(TaskFields& fields) { (void)fields; }
    /// Runs once, when the task is bound to its owner and blackboard; a non-empty text is an error
    /// (logged with the graph and task).
    virtual std::string OnAwake() { return {}; }
    /// An event sent to the graph while the task runs (GraphOwner::SendEvent, or a global event).
    virtual void OnEvent(const GraphEvent& event) { (void)event; }
    /// A short description for tools and logs (empty by default).
    virtual std::string Label() const { return {}; }

    /// The type name the task was created by.
    const std::string& TypeName() const { return typeName_; }
    /// The runner of the graph (null while only validated).
    GraphOwner* Owner() const { return owner_; }
    /// The node the graph runs on.
    Node* AgentNode() const { return node_; }
    /// The blackboard the graph shares.
    Blackboard* GetBlackboard() const { return blackboard_; }
    /// Logs a warning line with a tag: "[tag] text".
    static void Warn(std::string_view text, std::string_view tag);
    /// A readable type name from a mangled one.
    static std::string ReadableName(const char* mangled);

protected:
    /// Finds the agent component; false when the node lacks it (the task then fails when run).
    virtual bool BindAgent(Node& node) {
        (void)node;
        return true;
    }
    /// The agent type's name, for messages.
    virtual std::string AgentTypeName() const { return {}; }

private:
    friend class GraphBuilder;
    friend class GraphInstance;
    std::string typeName_;
    GraphOwner* owner_ = nullptr;
    Node* node_ = nullptr;
    Blackboard* blackboard_ = nullptr;

protected:
    bool bound_ = false;
};

/// A task that runs over time. When its node starts it, the start time is taken, it is marked running and
/// OnStart runs; if it is still running, OnUpdate runs at once in the same tick, then on every later tick
/// until it ends itself (EndAction) or the graph interrupts it. OnStop runs once when a run ends, told
/// whether it was interrupted.
class ActionTask : public Task {
public:
    /// Start step.
    virtual void OnStart() {}
    /// Tick step.
    virtual void OnUpdate() {}
    /// Stop step: the run ended itself (false) or was interrupted (true). Calls OnStop() by default.
    virtual void OnStop(bool interrupted) {
        (void)interrupted;
        OnStop();
    }
    /// Stop step for tasks that do not care why the run ended.
    virtual void OnStop() {}
    /// The graph was paused while this task ran.
    virtual void OnPause() {}

    /// Ends the run with success or failure (OnStop runs now); ignored when not running.
    void EndAction(bool success);
    /// True while the run goes on.
    bool IsRunning() const { return status_ == TaskStatus::Running; }
    /// The status of the current or last run.
    TaskStatus Status() const { return status_; }
    /// Game time since the run started, not counting paused spans.
    float ElapsedTime() const;

    /// Starts the task when it is not running, else ticks it; the status after (framework side).
    TaskStatus Run();
    /// Ends a running task as interrupted (framework side).
    void Interrupt();
    /// Pauses and resumes a running task (framework side).
    void Pause();
    void Resume();

private:
    TaskStatus status_ = TaskStatus::Inactive;
    double startTime_ = 0.0;
    double pausedAt_ = 0.0;
    bool paused_ = false;
};

/// A task that answers a question: OnCheck returns true or false; the node may invert it.
class ConditionTask : public Task {
public:
    /// Check step.
    virtual bool OnCheck() = 0;
    /// Checks (false when the agent is missing).
    bool Check() { return bound_ && OnCheck(); }
};

/// A task whose agent is the component A on the graph's node: `class Aim : public ActionTaskOf<Motor>`.
template <typename A, typename Base>
class TaskOf : public Base {
public:
    /// The agent component (null when the node has none).
    A* Agent() const { return agent_; }

protected:
    bool BindAgent(Node& node) override;
    std::string AgentTypeName() const override { return Task::ReadableName(typeid(A).name()); }

private:
    A* agent_ = nullptr;
};

template <typename A>
using ActionTaskOf = TaskOf<A, ActionTask>;
template <typename A>
using ConditionTaskOf = TaskOf<A, ConditionTask>;

}  // namespace engine

#include "engine/scene/Node.h"

namespace engine {

template <typename A, typename Base>
bool TaskOf<A, Base>::BindAgent(Node& node) {
    agent_ = node.GetComponent<A>();
    return agent_ != nullptr;
}

}  // namespace engine
