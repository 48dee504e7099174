/*
 * Builds runnable graphs from JSON and ticks them. GraphBuilder creates a GraphInstance that owns
 * all nodes and tasks in flat lists, while the nodes point at each other with raw pointers, so
 * they live exactly as long as the instance. A tick goes down from the root or the current state,
 * and a TaskStatus comes back up; Interrupt goes down the running path and resets it. The builder
 * reads variables and nodes first and checks the links between them, and only when an owner is
 * given does it bind the tasks to the blackboard and node and awaken them.
 */
#include "engine/ai/GraphNodes.h"

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/ai/TaskRegistry.h"

namespace engine {

// ---- Composites -----------------------------------------------------------------------------------

// A task may stop, restart or replace its graph, or destroy its owner, from inside any callback. Stop
// interrupts everything that runs at once, so a node checks after a call into a child whether the walk
// was cut, and returns without touching its (already reset) state or starting the next child. A
// composite on the walk is itself interrupted by the stop (the interrupt follows the running path from
// the root), so it reads its own running flag, which every tick touches anyway; other nodes ask the
// graph. A child whose walk was cut never reports Running (the task that cut it was interrupted, or had
// ended), and a node passes Running up without touching anything.
bool BTNode::Cut() const {
    return graph->Stopped();
}

// Only the child at current_ can be running, since those before it have ended. It is interrupted
// before current_ is reset, because current_ is what names it.
void CompositeNode::Interrupt() {
    if (running_ && current_ < static_cast<int>(children.size())) children[current_]->Interrupt();
    running_ = false;
    current_ = 0;
}

// Ticks the conditions at the front of the children and stops at the first child that is not one:
// of [A, action, B] only A is looked at. With All, the first failure settles the answer; otherwise
// one success is enough, but the remaining leading conditions are still ticked.
template <bool All>
bool CompositeNode::LeadingConditions() {
    bool any = false;
    int checked = 0;
    for (BTNode* child : children) {
        if (!child->IsCondition()) break;
        if (checked > 0 && Cut()) return false;  // after the last one, the running caller checks
        ++checked;
        const bool pass = child->Tick() == TaskStatus::Success;
        if (All && !pass) return false;
        any = any || pass;
    }
    return checked > 0 && (All || any);  // without conditions there is nothing to watch
}

bool SequenceNode::ConditionsAllow() {
    return LeadingConditions<true>();
}

bool SelectorNode::ConditionsAllow() {
    return LeadingConditions<false>();
}

// Runs children in order until one returns the decisive status; if none does, the result is the
// opposite one. A sequence passes Failure and a selector Success, so without children a sequence
// succeeds and a selector fails. When child 1 returns Running, current_ stays 1 and the next tick
// resumes there without ticking child 0 again.
TaskStatus CompositeNode::RunChildren(TaskStatus decisive) {
    const int count = static_cast<int>(children.size());
    if (!running_) current_ = 0;
    running_ = true;
    for (; current_ < count; ++current_) {
        const TaskStatus status = children[current_]->Tick();
        if (status == TaskStatus::Running) return status;
        if (!running_) return TaskStatus::Inactive;  // interrupted from inside: the walk was cut
        if (status == decisive) break;
    }
    // Has to be read before current_ is reset: an index below count means that the loop broke off
    // on the decisive status.
    const bool decided = current_ < count;
    running_ = false;
    current_ = 0;
    if (decided) return decisive;
    return decisive == TaskStatus::Success ? TaskStatus::Failure : TaskStatus::Success;
}

// With the self abort, the conditions before the running child are ticked again before it resumes.
// For [seesTarget, inRange, attack] with attack running, a failure of either condition interrupts
// attack and fails the sequence in that same tick. Earlier children that are not conditions are
// not repeated.
TaskStatus SequenceNode::Tick() {
    if (running_ && (abort & kAbortSelf)) {
        for (int i = 0; i < current_; ++i) {
            if (!children[i]->IsCondition()) continue;
            const TaskStatus status = children[i]->Tick();
            if (!running_) return TaskStatus::Inactive;
            if (status == TaskStatus::Failure) {
                Interrupt();
                // Interrupt has just cleared running_, so that flag can no longer tell whether a
                // stop step stopped the graph; the graph itself is asked.
                return Cut() ? TaskStatus::Inactive : TaskStatus::Failure;
            }
        }
    }
    return RunChildren(TaskStatus::Failure);
}

// While a child runs, the earlier ones are watched from the front, so the first that qualifies
// wins. The selector's own self abort ends it with Success when an earlier condition passes. An
// earlier child's lower priority abort takes over instead: if child 2 runs and the conditions of
// child 0 now allow it, child 2 is interrupted and child 0 is ticked in the same tick.
TaskStatus SelectorNode::Tick() {
    if (running_) {
        for (int i = 0; i < current_; ++i) {
            BTNode* earlier = children[i];
            if ((abort & kAbortSelf) && earlier->IsCondition()) {
                const TaskStatus status = earlier->Tick();
                if (!running_) return TaskStatus::Inactive;
                if (status == TaskStatus::Success) {
                    Interrupt();
                    return Cut() ? TaskStatus::Inactive : TaskStatus::Success;
                }
            }
            if (earlier->abort & kAbortLowerPriority) {
                const bool allow = earlier->ConditionsAllow();
                if (!running_) return TaskStatus::Inactive;
                if (allow) {
                    // Interrupts the child alone, not the selector: running_ must stay true, or
                    // RunChildren would reset current_ to 0 and lose the index chosen below.
                    children[current_]->Interrupt();
                    if (Cut()) return TaskStatus::Inactive;
                    // RunChildren now ticks this child from its start, so its leading conditions
                    // are evaluated a second time within the tick.
                    current_ = i;
                    break;
                }
            }
        }
    }
    return RunChildren(TaskStatus::Success);
}

// Ticks the unfinished children one after the other and keeps their results between ticks, so a
// child that ended is not started again while the others run. With the first failure policy, a
// child that succeeds in tick 1 is skipped until its sibling ends, say in tick 5, and then the
// node succeeds. Without children it ends at once with the opposite of the decisive status.
TaskStatus ParallelNode::Tick() {
    const size_t count = children.size();
    // Inactive marks a child that has not started in this run.
    if (!running_) results_.assign(count, TaskStatus::Inactive);
    running_ = true;
    const TaskStatus decisive = firstSuccess ? TaskStatus::Success : TaskStatus::Failure;
    size_t ended = 0;
    for (size_t i = 0; i < count; ++i) {
        if (results_[i] != TaskStatus::Inactive && results_[i] != TaskStatus::Running) {
            ++ended;
            continue;
        }
        results_[i] = TaskStatus::Running;  // so that an interrupt from inside the child reaches it
        results_[i] = children[i]->Tick();
        if (!running_) return TaskStatus::Inactive;
        if (results_[i] == decisive) {
            // The deciding child already holds its final result, so the interrupt passes it by.
            // Later children are interrupted only if they were left Running by an earlier tick;
            // those still Inactive never started.
            Interrupt();
            return Cut() ? TaskStatus::Inactive : decisive;
        }
        if (results_[i] != TaskStatus::Running) ++ended;
    }
    if (ended < count) return TaskStatus::Running;
    running_ = false;
    return firstSuccess ? TaskStatus::Failure : TaskStatus::Success;
}

// The running_ test also guards the indexing, as results_ gets its size only when a run starts.
void ParallelNode::Interrupt() {
    if (running_) {
        for (size_t i = 0; i < children.size(); ++i) {
            if (results_[i] == TaskStatus::Running) children[i]->Interrupt();
        }
    }
    running_ = false;
}

TaskStatus InverterNode::Tick() {
    const TaskStatus status = child->Tick();  // touches nothing after: its parent checks for a cut
    if (status == TaskStatus::Success) return TaskStatus::Failure;
    if (status == TaskStatus::Failure) return TaskStatus::Success;
    return status;
}

// Finishes at most one pass of the child per tick and reports Running between passes, so a child
// that ends at once cannot loop forever inside one tick. With a count of 3, the first two passes
// give Running and the third returns the child's own status. A count of zero sets no limit.
TaskStatus RepeaterNode::Tick() {
    const TaskStatus status = child->Tick();
    if (status == TaskStatus::Running) return status;
    if (Cut()) return TaskStatus::Inactive;
    // Tested before the count, so a match on the last allowed pass still gives Success, even when
    // the awaited status is Failure.
    if (until != TaskStatus::Inactive && status == until) {
        done_ = 0;
        return TaskStatus::Success;
    }
    if (count > 0 && ++done_ >= count) {
        done_ = 0;
        return status;
    }
    return TaskStatus::Running;
}

// Clearing done_ makes a later run count its passes from zero again.
void RepeaterNode::Interrupt() {
    child->Interrupt();
    done_ = 0;
}

// ---- Running graphs -------------------------------------------------------------------------------

TaskStatus GraphInstance::Tick() {
    // Lowered only here, so once a task stops the graph, the rest of that walk sees the stop.
    stopped_ = false;
    if (!stateMachine) return root ? root->Tick() : TaskStatus::Failure;
    if (states.empty()) return TaskStatus::Failure;
    // A negative index means no state is active, as after Stop. The start state's transitions and
    // actions are then handled in this same tick.
    if (current_ < 0) Enter(start);
    for (const Transition& transition : anyState) {
        // Without this, a condition that stays true would enter the current state again at each
        // tick and restart its actions.
        if (transition.to == current_) continue;
        const TaskStatus status = transition.condition->Tick();
        if (stopped_) return TaskStatus::Inactive;
        if (status == TaskStatus::Success) {
            Enter(transition.to);
            // The new state's actions wait for the next tick, so a chain of true conditions moves
            // one state per tick.
            return stopped_ ? TaskStatus::Inactive : TaskStatus::Running;
        }
    }
    State& state = states[current_];
    // The state's own conditions are checked in file order before its actions, so the actions do
    // not run in the tick in which the state is left.
    for (const Transition& transition : state.transitions) {
        if (!transition.condition) continue;
        const TaskStatus status = transition.condition->Tick();
        if (stopped_) return TaskStatus::Inactive;
        if (status == TaskStatus::Success) {
            Enter(transition.to);
            return stopped_ ? TaskStatus::Inactive : TaskStatus::Running;
        }
    }
    if (!finished_ && state.actions) {
        const TaskStatus status = state.actions->Tick();
        if (stopped_) return TaskStatus::Inactive;
        // Success and failure both count as done. The actions are then not ticked again until
        // Enter clears the flag, while the conditions above are still watched.
        finished_ = status != TaskStatus::Running;
    }
    // A state without actions is done at once, so its unconditional transition is taken in its
    // first tick unless a condition passes first.
    if (!state.actions) finished_ = true;
    if (finished_) {
        for (const Transition& transition : state.transitions) {
            if (!transition.condition) {
                Enter(transition.to);
                break;
            }
        }
    }
    return stopped_ ? TaskStatus::Inactive : TaskStatus::Running;
}

// Leaves the old state before changing current_, which is needed to find the actions to interrupt.
// A state's own transition may lead back to itself, which restarts its actions from the beginning.
void GraphInstance::Enter(int state) {
    if (current_ >= 0 && states[current_].actions) states[current_].actions->Interrupt();
    if (stopped_) return;  // a task's stop step stopped the graph: it stays stopped
    current_ = state;
    finished_ = false;
}

// Raises stopped_ first, so that stop steps run by the interrupts and nodes still on the walk see
// the graph as stopped. current_ is cleared last, since it selects the state whose conditions and
// actions are interrupted; the next tick enters the start state.
void GraphInstance::Stop() {
    stopped_ = true;
    if (root) root->Interrupt();
    // A transition's condition may be a composite that was ticking when a task stopped the graph.
    for (const Transition& transition : anyState) transition.condition->Interrupt();
    if (current_ >= 0) {
        for (const Transition& transition : states[current_].transitions) {
            if (transition.condition) transition.condition->Interrupt();
        }
    }
    if (current_ >= 0 && states[current_].actions) states[current_].actions->Interrupt();
    current_ = -1;
    finished_ = false;
}

// Reaches the nodes through the flat list, running or not, whereas Stop follows the running path.
void GraphInstance::Abandon() {
    stopped_ = true;
    for (const auto& node : nodes) node->Abandon();
}

// Goes to all action tasks without asking whether they run; conditions are left out.
void GraphInstance::SetPaused(bool paused) {
    for (const auto& task : tasks) {
        if (auto* action = dynamic_cast<ActionTask*>(task.get())) {
            if (paused) {
                action->Pause();
            } else {
                action->Resume();
            }
        }
    }
}

// Only actions that are running receive the event.
void GraphInstance::SendEvent(const GraphEvent& event) {
    for (const auto& task : tasks) {
        auto* action = dynamic_cast<ActionTask*>(task.get());
        if (action && action->IsRunning()) action->OnEvent(event);
    }
}

// Calls the same Fields that read the settings at build time, now with a binder for the
// blackboard. taskPaths must be filled beforehand and match tasks index by index. A null
// blackboard is stored in the tasks and nothing is bound.
void GraphInstance::BindParameters(Blackboard* blackboard, std::vector<std::string>& problems) {
    for (size_t i = 0; i < tasks.size(); ++i) {
        Task& task = *tasks[i];
        task.blackboard_ = blackboard;
        if (!blackboard) continue;
        TaskFields binder(blackboard, &problems,
                          "Graph \"" + name + "\" " + taskPaths[i] + " \"" + task.TypeName() + "\": ");
        task.Fields(binder);
    }
}

const std::string& GraphInstance::CurrentState() const {
    // The result is a reference, so the case without a current state needs a string that outlives
    // the call.
    static const std::string none;
    return stateMachine && current_ >= 0 ? states[current_].name : none;
}

// ---- Building -------------------------------------------------------------------------------------

namespace {

// These names are tested before the task registry. BuildNode treats the last of them as its final
// else, so a name added here without a branch of its own would be built as a Repeater.
const char* const kStructural[] = {"Sequence", "Selector", "Parallel", "Inverter", "Repeater"};

// The text at key, the fallback when the key is missing, and "?" plus the JSON when it is not a text (so
// that the caller reports it as a bad value).
std::string TextAt(const nlohmann::json& object, const char* key, const char* fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    // A kind of 5 becomes "?5", which matches none of the accepted words.
    std::string text = "?";
    text += it->dump();
    return text;
}

bool IsStructural(const std::string& type) {
    for (const char* name : kStructural) {
        if (type == name) return true;
    }
    return false;
}

}  // namespace

// Keeps a reference to the caller's list, which must outlive the builder.
GraphBuilder::GraphBuilder(std::string graphName, std::vector<std::string>& problems)
    : name_(std::move(graphName)), problems_(problems) {}

void GraphBuilder::Problem(const std::string& path, const std::string& text) {
    problems_.push_back("Graph \"" + name_ + "\" " + path + ": " + text);
}

// Ownership goes to the graph's node list. The raw pointer stays valid as that list grows, because
// only the unique_ptr moves and not the node. graph_ must be set before the first call.
template <typename T>
T* GraphBuilder::Add(std::unique_ptr<T> node) {
    T* raw = node.get();
    raw->graph = graph_;
    graph_->nodes.push_back(std::move(node));
    return raw;
}

// Uses its own stack instead of recursion, so the check cannot exhaust the call stack on the input
// it is meant to refuse. The outermost value has depth 1 and only arrays and objects count: with a
// limit of 256, a container at depth 256 passes and one at 257 does not.
bool GraphBuilder::TooDeep(const nlohmann::json& definition) {
    std::vector<std::pair<const nlohmann::json*, int>> open{{&definition, 1}};
    while (!open.empty()) {
        // A copy, since a reference into the vector would dangle after the pop.
        const auto [value, depth] = open.back();
        open.pop_back();
        if (!value->is_structured()) continue;
        if (depth > MaxDepth) return true;
        for (const nlohmann::json& inner : *value) open.emplace_back(&inner, depth + 1);
    }
    return false;
}

std::unique_ptr<GraphInstance> GraphBuilder::Build(const nlohmann::json& graph, GraphOwner* owner,
                                                   Blackboard* blackboard) {
    // Comes first because BuildNode recurses once per nested node and depends on this bound.
    if (TooDeep(graph)) {
        problems_.push_back("Graph \"" + name_ + "\": nested deeper than " + std::to_string(MaxDepth) +
                            " levels");
        return nullptr;
    }
    if (!graph.is_object()) {
        Problem("", "a graph is a JSON object");
        return nullptr;
    }
    auto instance = std::make_unique<GraphInstance>();
    graph_ = instance.get();
    instance->name = name_;
    const std::string kind = TextAt(graph, "kind", "BehaviourTree");
    if (kind != "BehaviourTree" && kind != "StateMachine") {
        Problem("kind", "unknown graph kind \"" + kind + "\"");
        return nullptr;
    }
    instance->stateMachine = kind == "StateMachine";
    if (description_) description_->stateMachine = instance->stateMachine;
    // A const JSON object must not be indexed with a missing key, hence the contains test before
    // each access.
    if (graph.contains("repeat") && !graph["repeat"].is_boolean())
        Problem("repeat", "bad value " + graph["repeat"].dump());
    if (graph.contains("repeat") && graph["repeat"].is_boolean())
        instance->repeat = graph["repeat"].get<bool>();
    ReadBlackboard(graph);
    bool usable = true;
    if (instance->stateMachine) {
        BuildStates(graph);
        usable = !instance->states.empty();
    } else if (!graph.contains("root")) {
        Problem("root", "missing");
        usable = false;
    } else {
        instance->root = BuildNode(graph["root"], "root");
        usable = instance->root != nullptr;
    }
    // Runs even for an unusable graph, so that validation also reports link problems. It must
    // precede the block below, which moves the declared variables away.
    CheckLinks();
    if (!usable) return nullptr;
    // Without an owner the instance serves for checking only: its tasks are neither bound nor
    // awakened.
    if (!owner) return instance;

    if (blackboard) {
        for (auto& variable : declared_) {
            // A variable already on the blackboard keeps its value: if health is 50 there and the
            // graph declares 100, it stays 50.
            if (!blackboard->FindAny(variable->Name())) blackboard->Add(std::move(variable));
        }
    }
    Node* node = owner->GetNode();
    // Needed before BindParameters, which reads the paths from the instance.
    instance->taskPaths = taskPaths_;
    instance->BindParameters(blackboard, problems_);
    for (size_t i = 0; i < instance->tasks.size(); ++i) {
        Task& task = *instance->tasks[i];
        const std::string prefix =
            "Graph \"" + name_ + "\" " + taskPaths_[i] + " \"" + task.TypeName() + "\": ";
        task.owner_ = owner;
        task.node_ = node;
        task.bound_ = task.BindAgent(*node);
        // A missing agent is reported but does not fail the build. OnAwake still runs, so it must
        // cope with bound_ being false.
        if (!task.bound_)
            problems_.push_back(prefix + "no " + task.AgentTypeName() + " on node " + node->Name());
        const std::string error = task.OnAwake();
        if (!error.empty()) problems_.push_back(prefix + error);
    }
    return instance;
}

void GraphBuilder::ReadBlackboard(const nlohmann::json& graph) {
    if (!graph.contains("blackboard")) return;
    const nlohmann::json& variables = graph["blackboard"];
    if (!variables.is_object()) {
        Problem("blackboard", "an object of variables is expected");
        return;
    }
    for (const auto& [name, entry] : variables.items()) {
        const std::string path = "blackboard." + name;
        const std::string type = entry.is_object() ? TextAt(entry, "type", "") : std::string();
        const BlackboardTypes::Factory* factory = BlackboardTypes::Find(type);
        if (!factory) {
            Problem(path, "unknown variable type \"" + type + "\"");
            continue;
        }
        // A factory that throws drops only its own variable: the exception arises before push_back
        // and before the description is touched. A missing value is passed on as JSON null.
        try {
            declared_.push_back(
                (*factory)(name, entry.contains("value") ? entry["value"] : nlohmann::json()));
            if (description_) description_->variables.push_back({name, declared_.back()->Type()});
        } catch (const std::exception&) {
            Problem(path,
                    "bad value " + (entry.contains("value") ? entry["value"].dump() : std::string("null")));
        }
    }
}

// A declared type decides; for an undeclared variable the first link to it does. If one task links
// "speed" as a float and a later one as a vector, the later link is reported. typeid(void) stands
// for a type not known yet, and a single link to an undeclared variable is no problem here.
void GraphBuilder::CheckLinks() {
    for (size_t i = 0; i < links_.size(); ++i) {
        const TaskFields::Link& link = links_[i];
        std::type_index expected = typeid(void);
        for (const auto& variable : declared_) {
            if (variable && variable->Name() == link.variable) expected = variable->Type();
        }
        for (size_t j = 0; j < i && expected == typeid(void); ++j) {
            if (links_[j].variable == link.variable) expected = links_[j].type;
        }
        if (expected != typeid(void) && expected != link.type) {
            problems_.push_back(linkPaths_[i] + "setting \"" + link.setting + "\": bad variable link: \"" +
                                link.variable + "\" holds " + BlackboardTypes::NameOf(expected) + ", not " +
                                BlackboardTypes::NameOf(link.type));
        }
    }
}

// Returns null after reporting when the node or anything required below it cannot be built. A bad
// option such as "abort" or "policy" is only reported, and the node keeps its default.
BTNode* GraphBuilder::BuildNode(const nlohmann::json& node, const std::string& path) {
    if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
        Problem(path, "a node is an object with a \"type\"");
        return nullptr;
    }
    const std::string type = node["type"].get<std::string>();
    if (!IsStructural(type)) return BuildTask(node, type, path);

