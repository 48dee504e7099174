#pragma once

#include <any>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ai/Task.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class Blackboard;
class GraphInstance;
struct GraphAsset;

/// Runs one graph (a behaviour tree or a state machine) on its node, one tick per frame in Update. Its
/// tasks share the blackboard given (else the node's Blackboard, added when missing). Runners are added
/// at run time or from templates, started, paused, stopped and restarted with another graph.
/// Template fields: "graph" (a graph name), "startOnStart" (true: the graph starts with the runner's
/// Start).
///
/// Tasks may call back into their runner from any step (start, update, stop, pause, event, check):
/// StopBehaviour, RestartBehaviour and SetGraph take effect at once and cut the tick in progress (no
/// further node runs in it); the graph they leave, and the runner's own graph when its node is
/// destroyed from a task, stay alive until the outermost call into the tasks returns. A graph replaced
/// or restarted from inside first ticks on the next Tick. A task cannot Tick its own runner.
class GraphOwner : public ComponentOf<GraphOwner> {
public:
    GraphOwner();
    /// Copies the graph choice and settings, not the running state.
    GraphOwner(const GraphOwner& other);
    ~GraphOwner() override;

    /// Chooses the graph by name (loaded through GraphLibrary); a running graph is stopped and the new one
    /// started. False (after the library's error line) when it does not load; the old graph then stays.
    bool SetGraph(std::string_view name);
    /// Chooses an already loaded graph.
    void SetGraph(std::shared_ptr<const GraphAsset> graph);
    /// The graph's name (empty when none).
    const std::string& GraphName() const;
    /// The blackboard the tasks share (bound when the graph starts).
    Blackboard* GetBlackboard() const { return blackboard_.Get(); }
    /// Uses another blackboard (a graph already built is bound to it at the next start or tick).
    void SetBlackboard(Blackboard* blackboard) { blackboard_ = blackboard; }
    /// Whether the graph starts with the runner's Start.
    bool StartOnStart() const { return startOnStart_; }
    /// Sets whether the graph starts with the runner's Start.
    void SetStartOnStart(bool on) { startOnStart_ = on; }

    /// Starts the graph (its tasks are created and woken on the first start after SetGraph); resumes a
    /// paused one. False when there is no graph.
    bool StartBehaviour();
    /// Pauses: nothing ticks, running actions get OnPause and their elapsed time stands still.
    void PauseBehaviour();
    /// Stops: running actions end as interrupted; the next start begins from the root.
    void StopBehaviour();
    /// Stops and starts again from the root.
    bool RestartBehaviour();
    /// True while started (paused included).
    bool IsRunning() const { return running_; }
    /// True while paused.
    bool IsPaused() const { return paused_; }
    /// The current state of a state machine (empty otherwise).
    const std::string& CurrentStateName() const;
    /// Ticks the graph once now (the frame update does this).
    void Tick();

    /// Sends an event to the graph: every running action gets OnEvent, and CheckEvent conditions see it on
    /// the next tick.
    void SendEvent(std::string_view name, std::any value = {}, Object* sender = nullptr);
    /// Sends an event to every running graph.
    static void SendGlobalEvent(std::string_view name, std::any value = {}, Object* sender = nullptr);
    /// True when the event arrived before this tick (for CheckEvent).
    bool ReceivedEvent(std::string_view name) const;

    /// Reads the template fields (the graph is loaded by name).
    void Load(const nlohmann::json& fields);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Walk;
    bool Instantiate();
    /// The graph's parameters point into a blackboard that is gone or replaced: bind them to the current one.
    void RebindIfLost();
    void Rebind();
    /// Runs call, which calls into the graph's tasks; false when a task destroyed the runner meanwhile
    /// (the caller must then not touch it).
    template <typename Call>
    bool Walking(Call&& call);
    /// Lets go of the graph; during a walk it is kept until the walk returns.
    void DropGraph();
    /// StopBehaviour; false when a task's stop step destroyed the runner.
    bool StopGraph();

    std::shared_ptr<const GraphAsset> asset_;
    std::unique_ptr<GraphInstance> graph_;
    Walk* walk_ = nullptr;
    Handle<Blackboard> blackboard_;
    Handle<Blackboard> bound_;
    bool startOnStart_ = true;
    bool running_ = false;
    bool paused_ = false;
    bool pausedByDisable_ = false;
    std::vector<std::string> received_;
    std::vector<std::string> ticking_;
};

}  // namespace engine
