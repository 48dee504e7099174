/*
 * Applies a settings object to the global layer names and sorting layers. Load fetches the JSON
 * and passes it to Apply, which hands each key that is present to its own helper. The two differ
 * on bad input: layer names are applied one by one, skipping the bad ones, while the sorting list
 * is taken whole or refused. Each result is folded into one flag.
 */
#include "engine/template/LayerSettings.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SortingLayer.h"

namespace engine {
namespace {

using nlohmann::json;

bool ApplyLayers(const json& layers, std::string_view source) {
    if (!layers.is_object()) {
        Log::Error("'{}': layers must be an object of index to name, not {}", source, layers.dump());
        return false;
    }
    // Runs after the shape check, so a value that is not an object leaves the names alone, and
    // before the loop, so earlier names missing from the new object are dropped.
    LayerMask::ResetNames();
    bool clean = true;
    for (const auto& [key, name] : layers.items()) {
        int layer = -1;
        auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), layer);
        // from_chars stops at the first character that is not part of the number, so comparing
        // `end` with the end of the key rejects "8a" while "8" gives 8.
        if (error != std::errc() || end != key.data() + key.size() || !name.is_string()) {
            Log::Error("'{}': layers.{} must be a layer index naming a text, not {}", source, key,
                       name.dump());
            clean = false;
            continue;
        }
        // The call stands left of && so that it still runs after an earlier entry has cleared the
        // flag.
        clean = LayerMask::SetLayerName(layer, name.get<std::string>()) && clean;
    }
    return clean;
}

bool ApplySortingLayers(const json& layers, std::string_view source) {
    if (!layers.is_array()) {
        Log::Error("'{}': sortingLayers must be a list, not {}", source, layers.dump());
        return false;
    }
    // Collected in full before Define is called, so one bad entry returns early with the current
    // sorting layers untouched.
    std::vector<SortingLayer::Entry> entries;
    for (size_t i = 0; i < layers.size(); ++i) {
        const json& entry = layers[i];
        auto name = entry.find("name");
        auto id = entry.find("id");
        // On a value that is not an object, find returns end(), so the two lookups above are valid
        // before this test.
        if (!entry.is_object() || name == entry.end() || !name->is_string() || id == entry.end() ||
            !id->is_number_integer()) {
            Log::Error("'{}': sortingLayers[{}] needs a text \"name\" and an integer \"id\": {}", source, i,
                       entry.dump());
            return false;
        }
        entries.push_back({name->get<std::string>(), id->get<int>()});
    }
    if (SortingLayer::Define(std::move(entries))) return true;
    Log::Error("'{}': sortingLayers refused; the sorting layers stay as they were", source);
    return false;
}

}  // namespace

bool LayerSettings::Load(std::string_view path) {
    std::optional<json> settings = Resources::LoadJson(path);
    if (!settings) {
        Log::Debug("No layer settings at '{}'", path);
        return false;
    }
    if (!settings->is_object()) {
        Log::Error("'{}': layer settings are a {}, not an object", path, settings->type_name());
        return false;
    }
    return Apply(*settings, path);
}

bool LayerSettings::Apply(const json& settings, std::string_view source) {
    if (!settings.is_object()) {
        Log::Error("'{}': layer settings are a {}, not an object", source, settings.type_name());
        return false;
    }
    bool clean = true;
    // Without the key the helper is not run and the current names stay.
    if (auto layers = settings.find("layers"); layers != settings.end()) clean = ApplyLayers(*layers, source);
    if (auto sorting = settings.find("sortingLayers"); sorting != settings.end())
        clean = ApplySortingLayers(*sorting, source) && clean;
    return clean;
}

}  // namespace engine