    unsigned abort = kAbortNone;
    if (node.contains("abort")) {
        const nlohmann::json& value = node["abort"];
        const std::string text = value.is_string() ? value.get<std::string>() : std::string();
        if (text == "None") {
            abort = kAbortNone;
        } else if (text == "Self") {
            abort = kAbortSelf;
        } else if (text == "LowerPriority") {
            abort = kAbortLowerPriority;
        } else if (text == "Both") {
            abort = kAbortBoth;
        } else {
            Problem(path + ".abort", "bad value " + value.dump());
        }
    }
    BTNode* built = nullptr;
    if (type == "Sequence") {
        built = Children(*Add(std::make_unique<SequenceNode>()), node, path);
    } else if (type == "Selector") {
        built = Children(*Add(std::make_unique<SelectorNode>()), node, path);
    } else if (type == "Parallel") {
        auto* parallel = Add(std::make_unique<ParallelNode>());
        const std::string policy = TextAt(node, "policy", "FirstFailure");
        // Indexing is fine here: a missing policy yields the fallback, which passes the test.
        if (policy != "FirstFailure" && policy != "FirstSuccess")
            Problem(path + ".policy", "bad value " + node["policy"].dump());
        parallel->firstSuccess = policy == "FirstSuccess";
        built = Children(*parallel, node, path);
    } else if (type == "Inverter") {
        auto* inverter = Add(std::make_unique<InverterNode>());
        inverter->child = OneChild(node, path);
        built = inverter->child ? inverter : nullptr;
    } else {
        auto* repeater = Add(std::make_unique<RepeaterNode>());
        if (node.contains("count")) {
            if (node["count"].is_number_integer() && node["count"].get<long long>() >= 0) {
                // Limits the count so that it fits an int: 5000000000 becomes 1073741824.
                repeater->count =
                    static_cast<int>(std::min<long long>(node["count"].get<long long>(), 1 << 30));
            } else {
                Problem(path + ".count", "bad value " + node["count"].dump());
            }
        }
        const std::string until = TextAt(node, "until", "");
        if (until == "Success") {
            repeater->until = TaskStatus::Success;
        } else if (until == "Failure") {
            repeater->until = TaskStatus::Failure;
        } else if (!until.empty()) {
            Problem(path + ".until", "bad value " + node["until"].dump());
        }
        repeater->child = OneChild(node, path);
        built = repeater->child ? repeater : nullptr;
    }
    if (built) built->abort = abort;
    return built;
}

