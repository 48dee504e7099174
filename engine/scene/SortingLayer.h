#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// The sorting layers renderers draw in, back to front. Each has a name, a unique id (what components
/// keep, like a renderer's sorting layer) and a value, its place in the order: a renderer on a layer of
/// higher value draws over one of lower value. "Default" (id 0) always exists; the game defines the rest
/// at start-up (LayerSettings reads them from "Settings/Layers").
class SortingLayer {
public:
    /// One sorting layer: name and id.
    struct Entry {
        std::string name;
        int id = 0;
    };

    /// The id of the named layer, or -1 when there is none.
    static int NameToId(std::string_view name);
    /// The name of the layer with the id ("" when there is none).
    static const std::string& IdToName(int id);
    /// True when a layer has the id.
    static bool IsValid(int id);
    /// The value (place in the order) of the layer with the id; an unknown id sorts as "Default".
    static int GetLayerValueFromId(int id);
    /// The value of the named layer; an unknown name sorts as "Default".
    static int GetLayerValueFromName(std::string_view name);
    /// The layers, back to front.
    static const std::vector<Entry>& Layers();
    /// Replaces the layers by these, back to front. "Default" is added last (front) when missing. Refused
    /// with an error line (keeping the old layers) when a name is empty or repeated, an id is negative or
    /// repeated, or "Default" has an id other than 0 or another layer takes id 0.
    static bool Define(std::vector<Entry> layersBackToFront);
    /// Only "Default" is left.
    static void Reset();
};

}  // namespace engine
