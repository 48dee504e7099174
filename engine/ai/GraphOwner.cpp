#include "engine/ai/GraphOwner.h"

#include <algorithm>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphNodes.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {
std::vector<GraphOwner*>& RunningOwners() {
    static std::vector<GraphOwner*> owners;
    return owners;
}
}  // namespace

// The outermost call into a graph's tasks in progress. What a task drops meanwhile (its own graph, when it
// stops, restarts or replaces it or has the runner destroyed) is kept here until the call returns, and
// the runner's destructor leaves word here that it is gone.
struct GraphOwner::Walk {
    bool ownerGone = false;
    /// Made on the first drop: the walk of every frame only pays for a null pointer.
    std::unique_ptr<std::vector<std::unique_ptr<GraphInstance>>> dropped;
};

template <typename Call>
bool GraphOwner::Walking(Call&& call) {
    if (walk_) {  // nested: the outermost walk keeps everything alive
        Walk* outer = walk_;
        call();
        return !outer->ownerGone;
    }
    Walk walk;
    walk_ = &walk;
    call();
    if (walk.ownerGone) return false;
    walk_ = nullptr;
    return true;
}

void GraphOwner::DropGraph() {
    if (walk_ && graph_) {
        if (!walk_->dropped) walk_->dropped = std::make_unique<std::vector<std::unique_ptr<GraphInstance>>>();
        walk_->dropped->push_back(std::move(graph_));
    }
    graph_.reset();
}

namespace {
[[gnu::cold]] void RefuseNestedTick(const GraphOwner& owner) {
    Log::Error("GraphOwner::Tick: a task of graph \"{}\" on node '{}' ticks its own runner; refused",
               owner.GraphName(), owner.GetNode()->Name());
}
}  // namespace

GraphOwner::GraphOwner() = default;

GraphOwner::GraphOwner(const GraphOwner& other)
    : ComponentOf(other), asset_(other.asset_), startOnStart_(other.startOnStart_) {}

GraphOwner::~GraphOwner() {
    auto& owners = RunningOwners();
    owners.erase(std::remove(owners.begin(), owners.end(), this), owners.end());
    // Deleted from inside one of its tasks without OnDestroy first (a node that was never in a scene):
    // the walk ends without calling a task or touching the runner.
    if (walk_) {
        walk_->ownerGone = true;
        if (graph_) graph_->Abandon();
        DropGraph();
    }
}

bool GraphOwner::SetGraph(std::string_view name) {
    std::shared_ptr<const GraphAsset> asset = GraphLibrary::Load(name);
    if (!asset) return false;
    SetGraph(std::move(asset));
    return true;
}

void GraphOwner::SetGraph(std::shared_ptr<const GraphAsset> graph) {
    const bool wasRunning = running_;
    if (!StopGraph()) return;
    DropGraph();
    asset_ = std::move(graph);
    if (wasRunning) StartBehaviour();
}

const std::string& GraphOwner::GraphName() const {
    static const std::string none;
    return asset_ ? asset_->name : none;
}

namespace {
Blackboard* OwnBlackboard(Node& node) {
    Blackboard* own = node.GetComponent<Blackboard>();
    return own ? own : node.AddComponent<Blackboard>();
}
}  // namespace

bool GraphOwner::Instantiate() {
    if (!blackboard_) blackboard_ = OwnBlackboard(*GetNode());
    const std::shared_ptr<const GraphAsset> asset = asset_;  // a task's awake step may choose another
    std::vector<std::string> problems;
    GraphBuilder builder(asset->name, problems);
    std::unique_ptr<GraphInstance> built;
    Blackboard* blackboard = blackboard_.Get();
    if (!Walking([&] { built = builder.Build(*asset->definition, this, blackboard); })) return false;
    graph_ = std::move(built);
    bound_ = blackboard_;
    for (const std::string& problem : problems) Log::Error(problem);
    return graph_ != nullptr;
}

inline void GraphOwner::RebindIfLost() {
    // Every tick asks: one id comparison and one table read (the same id that resolves is the same
    // live blackboard).
    if (!graph_ || (bound_.Id() == blackboard_.Id() && bound_)) return;
    Rebind();
}