// Goes on after a failed child so that the problems of its siblings are reported too, yet one
// failure makes the whole composite null. An empty array is accepted.
BTNode* GraphBuilder::Children(CompositeNode& composite, const nlohmann::json& node,
                               const std::string& path) {
    if (!node.contains("children") || !node["children"].is_array()) {
        Problem(path + ".children", "an array of nodes is expected");
        return nullptr;
    }
    bool complete = true;
    const nlohmann::json& children = node["children"];
    for (size_t i = 0; i < children.size(); ++i) {
        BTNode* child = BuildNode(children[i], path + ".children[" + std::to_string(i) + "]");
        if (child) {
            composite.children.push_back(child);
        } else {
            complete = false;
        }
    }
    return complete ? &composite : nullptr;
}

BTNode* GraphBuilder::OneChild(const nlohmann::json& node, const std::string& path) {
    if (!node.contains("child")) {
        Problem(path + ".child", "missing");
        return nullptr;
    }
    return BuildNode(node["child"], path + ".child");
}

// Lets the task declare its fields to a reader, which fills them from the settings and notes their
// names; keys of the JSON that were not declared are then reported. Unknown or malformed settings
// do not stop the task from being built.
BTNode* GraphBuilder::BuildTask(const nlohmann::json& node, const std::string& type,
                                const std::string& path) {
    std::unique_ptr<Task> task = TaskRegistry::Create(type);
    if (!task) {
        Problem(path, "unknown task type \"" + type + "\"");
        if (unknownType_.empty()) unknownType_ = type;
        return nullptr;
    }
    task->typeName_ = type;
    const std::string prefix = "Graph \"" + name_ + "\" " + path + " \"" + type + "\": ";
    const nlohmann::json* settings = nullptr;
    if (node.contains("settings")) {
        settings = &node["settings"];
        if (!settings->is_object()) {
            problems_.push_back(prefix + "\"settings\" is an object");
            settings = nullptr;
        }
    }
    TaskFields reader(settings, &problems_, prefix);
    task->Fields(reader);
    if (settings) {
        for (const auto& entry : settings->items()) {
            const auto& declared = reader.Declared();
            if (std::find(declared.begin(), declared.end(), entry.key()) == declared.end())
                problems_.push_back(prefix + "setting \"" + entry.key() + "\": unknown");
        }
    }
    for (const TaskFields::Link& link : reader.Links()) {
        // Kept with its prefix until CheckLinks, which can compare links only after all nodes are
        // read.
        links_.push_back(link);
        linkPaths_.push_back(prefix);
    }
    BTNode* built = nullptr;
    bool invert = false;
    if (node.contains("invert")) {
        if (node["invert"].is_boolean()) {
            invert = node["invert"].get<bool>();
        } else {
            Problem(path + ".invert", "bad value " + node["invert"].dump());
        }
    }
    if (auto* action = dynamic_cast<ActionTask*>(task.get())) {
        if (invert) Problem(path + ".invert", "only conditions can be inverted");
        // The node refers to the task object itself, which stays at its address when the
        // unique_ptr is moved into the task list below.
        built = Add(std::make_unique<ActionNode>(*action));
    } else if (auto* condition = dynamic_cast<ConditionTask*>(task.get())) {
        built = Add(std::make_unique<ConditionNode>(*condition, invert));
    } else {
        Problem(path, "task type \"" + type + "\" is neither an action nor a condition");
        return nullptr;
    }
    // The path and the task are both added only after the kind of task is accepted, so taskPaths_
    // and tasks keep matching indices.
    taskPaths_.push_back(path);
    if (description_) {
        GraphDescription::TaskNode described{path, type, built->IsCondition(), {}, {}};
        for (const TaskFields::Parameter& parameter : reader.Parameters())
            described.parameters.push_back({parameter.name, parameter.type});
        for (const TaskFields::Link& link : reader.Links())
            described.links.push_back({link.setting, link.variable, link.type});
        description_->tasks.push_back(std::move(described));
    }
    graph_->tasks.push_back(std::move(task));
    return built;
}

