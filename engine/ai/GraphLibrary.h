#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

/// A graph file as loaded: its name and definition (shared by every runner of it).
struct GraphAsset {
    std::string name;
    std::shared_ptr<const nlohmann::json> definition;
};

/// What a graph definition declares, for data checks that look across the graphs of one actor (which
/// variables its tasks link, which variables its graphs declare). Types are blackboard value types
/// (`BlackboardTypes::NameOf` names them).
struct GraphDescription {
    /// A task parameter linked to a blackboard variable.
    struct Link {
        std::string setting;
        std::string variable;
        std::type_index type;
    };
    /// A blackboard parameter a task declares, linked, given a value or left out of the file.
    struct Parameter {
        std::string name;
        std::type_index type;
    };
    /// One task node that was built.
    struct TaskNode {
        std::string path;  ///< as problem lines name it: "root.children[1]", "anyState[0].condition"
        std::string type;  ///< the task type name
        bool condition = false;
        std::vector<Parameter> parameters;  ///< in the order the task declares them
        std::vector<Link> links;            ///< the parameters linked to a variable (not unset ones)
    };
    /// A variable of the graph's "blackboard" (those of unknown type left out).
    struct Variable {
        std::string name;
        std::type_index type;
    };

    bool stateMachine = false;
    std::vector<TaskNode> tasks;  ///< in file order, depth first
    std::vector<Variable> variables;
};

/// Behaviour trees and state machines by name. A name is a resource path; a bare name (no '/') is looked
/// for under "Graphs/". File shape:
/// - tree: {"kind": "BehaviourTree", "repeat": true, "blackboard": {...}, "root": node}; a node is
///   {"type": "Sequence" | "Selector" (with "abort": "None" | "Self" | "LowerPriority" | "Both"),
///   "Parallel" (with "policy": "FirstFailure" | "FirstSuccess"), "Inverter" ("child"), "Repeater"
///   ("count", "until": "Success" | "Failure", "child"), or a task type with "settings" and, for
///   conditions, "invert"}; composites hold "children".
/// - state machine: {"kind": "StateMachine", "start": name, "states": [{"name", "actions": [task nodes],
///   "transitions": [{"to", "condition": node}]}], "anyState": [transitions]}; a transition without a
///   condition is taken when the state's actions are done.
/// - "blackboard": {"name": {"type": "float", "value": 2}} declares variables with their start values.
class GraphLibrary {
public:
    /// The graph of that name (cached), or null after one error line: missing file ("no graph file"), a
    /// file that does not parse ("cannot parse" with the reason), a node of unknown type ("Graph \"<name>\"
    /// ...: unknown task type \"<type>\""). Other problems of the file are logged as warnings and the graph
    /// loads. A failure is logged once: later loads of that name return null quietly until the resources
    /// change, `Clear` runs or a graph is registered under it.
    static std::shared_ptr<const GraphAsset> Load(std::string_view name);
    /// Registers a graph under a name (replacing the file of that name). A definition nested deeper than
    /// GraphBuilder::MaxDepth (256) levels of arrays and objects, as no file can be, is refused with an
    /// error line, and the name then loads as null.
    static void Register(std::string name, nlohmann::json definition);
    /// Every problem of a graph definition: unknown node or task types, unknown settings, bad values, bad
    /// variable links, missing parts. Empty when it is sound.
    static std::vector<std::string> Validate(const nlohmann::json& definition, std::string_view name);
    /// Every problem of the graph of that name (its file missing or malformed is one).
    static std::vector<std::string> Validate(std::string_view name);
    /// The task nodes (paths, types, parameters, links) and the declared variables of a definition. Parts
    /// that do not build are left out (`Validate` names them); a definition too deep describes nothing.
    static GraphDescription Describe(const nlohmann::json& definition);
    /// Drops the cache and the registered graphs.
    static void Clear();
    /// Registers "GraphOwner" and "Blackboard" with the component registry.
    static void RegisterComponentTypes();
};

}  // namespace engine
