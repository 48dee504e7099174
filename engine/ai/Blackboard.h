#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Finite.h"
#include "engine/scene/Component.h"

namespace engine {

namespace detail {
/// The value types whose writes refuse NaN and infinity (see Finite.h).
template <typename T>
inline constexpr bool kFiniteChecked =
    std::is_floating_point_v<T> || std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
    std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat>;
}  // namespace detail

/// One named, typed value of a blackboard.
class VariableBase {
public:
    virtual ~VariableBase() = default;
    /// The variable's name.
    const std::string& Name() const { return name_; }
    /// The type of its value.
    virtual std::type_index Type() const = 0;
    /// A copy with the same name and value.
    virtual std::unique_ptr<VariableBase> Clone() const = 0;

protected:
    explicit VariableBase(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

/// A variable holding a T.
template <typename T>
class Variable : public VariableBase {
public:
    explicit Variable(std::string name, T initial = T{})
        : VariableBase(std::move(name)), value(std::move(initial)) {}
    ~Variable() override {
        if (warned_) ForgetNonFinite(this);
    }
    std::type_index Type() const override { return typeid(T); }
    std::unique_ptr<VariableBase> Clone() const override {
        return std::make_unique<Variable<T>>(Name(), value);
    }
    /// Writes the value; a NaN or infinite one is refused (false, the value stays, a warning once).
    bool Assign(T newValue) {
        if constexpr (detail::kFiniteChecked<T>) {
            if (!IsFinite(newValue)) {
                warned_ = true;
                WarnNonFinite(this, "Blackboard", Name());
                return false;
            }
        }
        value = std::move(newValue);
        return true;
    }
    /// The value; linked task parameters read it directly and write it through Assign. Code that writes
    /// it directly bypasses the finite check.
    T value;

private:
    bool warned_ = false;
};

/// The named, typed variables shared by every graph of one owner (all graphs of a character use the same
/// one). Variables keep their address for the blackboard's life, so linked parameters hold on to them.
class Blackboard : public ComponentOf<Blackboard> {
public:
    Blackboard() = default;
    /// Copies every variable.
    Blackboard(const Blackboard& other);
    ~Blackboard() override;

    /// The variable of that name when it holds a T (null when missing or of another type).
    template <typename T>
    Variable<T>* Find(std::string_view name) const;
    /// The variable of that name, created with a default T when missing; null when it holds another type.
    template <typename T>
    Variable<T>* Ensure(std::string_view name);
    /// The value of a variable, or fallback when missing or of another type.
    template <typename T>
    T GetValue(std::string_view name, T fallback = T{}) const;
    /// Sets a variable, creating it when missing; false (nothing written) when it holds another type, or
    /// when the value is a NaN or infinite float or vector (the old value stays, a warning once per
    /// blackboard and variable in builds with checks).
    template <typename T>
    bool SetValue(std::string_view name, T value);
    /// The variable of that name of any type (null when missing).
    VariableBase* FindAny(std::string_view name) const;
    /// Adds a variable; false when the name is taken.
    bool Add(std::unique_ptr<VariableBase> variable);
    /// Number of variables.
    int Count() const { return static_cast<int>(variables_.size()); }

private:
    std::vector<std::unique_ptr<VariableBase>> variables_;
    bool warned_ = false;
};

/// The value types graph files may declare blackboard variables of, by name. "bool", "int", "float",
/// "string" and "vec3" are built in; game code registers its own (values of those start at their default).
class BlackboardTypes {
public:
    /// Makes a variable of the type with a value from JSON (null JSON: the default); throws on a bad value.
    using Factory =
        std::function<std::unique_ptr<VariableBase>(std::string name, const nlohmann::json& value)>;

    /// Registers T under a name; JSON values are read with nlohmann's conversion when T has one.
    template <typename T>
    static void Register(std::string typeName);
    /// Registers a type by factory.
    static void Register(std::string typeName, std::type_index type, Factory factory);
    /// The factory of a type name (null when unknown).
    static const Factory* Find(std::string_view typeName);
    /// The registered type of a name (void when unknown).
    static std::type_index TypeOf(std::string_view typeName);
    /// The registered name of a type, else a readable C++ name.
    static std::string NameOf(std::type_index type);
};

template <typename T>
Variable<T>* Blackboard::Find(std::string_view name) const {
    VariableBase* variable = FindAny(name);
    return variable && variable->Type() == typeid(T) ? static_cast<Variable<T>*>(variable) : nullptr;
}

template <typename T>
Variable<T>* Blackboard::Ensure(std::string_view name) {
    if (VariableBase* variable = FindAny(name)) {
        return variable->Type() == typeid(T) ? static_cast<Variable<T>*>(variable) : nullptr;
    }
    auto created = std::make_unique<Variable<T>>(std::string(name));
    Variable<T>* raw = created.get();
    variables_.push_back(std::move(created));
    return raw;
}

template <typename T>
T Blackboard::GetValue(std::string_view name, T fallback) const {
    const Variable<T>* variable = Find<T>(name);
    return variable ? variable->value : fallback;
}

template <typename T>
bool Blackboard::SetValue(std::string_view name, T value) {
    if constexpr (detail::kFiniteChecked<T>) {
        if (!IsFinite(value)) {
            if (Variable<T>* variable = Find<T>(name)) return variable->Assign(value);
            warned_ = true;
            WarnNonFinite(this, "Blackboard", name);
            return false;
        }
    }
    Variable<T>* variable = Ensure<T>(name);
    if (!variable) return false;
    variable->value = std::move(value);
    return true;
}

template <typename T>
void BlackboardTypes::Register(std::string typeName) {
    Register(std::move(typeName), typeid(T), [](std::string name, const nlohmann::json& value) {
        auto variable = std::make_unique<Variable<T>>(std::move(name));
        if constexpr (requires { value.get<T>(); }) {
            if (!value.is_null()) variable->value = value.get<T>();
        }
        return std::unique_ptr<VariableBase>(std::move(variable));
    });
}

}  // namespace engine
