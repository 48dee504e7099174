/*
 * Turns an animator controller's JSON description into an immutable, shared AnimatorController,
 * and supplies the name hashing, lookups and event sending used while one plays. Loading asks a
 * cache first, then parses: a builder reads the parameters, then the layers with their states and
 * transitions, resolving names to list indices on the way. The first problem found abandons the
 * whole parse by an exception that carries the field path, so a caller gets a complete controller
 * or null. After a successful read, Parse builds two derived tables, a sorted hash index for
 * parameters and a shared numbering of the posed node paths. Those tables and the indices stored
 * in conditions and states rely on the lists keeping their order afterwards.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"

namespace engine {

// FNV-1a over the bytes of the name, so it is case-sensitive and gives the same number in every
// run. The arithmetic is unsigned because the product is meant to wrap at 32 bits. The result
// often turns out negative as an int: "a" hashes to 0xE40C292C, which is -468965076, so a sign
// test cannot tell a hash from a missing one.
int AnimatorHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

namespace {

// The argument kind chosen when the event was read decides which value travels with the message;
// the other value fields are ignored.
void SendEvent(Node& node, const AnimatorEventDef& event) {
    switch (event.argument) {
        case AnimatorEventDef::Argument::None:
            node.SendMessage(event.message);
            break;
        case AnimatorEventDef::Argument::Int:
            node.SendMessage(event.message, event.intValue);
            break;
        case AnimatorEventDef::Argument::Float:
            node.SendMessage(event.message, event.floatValue);
            break;
        case AnimatorEventDef::Argument::String:
            node.SendMessage(event.message, event.stringValue);
            break;
    }
}

}  // namespace

// Sends the events passed while playback moved from one time to another, in seconds of unwrapped
// state time. The interval excludes from and includes to, so consecutive steps that share an end
// point send an event on that point once. An event at time 0 is therefore sent on its first pass
// only if from lies below 0.
void SendAnimationEvents(Node& node, const std::vector<AnimatorEventDef>& events, float from, float to,
                         float length, bool repeats) {
    // The negated comparisons also catch NaN, which fails every ordering test. Time that stands
    // still or runs backward sends nothing, and infinite ends are refused because the loop numbers
    // below are computed from them.
    if (events.empty() || !(to > from) || !(length > 0.0f) || !std::isfinite(from) || !std::isfinite(to))
        return;
    for (const AnimatorEventDef& event : events) {
        // Without repeats an event has a single pass, at its own time, however far the playback
        // time runs on.
        if (!repeats) {
            if (event.time > from && event.time <= to) SendEvent(node, event);
            continue;
        }
        // The loops k >= 0 whose pass event.time + k * length lies in (from, to]; the count is an int, so a
        // loop number too large for a float to step by one still ends.
        float k = std::max(0.0f, std::ceil((from - event.time) / length));
        // Number of the last loop whose pass is not after to. For an event at 0.25 in a state of
        // length 1, a step from 0.5 to 2.5 gives k = ceil(0.25) = 1 and last = floor(2.25) = 2, so
        // it is sent at 1.25 and 2.25. The lower bound of 0 on k keeps an event from having passes
        // before its own time.
        const float last = std::floor((to - event.time) / length);
        // A huge step keeps the latest loops and drops the earlier ones. If the cap were 4, with k
        // = 1 and last = 10, k would move to 7 and loops 7 to 10 would be sent.
        if (last - k >= static_cast<float>(MaxEventLoopsPerUpdate))
            k = last - static_cast<float>(MaxEventLoopsPerUpdate - 1);
        for (int n = 0; n <= MaxEventLoopsPerUpdate; ++n, k += 1.0f) {
            const float at = event.time + k * length;
            if (at > to) break;
            // When the step starts exactly on a pass, ceil yields that same pass: time 0.25,
            // length 1 and from 1.25 give k = 1 and at = 1.25. The previous step's inclusive end
            // already covered it, so it is skipped here.
            if (at > from) SendEvent(node, event);
        }
    }
}

// Tries the name as it stands before reading a layer prefix, so a state whose own name contains a
// dot is still found. In a layer "Base", "Base.Run" fails the first loop, loses its prefix and is
// searched again as "Run". A prefix that names another layer gives -1.
int AnimatorLayerDef::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos && name.substr(0, dot) == this->name)
        return FindState(name.substr(dot + 1));
    return -1;
}

// Accepts the hash of either the short name or the "<layer>.<state>" path, the two forms FindState
// takes as text. The first state that matches wins.
int AnimatorLayerDef::FindStateByHash(int hash) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    }
    return -1;
}

namespace {

/// A problem in the file: the message names the field path.
struct ControllerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws instead of returning, and being marked noreturn lets the readers below end in a call to
// it without a return value. Parse catches the exception and hands its text to the caller, for
// example "layers[0].states[2].length: not a positive number of seconds".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ControllerError(where + ": " + what);
}

// Null means the key is absent. A key that is present with a JSON null still yields a pointer, so
// the typed readers reject it instead of using their fallback. The pointer refers into the
// document and is good only while that document lives unchanged.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The fallback stands in for a missing key only; a value of the wrong kind or out of a float's
// range fails the load, so a typing mistake does not quietly become a default.
float ReadFloat(const nlohmann::json& object, const char* key, float fallback, const std::string& where) {
    const nlohmann::json* value = Member(object, key);
    if (!value) return fallback;
    auto number = JsonInput::Number<float>(*value);
    if (!number) Fail(where + "." + key, "not a number a float holds");
    return *number;
}

bool ReadBool(const nlohmann::json& object, const char* key, bool fallback, const std::string& where) {
    const nlohmann::json* value = Member(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(where + "." + key, "not true or false");
    return value->get<bool>();
}

// A missing optional text comes back empty, which callers treat as "not given". With required set,
// only the key's absence is an error.
std::string ReadText(const nlohmann::json& object, const char* key, const std::string& where, bool required) {
    const nlohmann::json* value = Member(object, key);
    if (!value) {
        if (required) Fail(where + "." + key, "missing");
        return {};
    }
    if (!value->is_string()) Fail(where + "." + key, "not a text");
    return value->get<std::string>();
}

// The size is checked before the elements are read, so the index below stays within the list.
glm::vec3 ReadVector(const nlohmann::json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 3) Fail(where, "not a list of three numbers");
    glm::vec3 result;
    for (int i = 0; i < 3; ++i) {
        auto number = JsonInput::Number<float>(value[static_cast<size_t>(i)]);
        if (!number) Fail(where, "not a list of three numbers");
        result[i] = *number;
    }
    return result;
}

// Returns a reference into the document, or to a static empty list when the key is missing, so the
// result outlives the call and callers can loop without a null check.
const nlohmann::json& ReadList(const nlohmann::json& object, const char* key, const std::string& where) {
    static const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json* value = Member(object, key);
    if (!value) return empty;
    if (!value->is_array()) Fail(where + "." + key, "not a list");
    return *value;
}

void RequireObject(const nlohmann::json& value, const std::string& where) {
    if (!value.is_object()) Fail(where, "not an object");
}

AnimatorParameterType ParameterType(const std::string& text, const std::string& where) {
    if (text == "Float") return AnimatorParameterType::Float;
    if (text == "Int") return AnimatorParameterType::Int;
    if (text == "Bool") return AnimatorParameterType::Bool;
    if (text == "Trigger") return AnimatorParameterType::Trigger;
    Fail(where, "unknown parameter type '" + text + "' (Float, Int, Bool or Trigger)");
}

AnimatorConditionMode ConditionMode(const std::string& text, const std::string& where) {
    static const std::map<std::string, AnimatorConditionMode, std::less<>> modes = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual},
    };
    // The text must match exactly, including case. An empty mode does not come here from
    // ReadTransition, which takes it as If.
    auto it = modes.find(text);
    if (it == modes.end()) Fail(where, "unknown condition mode '" + text + "'");
    return it->second;
}

/// Reads a whole controller into plain members; the friend-free builder keeps the class's state private.
struct Builder {
    // Filled completely before any layer is read: conditions and speed parameters are stored as
    // positions in this list, and their types are checked against it. Reordering it later would
    // make those positions point at other parameters.
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;

    // Turns a name in the file into a list position, failing at the field that used the name, so
    // no condition is stored with an unresolved parameter.
    int Parameter(const std::string& name, const std::string& where) const {
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (parameters[i].name == name) return static_cast<int>(i);
        }
        Fail(where, "no parameter '" + name + "'");
    }

    void ReadParameters(const nlohmann::json& root) {
        const nlohmann::json& list = ReadList(root, "parameters", "parameters");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "parameters[" + std::to_string(i) + "]";
            RequireObject(list[i], where);
            AnimatorParameterDef def;
            def.name = ReadText(list[i], "name", where, true);
            def.hash = AnimatorHash(def.name);
            def.type = ParameterType(ReadText(list[i], "type", where, true), where + ".type");
            // Names must be unique because references to a parameter are resolved by name to the
            // first entry that has it.
            for (const auto& other : parameters) {
                if (other.name == def.name) Fail(where + ".name", "'" + def.name + "' declared twice");
            }
            switch (def.type) {
                case AnimatorParameterType::Float:
                    def.defaultFloat = ReadFloat(list[i], "default", 0.0f, where);
                    break;
                case AnimatorParameterType::Int: {
                    const nlohmann::json* value = Member(list[i], "default");
                    if (value) {
                        auto number = JsonInput::Number<int>(*value);
                        if (!number) Fail(where + ".default", "not a whole number an int holds");
                        def.defaultInt = *number;
                    }
                    break;
                }
                case AnimatorParameterType::Bool:
                    def.defaultBool = ReadBool(list[i], "default", false, where);
                    break;
                // A trigger reads no "default"; one written in the file is ignored.
                case AnimatorParameterType::Trigger:
                    break;
            }
            parameters.push_back(std::move(def));
        }
    }

    // Needs all the parameters read and all the layer's states already validated, since it turns
    // names of both into indices and reports any that do not resolve.
    AnimatorTransition ReadTransition(const nlohmann::json& json, const AnimatorLayerDef& layer,
                                      const nlohmann::json& layerJson, const std::string& where) const {
        RequireObject(json, where);
        AnimatorTransition transition;
        const std::string to = ReadText(json, "to", where, true);
        transition.destination = -1;
        // The destination is looked up in the raw JSON list, whose positions equal those in the
        // layer's states because ReadLayers appends one state per entry. The match is on the bare
        // state name, so "Base.Run" is not accepted here unless a state is really called that.
        const nlohmann::json& states = ReadList(layerJson, "states", where);
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i].is_object() && ReadText(states[i], "name", where, false) == to) {
                transition.destination = static_cast<int>(i);
            }
        }
        (void)layer;
        if (transition.destination < 0) Fail(where + ".to", "no state '" + to + "' in the layer");
        const nlohmann::json& conditions = ReadList(json, "conditions", where);
        for (size_t i = 0; i < conditions.size(); ++i) {
            const std::string at = where + ".conditions[" + std::to_string(i) + "]";
            RequireObject(conditions[i], at);
            AnimatorCondition condition;
            condition.parameter =
                Parameter(ReadText(conditions[i], "parameter", at, true), at + ".parameter");
            const AnimatorParameterType type = parameters[static_cast<size_t>(condition.parameter)].type;
            const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            const std::string mode = ReadText(conditions[i], "mode", at, false);
            condition.mode = mode.empty() ? AnimatorConditionMode::If : ConditionMode(mode, at + ".mode");
            const bool flagMode =
                condition.mode == AnimatorConditionMode::If || condition.mode == AnimatorConditionMode::IfNot;
            // Flags (Bool, Trigger) go with If and IfNot, numbers with the comparing modes. A
            // condition on a Float that leaves out its mode becomes If and fails here, so numeric
            // conditions must name their mode.
            if (flag != flagMode)
                Fail(at + ".mode",
                     "'" + (mode.empty() ? "If" : mode) + "' does not fit the parameter's type");
            // IfNot on a trigger passes the check above, as a trigger counts as a flag, and is
            // refused here.
            if (type == AnimatorParameterType::Trigger && condition.mode != AnimatorConditionMode::If) {
                Fail(at + ".mode", "a trigger is tested with If only");
            }
            condition.threshold = ReadFloat(conditions[i], "threshold", 0.0f, at);
            transition.conditions.push_back(condition);
        }
        // The mere presence of "exitTime" switches the exit time on. Without it the stored 1.0 is
        // just a filler, and hasExitTime must be asked before the value is used.
        transition.hasExitTime = Member(json, "exitTime") != nullptr;
        transition.exitTime = ReadFloat(json, "exitTime", 1.0f, where);
        transition.duration = std::max(0.0f, ReadFloat(json, "duration", 0.0f, where));
        transition.fixedDuration = ReadBool(json, "fixedDuration", true, where);
        transition.offset = ReadFloat(json, "offset", 0.0f, where);
        transition.canTransitionToSelf = ReadBool(json, "canTransitionToSelf", false, where);
        // With neither a condition nor an exit time, nothing in the file would say when the
        // transition starts.
        if (!transition.hasExitTime && transition.conditions.empty()) {
            Fail(where, "a transition needs conditions or an exit time");
        }
        return transition;
    }

    // Reads everything of a state except its transitions, which ReadLayers adds once all the
    // layer's states are known.
    AnimatorStateDef ReadState(const nlohmann::json& json, const std::string& layerName,
                               const std::string& where) {
        RequireObject(json, where);
        AnimatorStateDef state;
        state.name = ReadText(json, "name", where, true);
        state.tag = ReadText(json, "tag", where, false);
        state.nameHash = AnimatorHash(state.name);
        // Uses the same "<layer>.<state>" form that FindState accepts, so hashes made from either
        // spelling reach the state.
        state.fullPathHash = AnimatorHash(layerName + "." + state.name);
        state.tagHash = AnimatorHash(state.tag);
        state.length = ReadFloat(json, "length", 1.0f, where);
        // Zero and negative lengths are errors, while a positive length below MinStateLength is
        // raised to it, which keeps divisions by the length within bounds.
        if (!(state.length > 0.0f)) Fail(where + ".length", "not a positive number of seconds");
        state.length = std::max(state.length, AnimatorController::MinStateLength);
        state.speed = ReadFloat(json, "speed", 1.0f, where);
        const std::string speedParameter = ReadText(json, "speedParameter", where, false);
        if (!speedParameter.empty()) {
            state.speedParameter = Parameter(speedParameter, where + ".speedParameter");
            // The speed parameter serves as a factor on the state's speed, so an Int or Bool is
            // refused at load.
            if (parameters[static_cast<size_t>(state.speedParameter)].type != AnimatorParameterType::Float) {
                Fail(where + ".speedParameter", "'" + speedParameter + "' is not a float parameter");
            }
        }
        state.loop = ReadBool(json, "loop", false, where);
        if (const nlohmann::json* pose = Member(json, "pose")) {
            RequireObject(*pose, where + ".pose");
            // Each key is a node path, and position and rotation are optional on their own, so an
            // entry may set just one of them. The order of the entries matters later: Parse lists
            // one channel per entry in this same order.
            for (auto it = pose->begin(); it != pose->end(); ++it) {
                const std::string at = where + ".pose." + it.key();
                RequireObject(it.value(), at);
                AnimatorPoseEntry entry;
                entry.path = it.key();
                if (const nlohmann::json* p = Member(it.value(), "position"))
                    entry.position = ReadVector(*p, at + ".position");
                if (const nlohmann::json* r = Member(it.value(), "rotation")) {
                    entry.rotation = Quat::Euler(ReadVector(*r, at + ".rotation"));
                }
                state.pose.push_back(std::move(entry));
            }
        }
        if (const nlohmann::json* v = Member(json, "rootMotion"))
            state.rootVelocity = ReadVector(*v, where + ".rootMotion");
        // Unlike a pose rotation, this stays a plain vector, since it is a rate of turning and not
        // an orientation.
        if (const nlohmann::json* v = Member(json, "rootRotation")) {
            state.rootAngularVelocity = ReadVector(*v, where + ".rootRotation");
        }
        const nlohmann::json& events = ReadList(json, "events", where);
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string at = where + ".events[" + std::to_string(i) + "]";
            RequireObject(events[i], at);
            AnimatorEventDef event;
            event.time = ReadFloat(events[i], "time", 0.0f, at);
            event.message = ReadText(events[i], "message", at, true);
            // An event carries one argument at most. If several are written, "int" wins over
            // "float" and "float" over "string", and the losing ones are not even checked.
            if (const nlohmann::json* v = Member(events[i], "int")) {
                auto number = JsonInput::Number<int>(*v);
                if (!number) Fail(at + ".int", "not a whole number an int holds");
                event.argument = AnimatorEventDef::Argument::Int;
                event.intValue = *number;
            } else if (Member(events[i], "float")) {
                event.argument = AnimatorEventDef::Argument::Float;
                event.floatValue = ReadFloat(events[i], "float", 0.0f, at);
            } else if (Member(events[i], "string")) {
                event.argument = AnimatorEventDef::Argument::String;
                event.stringValue = ReadText(events[i], "string", at, true);
            }
            state.events.push_back(std::move(event));
        }
        // Events are sent in list order, so they are sorted by time here; the stable sort lets
        // events with equal times keep their order in the file.
        std::stable_sort(
            state.events.begin(), state.events.end(),
            [](const AnimatorEventDef& a, const AnimatorEventDef& b) { return a.time < b.time; });
        const nlohmann::json& behaviours = ReadList(json, "behaviours", where);
        for (size_t i = 0; i < behaviours.size(); ++i) {
            const std::string at = where + ".behaviours[" + std::to_string(i) + "]";
            RequireObject(behaviours[i], at);
            const std::string type = ReadText(behaviours[i], "type", at, true);
            std::unique_ptr<StateMachineBehaviour> behaviour = StateBehaviourRegistry::Create(type);
            if (!behaviour) Fail(at + ".type", "unknown state behaviour type '" + type + "'");
            // A behaviour's Load may throw any standard exception, but Parse catches only
            // controller and JSON errors. Rethrowing through Fail keeps other kinds from escaping
            // the parse and adds the field path to the message.
            try {
                behaviour->Load(behaviours[i]);
            } catch (const std::exception& e) {
                Fail(at, std::string("settings of '") + type + "' do not load: " + e.what());
            }
            state.behaviours.push_back(std::move(behaviour));
        }
        return state;
    }

    // Reads each layer in two passes, states first and transitions second, because a transition
    // may lead to a state further down the list. A layer's position in the file becomes its index.
    void ReadLayers(const nlohmann::json& root) {
        const nlohmann::json& list = ReadList(root, "layers", "layers");
        if (list.empty()) Fail("layers", "a controller needs at least one layer");
        for (size_t l = 0; l < list.size(); ++l) {
            const std::string where = "layers[" + std::to_string(l) + "]";
            RequireObject(list[l], where);
            AnimatorLayerDef layer;
            layer.name = ReadText(list[l], "name", where, true);
            // Layers after the first start at weight 0 unless the file gives a weight, so an added
            // layer has no influence until it is raised.
            layer.weight = ReadFloat(list[l], "weight", l == 0 ? 1.0f : 0.0f, where);
            layer.ikPass = ReadBool(list[l], "ikPass", false, where);
            const nlohmann::json& states = ReadList(list[l], "states", where);
            if (states.empty()) Fail(where + ".states", "a layer needs at least one state");
            for (size_t s = 0; s < states.size(); ++s) {
                layer.states.push_back(
                    ReadState(states[s], layer.name, where + ".states[" + std::to_string(s) + "]"));
                // State names must be unique within a layer, as transitions and FindState identify
                // a state by name. Two layers may use the same state name.
                for (size_t o = 0; o < s; ++o) {
                    if (layer.states[o].name == layer.states[s].name) {
                        Fail(where + ".states[" + std::to_string(s) + "].name",
                             "'" + layer.states[s].name + "' used twice");
                    }
                }
            }
            for (size_t s = 0; s < states.size(); ++s) {
                const std::string at = where + ".states[" + std::to_string(s) + "]";
                const nlohmann::json& transitions = ReadList(states[s], "transitions", at);
                for (size_t t = 0; t < transitions.size(); ++t) {
                    layer.states[s].transitions.push_back(ReadTransition(
                        transitions[t], layer, list[l], at + ".transitions[" + std::to_string(t) + "]"));
                }
            }
            const nlohmann::json& any = ReadList(list[l], "anyState", where);
            for (size_t t = 0; t < any.size(); ++t) {
                layer.anyStateTransitions.push_back(
                    ReadTransition(any[t], layer, list[l], where + ".anyState[" + std::to_string(t) + "]"));
            }
            const std::string defaultState = ReadText(list[l], "defaultState", where, false);
            // Goes through FindState, so both "Idle" and "Base.Idle" work for a layer "Base".
            // Without the field the first state is the default, which exists because an empty
            // state list was refused above.
            layer.defaultState = defaultState.empty() ? 0 : layer.FindState(defaultState);
            if (layer.defaultState < 0) Fail(where + ".defaultState", "no state '" + defaultState + "'");
            for (const auto& other : layers) {
                if (other.name == layer.name) Fail(where + ".name", "'" + layer.name + "' used twice");
            }
            layers.push_back(std::move(layer));
        }
    }
};

// An entry counts only while its generation equals the current resource generation; an older one
// stays in the map unused until a successful load replaces it.
struct CacheEntry {
    std::shared_ptr<const AnimatorController> controller;
    uint64_t generation = 0;
};

std::map<std::string, CacheEntry, std::less<>>& Cache() {
    static std::map<std::string, CacheEntry, std::less<>> cache;
    return cache;
}

}  // namespace

// Returns null and fills error on failure, leaving the half-read builder behind; on success error
// is not touched. The controller is built only after both read steps have passed.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const nlohmann::json& json,
                                                                    std::string path, std::string& error) {
    if (!json.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    Builder builder;
    try {
        builder.ReadParameters(json);
        builder.ReadLayers(json);
    } catch (const ControllerError& e) {
        error = e.what();
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->path_ = std::move(path);
    controller->parameters_ = std::move(builder.parameters);
    controller->layers_ = std::move(builder.layers);
    for (size_t i = 0; i < controller->parameters_.size(); ++i) {
        controller->parameterIndex_.emplace_back(controller->parameters_[i].hash, static_cast<int>(i));
    }
    // FindParameter searches this table by halving, so it must stay sorted by hash. The parameter
    // list itself keeps file order, as stored indices depend on it.
    std::sort(controller->parameterIndex_.begin(), controller->parameterIndex_.end());
    for (const auto& layer : controller->layers_) {
        auto& perState = controller->poseChannels_.emplace_back();
        for (const auto& state : layer.states) {
            auto& channels = perState.emplace_back();
            for (const auto& entry : state.pose) {
                // Gives each distinct node path one number shared by all layers and states, so a
                // node posed by several states is one channel. If state A poses "Hips" and
                // "Hips/Spine" and state B only "Hips/Spine", the paths are those two, A gets
                // channels 0 and 1, and B gets 1.
                auto it = std::find(controller->posePaths_.begin(), controller->posePaths_.end(), entry.path);
                if (it == controller->posePaths_.end()) {
                    controller->posePaths_.push_back(entry.path);
                    // Adding a path may move the vector's storage and invalidate the iterator, so
                    // it is taken anew.
                    it = controller->posePaths_.end() - 1;
                }
                channels.push_back(static_cast<int>(it - controller->posePaths_.begin()));
            }
        }
    }
    return controller;
}

// Callers asking for the same path within one resource generation share a single controller. A
// failure is logged and not cached, so the next call tries the file again.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    auto& cache = Cache();
    // Taken before the file is read: if the generation changes during the load, the entry carries
    // the old number and the next call reads the file again.
    const uint64_t generation = Resources::Generation();
    if (auto it = cache.find(path); it != cache.end() && it->second.generation == generation) {
        return it->second.controller;
    }
    std::optional<nlohmann::json> json = Resources::LoadJson(path);
    if (!json) {
        Log::Error("Animator controller '{}' not found or not readable", path);
        return nullptr;
    }
    std::string error;
    auto controller = Parse(*json, std::string(path), error);
    if (!controller) {
        Log::Error("Animator controller '{}' does not load: {}", path, error);
        return nullptr;
    }
    cache[std::string(path)] = CacheEntry{controller, generation};
    return controller;
}

// Drops only the cache's own references; a controller still held by an animator lives on until its
// last holder lets go.
void AnimatorController::ClearCache() {
    Cache().clear();
}

int AnimatorController::FindParameter(int hash) const {
    // Indices start at 0, so the pair with -1 sorts before every real entry of the hash and the
    // search lands on the first of them. If the hash is absent it lands on a larger one or the
    // end, and the result is -1.
    auto it = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), std::make_pair(hash, -1));
    return it != parameterIndex_.end() && it->first == hash ? it->second : -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Entry i is the channel of the state's pose entry i, an index into the shared path list. Both
// arguments must be valid indices, as they are not checked here.
const std::vector<int>& AnimatorController::PoseChannels(int layer, int state) const {
    return poseChannels_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
}

}  // namespace engine
