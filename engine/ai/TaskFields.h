#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/ai/BBParameter.h"
#include "engine/core/JsonInput.h"
#include "engine/template/FieldReader.h"

namespace engine {

/// What a task declares of itself: its plain settings and its blackboard parameters, by name. A task's
/// `Fields(TaskFields&)` lists them; the graph loader uses the same list to read a node's settings, to
/// report unknown settings and bad values, and to bind the parameters to the owner's blackboard.
/// In a graph file a parameter is a value (`"keepDistance": 3`) or a link (`"TargetMotor": {"link":
/// "Target"}`; `{"link": ""}` leaves it unset).
class TaskFields {
public:
    /// One linked parameter: the setting, the variable and the parameter's type.
    struct Link {
        std::string setting;
        std::string variable;
        std::type_index type;
    };

    /// Reads settings from a node's "settings" object; problems are appended with the prefix.
    TaskFields(const nlohmann::json* settings, std::vector<std::string>* problems, std::string prefix);
    /// Binds parameters to a blackboard; problems are appended with the prefix.
    TaskFields(Blackboard* blackboard, std::vector<std::string>* problems, std::string prefix);

    /// A plain setting. An enum takes any integer of its underlying type here: give it a range.
    template <typename T>
    void Setting(std::string_view name, T& value);
    /// A plain number or enum setting that must lie in [min, max] (an enum by its underlying values, so
    /// `Setting("TipType", type_, EnemyHighTipType::DependOnWeapon, EnemyHighTipType::Strafe)`). A value
    /// outside is a bad value ("bad value 9 (out of range 0 to 4)") and the setting keeps its default.
    template <typename T>
    void Setting(std::string_view name, T& value, std::type_identity_t<T> min, std::type_identity_t<T> max);
    /// A blackboard parameter.
    template <typename T>
    void Param(std::string_view name, BBParameter<T>& parameter);

    /// While reading a node's settings: whether they give the named setting (false while binding).
    bool Has(std::string_view name) const;
    /// True while reading a node's settings, false while binding parameters to a blackboard.
    bool Reading() const { return blackboard_ == nullptr; }
    /// Reports a problem with the named setting (graph loading logs it; validation lists it).
    void Problem(std::string_view name, std::string_view what);

    /// One blackboard parameter as declared: its setting name and value type.
    struct Parameter {
        std::string name;
        std::type_index type;
    };
    /// While reading a node's settings: the blackboard parameters declared so far (linked or not).
    const std::vector<Parameter>& Parameters() const { return parameters_; }
    /// The names declared so far.
    const std::vector<std::string>& Declared() const { return declared_; }
    /// The links read so far.
    const std::vector<Link>& Links() const { return links_; }

private:
    template <typename T>
    bool ReadValue(const nlohmann::json& json, T& value) const;
    const nlohmann::json* Find(std::string_view name) const;

    const nlohmann::json* settings_ = nullptr;
    Blackboard* blackboard_ = nullptr;
    std::vector<std::string>* problems_ = nullptr;
    std::string prefix_;
    std::vector<std::string> declared_;
    std::vector<Link> links_;
    std::vector<Parameter> parameters_;
};

template <typename T>
bool TaskFields::ReadValue(const nlohmann::json& json, T& value) const {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) return false;
        value = json.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (!json.is_number_integer()) return false;
        auto read = JsonInput::Number<std::underlying_type_t<T>>(json);
        if (!read) return false;
        value = static_cast<T>(*read);
    } else if constexpr (std::is_arithmetic_v<T>) {
        if constexpr (std::is_integral_v<T>) {
            if (!json.is_number_integer()) return false;
        }
        auto read = JsonInput::Number<T>(json);
        if (!read) return false;
        value = *read;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) return false;
        value = json.get<std::string>();
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        auto read = FieldReader::ReadVector(json, value);
        if (!read) return false;
        value = *read;
    } else if constexpr (detail::IsNullable<T>::value) {
        if (!json.is_null()) return false;  // references only come through links
        value = T{};
    } else if constexpr (requires { json.get<T>(); }) {
        try {
            value = json.get<T>();
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    } else {
        return false;
    }
    return true;
}

template <typename T>
void TaskFields::Setting(std::string_view name, T& value) {
    declared_.emplace_back(name);
    if (const nlohmann::json* json = Find(name)) {
        if (!ReadValue(*json, value)) Problem(name, "bad value " + json->dump());
    }
}

template <typename T>
void TaskFields::Setting(std::string_view name, T& value, std::type_identity_t<T> min,
                         std::type_identity_t<T> max) {
    static_assert((std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>,
                  "a ranged setting is a number or an enum");
    declared_.emplace_back(name);
    const nlohmann::json* json = Find(name);
    if (!json) return;
    auto order = [](T v) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<std::underlying_type_t<T>>(v);
        } else {
            return v;
        }
    };
    T read = value;
    if (!ReadValue(*json, read)) {
        Problem(name, "bad value " + json->dump());
        return;
    }
    if (order(read) < order(min) || order(read) > order(max)) {
        Problem(name, "bad value " + json->dump() + " (out of range " + nlohmann::json(order(min)).dump() +
                          " to " + nlohmann::json(order(max)).dump() + ")");
        return;
    }
    value = read;
}

template <typename T>
void TaskFields::Param(std::string_view name, BBParameter<T>& parameter) {
    declared_.emplace_back(name);
    if (blackboard_) {
        if (!parameter.Bind(*blackboard_)) {
            Problem(name, "bad variable link: \"" + parameter.Name() + "\" holds " +
                              BlackboardTypes::NameOf(blackboard_->FindAny(parameter.Name())->Type()) +
                              ", not " + BlackboardTypes::NameOf(typeid(T)));
        }
        return;
    }
    parameters_.push_back({std::string(name), typeid(T)});
    const nlohmann::json* json = Find(name);
    if (!json) return;
    if (json->is_object() && json->contains("link")) {
        const nlohmann::json& link = (*json)["link"];
        if (!link.is_string() && !link.is_null()) {
            Problem(name, "bad variable link " + link.dump());
            return;
        }
        parameter.Link(link.is_string() ? link.get<std::string>() : std::string());
        if (parameter.IsLinked()) links_.push_back({std::string(name), parameter.Name(), typeid(T)});
        return;
    }
    T value = parameter.OwnValue();
    if (!ReadValue(*json, value)) {
        Problem(name, "bad value " + json->dump());
        return;
    }
    parameter.SetValue(std::move(value));
}

}  // namespace engine
