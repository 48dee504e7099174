#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

/// Reads the game's layer names and sorting layers from a settings file (the App loads
/// "Settings/Layers" at start-up):
///
///     {"layers": {"8": "Ground", "9": "Character"},
///      "sortingLayers": [{"name": "Background", "id": 3}, {"name": "Default", "id": 0}]}
///
/// "layers" maps a layer index (0..31, as text) to its name; "sortingLayers" lists the sorting layers
/// back to front. Problems are logged naming the file and the key, and the rest still loads.
class LayerSettings {
public:
    /// Loads the file at a resource path; false (nothing changed) when it is missing or not a JSON object.
    static bool Load(std::string_view path = "Settings/Layers");
    /// Applies a parsed settings object: the layer names are replaced as a whole (layer 0 stays
    /// "Default"), and so are the sorting layers when the key is present. False when anything was refused.
    static bool Apply(const nlohmann::json& settings, std::string_view source);
};

}  // namespace engine
