/*
 * Turns JSON component entries into live components through a process-wide table of factories and
 * loaders keyed by type name. Registration must come first; AddFromJson then looks the type up,
 * makes the component, runs its loader inside a FieldReader scope and hands ownership to the node.
 * The table has no lock of its own.
 */
#include "engine/template/ComponentRegistry.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {
namespace {

using nlohmann::json;

struct Entry {
    ComponentRegistry::Factory factory;
    ComponentRegistry::Loader loader;
};

// The function-local static is built on first use, so registrations made during static
// initialisation find a ready map. std::less<> lets find take a string_view directly.
std::map<std::string, Entry, std::less<>>& Types() {
    static std::map<std::string, Entry, std::less<>> types;
    return types;
}

}  // namespace

void ComponentRegistry::Register(std::string name, Factory factory, Loader loader) {
    Types()[std::move(name)] = Entry{std::move(factory), std::move(loader)};
}

void ComponentRegistry::Unregister(std::string_view name) {
    auto& types = Types();
    if (auto it = types.find(name); it != types.end()) types.erase(it);
}

bool ComponentRegistry::IsRegistered(std::string_view name) {
    return Types().find(name) != Types().end();
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Types()) names.push_back(name);
    return names;
}

Component* ComponentRegistry::AddFromJson(Node& node, const json& entry, std::string_view source) {
    if (!entry.is_object()) {
        Log::Error("Component entry of '{}' in '{}' is not an object", node.Name(), source);
        return nullptr;
    }
    auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string()) {
        Log::Error("Component entry of '{}' in '{}' has no type name", node.Name(), source);
        return nullptr;
    }
    const std::string& type = typeIt->get_ref<const std::string&>();
    auto found = Types().find(type);
    if (found == Types().end()) {
        Log::Error("Unknown component type '{}' on '{}' in '{}'", type, node.Name(), source);
        return nullptr;
    }
    std::unique_ptr<Component> component = found->second.factory();
    if (!component) return nullptr;
    // The scope keeps views, not copies; `type` refers into `entry`, which outlives it. Node
    // references go to the enclosing scope's collector.
    FieldReader::Scope scope(source, type);
    // A loader that throws does not discard the component: fields read before the throw keep their
    // values and it is still added.
    try {
        found->second.loader(*component, entry);
    } catch (const std::exception& e) {
        Log::Error("Component '{}' on '{}' in '{}' failed to load its fields: {}", type, node.Name(), source,
                   e.what());
    }
    // Applied before AddComponent, so the node receives the component with its configured state.
    if (auto enabled = entry.find("enabled"); enabled != entry.end() && enabled->is_boolean()) {
        component->SetEnabled(enabled->get<bool>());
    }
    return node.AddComponent(std::move(component));
}

}  // namespace engine