// Works in two passes: the first creates all states with their names, the second builds actions
// and transitions. A transition can therefore lead to a state that comes later in the file.
void GraphBuilder::BuildStates(const nlohmann::json& graph) {
    if (!graph.contains("states") || !graph["states"].is_array() || graph["states"].empty()) {
        Problem("states", "a non-empty array of states is expected");
        return;
    }
    const nlohmann::json& states = graph["states"];
    auto& built = graph_->states;
    for (size_t i = 0; i < states.size(); ++i) {
        GraphInstance::State state;
        const nlohmann::json& entry = states[i];
        if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
            state.name = entry["name"].get<std::string>();
        } else {
            Problem("states[" + std::to_string(i) + "]", "a state is an object with a \"name\"");
        }
        // A malformed entry still takes its place, so that built[i] keeps matching states[i].
        built.push_back(std::move(state));
    }
    // With duplicate names the first state is found; a name that is unknown or not a string gives
    // -1.
    auto indexOf = [&built](const nlohmann::json& name) {
        for (size_t i = 0; i < built.size(); ++i) {
            if (name.is_string() && built[i].name == name.get<std::string>()) return static_cast<int>(i);
        }
        return -1;
    };
    auto transitions = [&](const nlohmann::json& list, const std::string& path, bool needCondition) {
        std::vector<GraphInstance::Transition> result;
        if (!list.is_array()) {
            Problem(path, "an array of transitions is expected");
            return result;
        }
        for (size_t t = 0; t < list.size(); ++t) {
            const std::string at = path + "[" + std::to_string(t) + "]";
            const nlohmann::json& entry = list[t];
            GraphInstance::Transition transition;
            transition.to = entry.is_object() && entry.contains("to") ? indexOf(entry["to"]) : -1;
            if (transition.to < 0) {
                Problem(at + ".to", "no such state");
                continue;
            }
            if (entry.contains("condition")) {
                transition.condition = BuildNode(entry["condition"], at + ".condition");
                // The transition is dropped rather than kept without its condition, since a null
                // condition would mean "take it when the actions are done".
                if (!transition.condition) continue;
            } else if (needCondition) {
                Problem(at + ".condition", "missing");
                continue;
            }
            result.push_back(transition);
        }
        return result;
    };
    for (size_t i = 0; i < states.size(); ++i) {
        const nlohmann::json& entry = states[i];
        if (!entry.is_object()) continue;
        const std::string path = "states[" + std::to_string(i) + "]";
        if (entry.contains("actions")) {
            auto* sequence = Add(std::make_unique<SequenceNode>());
            // Wraps the list as a composite's children so that Children can read it. Problem paths
            // therefore look like "states[0].actions.children[2]".
            nlohmann::json wrapper = {{"children", entry["actions"]}};
            // One action that cannot be built leaves the state without any, and Tick then counts
            // it as done at once.
            built[i].actions = Children(*sequence, wrapper, path + ".actions") ? sequence : nullptr;
        }
        if (entry.contains("transitions"))
            built[i].transitions = transitions(entry["transitions"], path + ".transitions", false);
    }
    // Conditions are required here because Tick and Stop call them for anyState without a null
    // test.
    if (graph.contains("anyState")) graph_->anyState = transitions(graph["anyState"], "anyState", true);
    if (graph.contains("start")) {
        graph_->start = indexOf(graph["start"]);
        if (graph_->start < 0) {
            Problem("start", "no such state " + graph["start"].dump());
            // Falls back to the first state, which exists because an empty list was refused above.
            graph_->start = 0;
        }
    }
}

}  // namespace engine
