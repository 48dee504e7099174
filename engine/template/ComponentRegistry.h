#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Node;

/// The component types that templates and scene files may name: each type name maps to a factory and a
/// field loader. An entry {"type": "TypeName", "enabled": true, ...fields} adds a new component of that
/// type to a node and loads its configured fields by name (missing fields keep the defaults of the
/// type's constructor). Register before loading the templates that use a type.
class ComponentRegistry {
public:
    /// Makes a new component of a type.
    using Factory = std::function<std::unique_ptr<Component>()>;
    /// Loads the configured fields of an entry into a component.
    using Loader = std::function<void(Component& component, const nlohmann::json& fields)>;

    /// Registers T under the name; T is default-constructible and, when it has
    /// `void Load(const nlohmann::json& fields)`, that loads its fields. Registering a name again replaces
    /// it.
    template <typename T>
    static void Register(std::string name);
    /// Registers T under the name with a field loader of its own.
    template <typename T>
    static void Register(std::string name, std::function<void(T&, const nlohmann::json&)> loader);
    /// Registers a type by factory and loader.
    static void Register(std::string name, Factory factory, Loader loader);
    /// Forgets a type name.
    static void Unregister(std::string_view name);
    /// True when the name is registered.
    static bool IsRegistered(std::string_view name);
    /// Every registered type name, sorted.
    static std::vector<std::string> TypeNames();

    /// Adds the component an entry describes to the node, loads its fields and applies "enabled". An
    /// unknown or missing type, or a loader that fails, is logged as an error naming the type and the
    /// source (template or scene path); returns the component, or null when none was added.
    static Component* AddFromJson(Node& node, const nlohmann::json& entry, std::string_view source);
};

template <typename T>
void ComponentRegistry::Register(std::string name) {
    Register<T>(std::move(name), [](T& component, const nlohmann::json& fields) {
        if constexpr (requires { component.Load(fields); }) component.Load(fields);
    });
}

template <typename T>
void ComponentRegistry::Register(std::string name, std::function<void(T&, const nlohmann::json&)> loader) {
    Register(
        std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
        [loader = std::move(loader)](Component& component, const nlohmann::json& fields) {
            loader(static_cast<T&>(component), fields);
        });
}

}  // namespace engine
