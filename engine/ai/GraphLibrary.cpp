/*
 * Turns a graph name into a parsed JSON definition and remembers the outcome, so that the runners
 * of one graph share a single definition. A registered graph is found before a file of the same
 * name. A file graph goes through a trial build by GraphBuilder without an owner, which only
 * collects problems; the built instance is thrown away and just the definition is kept. Validate
 * and Describe rely on the same trial build but store nothing in the cache.
 */
#include "engine/ai/GraphLibrary.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphNodes.h"
#include "engine/ai/GraphOwner.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/template/ComponentRegistry.h"

namespace engine {

namespace {

// A null pointer in either map records a failure, which differs from a name that is absent.
// std::less<> lets find take a string_view without building a string first.
struct Cache {
    std::map<std::string, std::shared_ptr<const GraphAsset>, std::less<>> loaded;
    std::map<std::string, std::shared_ptr<const GraphAsset>, std::less<>> registered;
    uint64_t generation = 0;
};

// A changed resource generation empties only the loaded files and their remembered failures.
// Registered graphs do not come from files, so they stay.
Cache& TheCache() {
    static Cache cache;
    if (cache.generation != Resources::Generation()) {
        cache.loaded.clear();
        cache.generation = Resources::Generation();
    }
    return cache;
}

// "Guard" becomes "Graphs/Guard", while "Enemies/Guard" stays as it is; no file extension is
// added.
std::string ResourcePath(std::string_view name) {
    return name.find('/') == std::string_view::npos ? "Graphs/" + std::string(name) : std::string(name);
}

// Does not look at the loaded map, so Validate by name reads the file anew even when Load has
// cached it. A null result comes with error filled in.
std::shared_ptr<const nlohmann::json> ReadDefinition(std::string_view name, std::string& error) {
    Cache& cache = TheCache();
    if (auto it = cache.registered.find(name); it != cache.registered.end()) {
        if (it->second) return it->second->definition;
        error = "Graph \"" + std::string(name) + "\": nested deeper than " +
                std::to_string(GraphBuilder::MaxDepth) + " levels";
        return nullptr;
    }
    const std::string path = ResourcePath(name);
    std::optional<std::string> text = Resources::LoadText(path);
    if (!text) {
        error = "Graph \"" + std::string(name) + "\": no graph file " + path;
        return nullptr;
    }
    std::string reason;
    std::optional<nlohmann::json> json = JsonInput::Parse<nlohmann::json>(*text, reason);
    if (!json) {
        error = "Graph \"" + std::string(name) + "\": cannot parse " + path + ": " + reason;
        return nullptr;
    }
    return std::make_shared<const nlohmann::json>(std::move(*json));
}

}  // namespace

std::shared_ptr<const GraphAsset> GraphLibrary::Load(std::string_view name) {
    Cache& cache = TheCache();
    if (auto it = cache.registered.find(name); it != cache.registered.end()) return it->second;
    if (auto it = cache.loaded.find(name); it != cache.loaded.end()) return it->second;
    std::string error;
    std::shared_ptr<const nlohmann::json> definition = ReadDefinition(name, error);
    // A graph that fails is remembered as failed until the resources change, so the enemies that keep
    // asking for it do not repeat its error lines at every spawn.
    if (!definition) {
        Log::Error(error);
        cache.loaded.emplace(std::string(name), nullptr);
        return nullptr;
    }
    std::vector<std::string> problems;
    GraphBuilder builder(std::string(name), problems);
    const bool usable = builder.Build(*definition, nullptr, nullptr) != nullptr;
    // Build can succeed although a type is unknown: a transition whose condition has an unknown
    // type is dropped while the states remain. The unknown type is therefore tested on its own.
    if (!builder.UnknownType().empty() || !usable) {
        for (const std::string& problem : problems) Log::Error(problem);
        cache.loaded.emplace(std::string(name), nullptr);
        return nullptr;
    }
    for (const std::string& problem : problems) Log::Warning(problem);
    auto asset = std::make_shared<GraphAsset>(GraphAsset{std::string(name), definition});
    cache.loaded.emplace(std::string(name), asset);
    return asset;
}

void GraphLibrary::Register(std::string name, nlohmann::json definition) {
    // Registered graphs load as given, without a build at Load, so the one limit every walk of them
    // relies on is checked here: a definition too deep is reported now and its name loads as null.
    if (GraphBuilder::TooDeep(definition)) {
        Log::Error("Graph \"{}\": nested deeper than {} levels", name, GraphBuilder::MaxDepth);
        TheCache().registered[std::move(name)] = nullptr;
        return;
    }
    // The asset takes a copy of the name, because the statement after it moves the name into the
    // map key.
    auto asset = std::make_shared<GraphAsset>(
        GraphAsset{name, std::make_shared<const nlohmann::json>(std::move(definition))});
    TheCache().registered[std::move(name)] = std::move(asset);
}

std::vector<std::string> GraphLibrary::Validate(const nlohmann::json& definition, std::string_view name) {
    std::vector<std::string> problems;
    GraphBuilder builder(std::string(name), problems);
    builder.Build(definition, nullptr, nullptr);
    return problems;
}

std::vector<std::string> GraphLibrary::Validate(std::string_view name) {
    std::string error;
    std::shared_ptr<const nlohmann::json> definition = ReadDefinition(name, error);
    if (!definition) return {error};
    return Validate(*definition, name);
}

GraphDescription GraphLibrary::Describe(const nlohmann::json& definition) {
    GraphDescription description;
    std::vector<std::string> problems;
    GraphBuilder builder(std::string(), problems);
    // Must come before Build, which fills the description while it walks the definition. The
    // problems are collected only because the builder needs a list for them.
    builder.DescribeInto(&description);
    builder.Build(definition, nullptr, nullptr);
    return description;
}

void GraphLibrary::RegisterComponentTypes() {
    ComponentRegistry::Register<GraphOwner>("GraphOwner");
    ComponentRegistry::Register<Blackboard>("Blackboard");
}

void GraphLibrary::Clear() {
    TheCache().loaded.clear();
    TheCache().registered.clear();
}

}  // namespace engine