void GraphOwner::Rebind() {
    if (!blackboard_) blackboard_ = OwnBlackboard(*GetNode());
    std::vector<std::string> problems;
    graph_->BindParameters(blackboard_.Get(), problems);
    bound_ = blackboard_;
    for (const std::string& problem : problems) Log::Error(problem);
}

bool GraphOwner::StartBehaviour() {
    if (!asset_ || !GetNode()) return false;
    RebindIfLost();
    if (running_) {
        if (paused_) {
            paused_ = false;
            graph_->SetPaused(false);
        }
        return true;
    }
    if (!graph_ && !Instantiate()) return false;
    running_ = true;
    paused_ = false;
    RunningOwners().push_back(this);
    return true;
}

void GraphOwner::PauseBehaviour() {
    if (!running_ || paused_) return;
    paused_ = true;
    GraphInstance* graph = graph_.get();
    Walking([graph] { graph->SetPaused(true); });
}

void GraphOwner::StopBehaviour() {
    StopGraph();
}

bool GraphOwner::StopGraph() {
    if (!running_) return true;
    RebindIfLost();
    running_ = false;
    paused_ = false;
    auto& owners = RunningOwners();
    owners.erase(std::remove(owners.begin(), owners.end(), this), owners.end());
    received_.clear();
    ticking_.clear();
    GraphInstance* graph = graph_.get();
    return Walking([graph] {
        graph->SetPaused(false);
        graph->Stop();
    });
}

bool GraphOwner::RestartBehaviour() {
    if (!StopGraph()) return false;
    return StartBehaviour();
}

const std::string& GraphOwner::CurrentStateName() const {
    static const std::string none;
    return graph_ ? graph_->CurrentState() : none;
}

void GraphOwner::Tick() {
    if (!running_ || paused_) return;
    if (walk_) return RefuseNestedTick(*this);
    RebindIfLost();
    ticking_.swap(received_);
    received_.clear();
    // The walk by hand (see Walking): this runs for every graph every frame.
    GraphInstance& graph = *graph_;
    Walk walk;
    walk_ = &walk;
    const TaskStatus status = graph.Tick();
    if (walk.ownerGone) return;
    walk_ = nullptr;
    // Stopped, restarted or replaced from inside (the graph lives on in the walk until this returns):
    // that already decided what runs next.
    if (graph.Stopped()) return;
    ticking_.clear();
    if (status != TaskStatus::Running && !graph.repeat) StopBehaviour();
}

void GraphOwner::SendEvent(std::string_view name, std::any value, Object* sender) {
    if (!running_) return;
    received_.emplace_back(name);
    GraphEvent event{std::string(name), std::move(value), sender};
    GraphInstance* graph = graph_.get();
    Walking([&] { graph->SendEvent(event); });
}

void GraphOwner::SendGlobalEvent(std::string_view name, std::any value, Object* sender) {
    const std::vector<GraphOwner*> owners = RunningOwners();  // a handler may stop or start graphs
    for (GraphOwner* owner : owners) {
        if (std::find(RunningOwners().begin(), RunningOwners().end(), owner) != RunningOwners().end())
            owner->SendEvent(name, value, sender);
    }
}

bool GraphOwner::ReceivedEvent(std::string_view name) const {
    return std::find(ticking_.begin(), ticking_.end(), name) != ticking_.end();
}

void GraphOwner::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "startOnStart", startOnStart_);
    std::string graph;
    if (FieldReader::Read(fields, "graph", graph) && !graph.empty()) SetGraph(graph);
}

void GraphOwner::Start() {
    if (startOnStart_ && asset_ && !running_) StartBehaviour();
}

void GraphOwner::Update() {
    Tick();
}

void GraphOwner::OnEnable() {
    if (pausedByDisable_) {
        pausedByDisable_ = false;
        StartBehaviour();
    }
}

void GraphOwner::OnDisable() {
    if (running_ && !paused_) {
        PauseBehaviour();
        pausedByDisable_ = true;
    }
}

void GraphOwner::OnDestroy() {
    if (StopGraph()) DropGraph();
}

}  // namespace engine
