#include "game/ai/AIGraphCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/core/JsonInput.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/ai/HelicopterController.h"
#include "game/ai/tasks/AITasks.h"
#include "game/core/Texts.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/DataCheck.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"

namespace game {
namespace {

std::string Index(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

/// One graph of a set as the check sees it: its name, the field naming it, its definition (null when it
/// does not load) and what it declares.
struct SetGraph {
    std::string name;
    std::string field;
    std::shared_ptr<const nlohmann::json> definition;
    engine::GraphDescription description;
};

/// A task node of a set, with the graph it sits in.
struct SetTask {
    const SetGraph* graph;
    const engine::GraphDescription::TaskNode* node;

    /// `graph "AI/Soldier" root.children[1] "EnterCD"`, the start of a problem at the task.
    std::string Where() const {
        return "graph " + Quoted(graph->name) + " " + node->path + " " + Quoted(node->type);
    }
    /// The variable the setting links, or null when it is not linked.
    const std::string* Link(std::string_view setting) const {
        for (const auto& link : node->links)
            if (link.setting == setting) return &link.variable;
        return nullptr;
    }
    bool Declares(std::string_view parameter) const {
        return std::any_of(node->parameters.begin(), node->parameters.end(),
                           [parameter](const auto& p) { return p.name == parameter; });
    }
};

/// The JSON node a description path names ("root.children[1]", "states[0].actions.children[2]",
/// "anyState[0].condition"); null when the path does not lead to an object.
const nlohmann::json* AtPath(const nlohmann::json& definition, const std::string& path) {
    const nlohmann::json* at = &definition;
    size_t i = 0;
    while (i < path.size() && at) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const size_t close = path.find(']', i);
            if (close == std::string::npos || !at->is_array()) return nullptr;
            const size_t index = std::stoul(path.substr(i + 1, close - i - 1));
            at = index < at->size() ? &(*at)[index] : nullptr;
            i = close + 1;
            continue;
        }
        size_t end = path.find_first_of(".[", i);
        if (end == std::string::npos) end = path.size();
        const std::string key = path.substr(i, end - i);
        i = end;
        // A state's actions are an array the builder walks as the children of a sequence.
        if (at->is_array() && key == "children") continue;
        if (!at->is_object() || !at->contains(key)) return nullptr;
        at = &(*at)[key];
    }
    return at && at->is_object() ? at : nullptr;
}

/// A blackboard variable shared by a writing and a reading task type. A type may be both (CheckCD
/// stamps the time it reads): such a task needs no partner and may keep its own value.
struct Pair {
    const char* setting;
    std::vector<std::string_view> writers;
    std::vector<std::string_view> readers;
    /// The reader takes part only with this boolean setting on (empty: always).
    const char* readerWhen = "";
};

const std::vector<Pair>& Pairs() {
    static const std::vector<Pair> pairs = {
        {"EnterTime", {"EnterCD", "CheckCD"}, {"CheckCD"}},
        {"LightGOs", {"SpawnCheckLight"}, {"DespawnCheckLight"}},
        {"GroupIndex", {"ChangePatrolGroup"}, {"ActorPatrol"}, "IsGroupPoints"},
    };
    return pairs;
}

bool Has(const std::vector<std::string_view>& types, const std::string& type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

class Checker {
public:
    explicit Checker(std::ostream& out) : out_(out) {}

    int Count() const { return count_; }

    void Problem(const std::string& table, const std::string& key, const std::string& field,
                 const std::string& problem) {
        out_ << table << ", " << key << ", " << field << ": " << problem << "\n";
        ++count_;
    }

    /// The graphs of one AIConfig. `who` starts each problem text ("" where the key is the actor id).
    /// `actor` is the record whose character runs the set (null when the table names none).
    void CheckSet(const AIConfig& config, const std::string& table, const std::string& key,
                  const std::string& field, const std::string& who, const ActorInfo* actor) {
        std::vector<SetGraph> graphs;
        auto add = [&](const std::vector<std::string>& names, const char* list) {
            for (size_t i = 0; i < names.size(); ++i)
                graphs.push_back({names[i], field + "." + Index(list, i), nullptr, {}});
        };
        add(config.BTNames, "BTNames");
        add(config.FSMNames, "FSMNames");
        bool whole = true;
        for (SetGraph& graph : graphs) {
            for (const std::string& problem : Problems(graph.name))
                Problem(table, key, graph.field, who + problem);
            graph.definition = Definition(graph.name);
            if (!graph.definition) {
                whole = false;
                continue;
            }
            graph.description = engine::GraphLibrary::Describe(*graph.definition);
        }
        std::vector<SetTask> tasks;
        for (const SetGraph& graph : graphs)
            for (const auto& node : graph.description.tasks) tasks.push_back({&graph, &node});
        for (const SetTask& task : tasks) CheckActorIds(task, table, key, field, who);
        CheckHelicopterTasks(tasks, actor,
                             [&](const std::string& p) { Problem(table, key, field, who + p); });
        // The rules across the graphs need all of them: a graph that does not load leaves the actor
        // without its part, and its lines above say why.
        if (!whole) return;
        CheckLinks(graphs, tasks, [&](const std::string& p) { Problem(table, key, field, who + p); });
        CheckTarget(tasks, [&](const std::string& p) { Problem(table, key, field, who + p); });
        for (const Pair& pair : Pairs())
            CheckPair(pair, tasks, [&](const std::string& p) { Problem(table, key, field, who + p); });
    }

private:
    /// Validate's lines for a graph name, worked out once per name.
    const std::vector<std::string>& Problems(const std::string& name) {
        auto it = problems_.find(name);
        if (it == problems_.end()) it = problems_.emplace(name, engine::GraphLibrary::Validate(name)).first;
        return it->second;
    }

    /// The definition of a graph that loads (null when it does not). A graph whose file is missing or
    /// does not parse is not loaded here, so the check adds no log lines to its own; a graph that loads
    /// only under another problem logs what the spawning actor would.
    std::shared_ptr<const nlohmann::json> Definition(const std::string& name) {
        auto it = definitions_.find(name);
        if (it != definitions_.end()) return it->second;
        std::shared_ptr<const nlohmann::json>& definition = definitions_[name];
        const std::string path = name.find('/') == std::string::npos ? "Graphs/" + name : name;
        if (std::optional<std::string> text = engine::Resources::LoadText(path)) {
            std::string error;
            if (!engine::JsonInput::Parse<nlohmann::json>(*text, error)) return definition;
        } else {
            // Without a file only a graph registered from code can load.
            const std::vector<std::string>& problems = Problems(name);
            const std::string missing = "Graph " + Quoted(name) + ": no graph file ";
            if (problems.size() == 1 && problems[0].starts_with(missing)) return definition;
        }
        std::shared_ptr<const engine::GraphAsset> asset = engine::GraphLibrary::Load(name);
        if (asset) definition = asset->definition;
        return definition;
    }

    template <typename Report>
    static void CheckLinks(const std::vector<SetGraph>& graphs, const std::vector<SetTask>& tasks,
                           Report report) {
        struct Declared {
            std::type_index type;
            const SetGraph* graph;
        };
        std::map<std::string, Declared> declared;
        for (const SetGraph& graph : graphs)
            for (const auto& variable : graph.description.variables)
                declared.try_emplace(variable.name, Declared{variable.type, &graph});
        for (const SetTask& task : tasks) {
            for (const auto& link : task.node->links) {
                auto found = declared.find(link.variable);
                if (found == declared.end()) {
                    report(task.Where() + ": " + link.setting + " links " + Quoted(link.variable) +
                           ", which no graph of the actor declares");
                    continue;
                }
                // A link of another type within its own graph is Validate's line.
                const auto& own = task.graph->description.variables;
                const bool ownGraph = std::any_of(own.begin(), own.end(),
                                                  [&](const auto& v) { return v.name == link.variable; });
                if (!ownGraph && found->second.type != link.type) {
                    report(task.Where() + ": " + link.setting + " links " + Quoted(link.variable) + " as " +
                           engine::BlackboardTypes::NameOf(link.type) + ", declared as " +
                           engine::BlackboardTypes::NameOf(found->second.type) + " by graph " +
                           Quoted(found->second.graph->name));
                }
            }
        }
    }

    /// Every task's target is the one variable the actor's graphs share.
    template <typename Report>
    static void CheckTarget(const std::vector<SetTask>& tasks, Report report) {
        const SetTask* first = nullptr;
        for (const SetTask& task : tasks) {
            if (!task.Declares("TargetMotor")) continue;
            const std::string* variable = task.Link("TargetMotor");
            if (!variable) {
                // SetAngleYOffset declares a target it never reads.
                if (task.node->type != "SetAngleYOffset")
                    report(task.Where() + ": TargetMotor is not linked to the actor's shared target");
                continue;
            }
            if (!first) {
                first = &task;
                continue;
            }
            const std::string& shared = *first->Link("TargetMotor");
            if (*variable != shared) {
                report(task.Where() + ": TargetMotor links " + Quoted(*variable) + ", not " + Quoted(shared) +
                       " as " + first->Where() + " does");
            }
        }
    }

    template <typename Report>
    static void CheckPair(const Pair& pair, const std::vector<SetTask>& tasks, Report report) {
        struct Role {
            const SetTask* task;
            bool writes;
            bool reads;
        };
        std::vector<Role> roles;
        for (const SetTask& task : tasks) {
            const std::string& type = task.node->type;
            const bool writes = Has(pair.writers, type);
            bool reads = Has(pair.readers, type);
            if (reads && *pair.readerWhen) reads = ReaderWhen(task, pair.readerWhen);
            if (writes || reads) roles.push_back({&task, writes, reads});
        }
        auto linkedBy = [&](const std::string& variable, bool writer) {
            return std::any_of(roles.begin(), roles.end(), [&](const Role& role) {
                const std::string* linked = role.task->Link(pair.setting);
                return linked && *linked == variable && (writer ? role.writes : role.reads);
            });
        };
        for (const Role& role : roles) {
            if (role.writes && role.reads) continue;  // its own partner
            const std::string* variable = role.task->Link(pair.setting);
            if (!variable) {
                report(role.task->Where() + ": " + pair.setting + " is not linked");
                continue;
            }
            if (role.writes && !linkedBy(*variable, false)) {
                report(role.task->Where() + ": " + pair.setting + " writes " + Quoted(*variable) +
                       ", which no " + std::string(pair.readers.front()) + " of the actor reads");
            } else if (role.reads && !linkedBy(*variable, true)) {
                report(role.task->Where() + ": " + pair.setting + " reads " + Quoted(*variable) +
                       ", which no " + std::string(pair.writers.front()) + " of the actor writes");
            }
        }
    }

    /// Whether the task's node has the boolean setting on (a reader that takes part only then).
    static bool ReaderWhen(const SetTask& task, const char* setting) {
        const nlohmann::json* node = AtPath(*task.graph->definition, task.node->path);
        if (!node || !node->contains("settings")) return false;
        const nlohmann::json& settings = (*node)["settings"];
        return settings.is_object() && settings.contains(setting) && settings[setting].is_boolean() &&
               settings[setting].get<bool>();
    }

    /// The air tasks drive the helicopter controller of the actor's character: its template must carry one.
    template <typename Report>
    void CheckHelicopterTasks(const std::vector<SetTask>& tasks, const ActorInfo* actor, Report report) {
        for (const SetTask& task : tasks) {
            const std::string& type = task.node->type;
            if (type != "AirAim" && type != "AirFire" && type != "TakeFlight") continue;
            const std::string path = actor ? std::string(Texts::AvatarPath) + actor->Prefab : std::string();
            if (HasHelicopterController(path)) continue;
            report(task.Where() + ": " +
                   (path.empty() ? std::string("no actor record names the character that would fly it")
                                 : "the actor's template " + Quoted(path) + " has no HelicopterController"));
        }
    }

    bool HasHelicopterController(const std::string& path) {
        if (path.empty()) return false;
        auto it = helicopters_.find(path);
        if (it != helicopters_.end()) return it->second;
        // A template file is read as text: the check may run without an app, whose component types a
        // built template would need. Only a template registered from code is looked at built.
        bool has = false;
        if (std::optional<nlohmann::json> file = engine::Resources::LoadJson(path)) {
            const nlohmann::json* components =
                file->is_object() && file->contains("components") ? &(*file)["components"] : nullptr;
            if (components && components->is_array())
                for (const nlohmann::json& entry : *components) {
                    const auto type = entry.is_object() ? entry.find("type") : entry.end();
                    has =
                        has || (type != entry.end() && type->is_string() && *type == "HelicopterController");
                }
        } else if (const std::shared_ptr<const engine::Template> avatar =
                       engine::TemplateLibrary::Load(path)) {
            has = avatar->Prototype().GetComponent<HelicopterController>() != nullptr;
        }
        helicopters_.emplace(path, has);
        return has;
    }

    /// The actor records a task's ActorId setting names exist.
    void CheckActorIds(const SetTask& task, const std::string& table, const std::string& key,
                       const std::string& field, const std::string& who) {
        const nlohmann::json* node = AtPath(*task.graph->definition, task.node->path);
        if (!node || !node->contains("settings") || !(*node)["settings"].is_object()) return;
        const nlohmann::json& settings = (*node)["settings"];
        if (!settings.contains("ActorId") || !settings["ActorId"].is_number_integer()) return;
        const long long id = settings["ActorId"].get<long long>();
        const auto& actors = *GameDataManager::ActorInfos;
        if (id >= INT32_MIN && id <= INT32_MAX && actors.find(static_cast<int>(id)) != actors.end()) return;
        Problem(table, key, field,
                who + task.Where() + ": ActorId: actor " + std::to_string(id) + " does not exist");
    }

    std::ostream& out_;
    int count_ = 0;
    std::map<std::string, std::vector<std::string>> problems_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> definitions_;
    std::map<std::string, bool> helicopters_;
};

/// The placements that carry a behaviour of their own.
template <typename List>
void CheckPlacements(Checker& check, const List& anchors, const std::string& table, const std::string& key,
                     const std::string& field) {
    for (size_t i = 0; i < anchors.size(); ++i) {
        const AssignEnemyAnchor* anchor = DataCheck::Row(anchors[i]);
        if (!anchor || !anchor->AIConfig) continue;
        const auto& actors = *GameDataManager::ActorInfos;
        const auto actor = actors.find(anchor->ActorId);
        check.CheckSet(*anchor->AIConfig, table, key, Index(field, i) + ".AIConfig",
                       "actor " + std::to_string(anchor->ActorId) + ": ",
                       actor != actors.end() ? actor->second.get() : nullptr);
    }
}

}  // namespace

int AIGraphCheck::Check(std::ostream& report) {
    Checker check(report);
    if (!GameDataManager::ActorInfos) {
        check.Problem("GameDataManager", "-", "-", "the static tables are not loaded");
        return check.Count();
    }
    AITasks::Register();
    for (const auto& [id, actor] : *GameDataManager::ActorInfos) {
        if (!actor) continue;
        const std::string key = std::to_string(id);
        if (actor->AIConfig)
            check.CheckSet(*actor->AIConfig, "Datas/Actors", key, "AIConfig", "", actor.get());
        if (actor->ChangeGroupFriendAIConfig)
            check.CheckSet(*actor->ChangeGroupFriendAIConfig, "Datas/Actors", key,
                           "ChangeGroupFriendAIConfig", "", actor.get());
    }
    if (GameDataManager::BossGroupInfos) {
        for (const auto& [id, anchors] : *GameDataManager::BossGroupInfos)
            CheckPlacements(check, anchors, "Datas/BossGroup", std::to_string(id), "");
    }
    if (GameDataManager::EnemySpawnInfos) {
        for (const auto& [listId, waves] : *GameDataManager::EnemySpawnInfos) {
            for (size_t w = 0; w < waves.size(); ++w) {
                if (!waves[w]) continue;
                const EnemySpawnInfo& wave = *waves[w];
                const std::string key = std::to_string(listId) + "[" + std::to_string(w) + "]";
                const std::string table = "Datas/SpawnInfos";
                CheckPlacements(check, wave.FixedPresetEnemys, table, key, "FixedPresetEnemys");
                CheckPlacements(check, wave.FixedReserveEnemys, table, key, "FixedReserveEnemys");
                for (size_t g = 0; g < wave.AssignEnemyAnchors.size(); ++g)
                    CheckPlacements(check, wave.AssignEnemyAnchors[g], table, key,
                                    Index("AssignEnemyAnchors", g));
            }
        }
    }
    return check.Count();
}

}  // namespace game
