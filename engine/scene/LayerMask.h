#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The names of the 32 node layers (Node::Layer) and layer masks built from names. The game names its
/// layers at start-up (LayerSettings reads them from "Settings/Layers"); layer 0 is always "Default".
/// A mask has bit n set for layer n, the form physics queries take.
class LayerMask {
public:
    /// Number of layers.
    static constexpr int kLayerCount = 32;

    /// The layer with the name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    /// The name of a layer ("" when it has none or lies outside 0..31).
    static const std::string& LayerToName(int layer);
    /// The mask of the named layers. A name no layer has adds nothing, with a warning naming it.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    /// The mask of the named layers (as above).
    static uint32_t GetMask(const std::vector<std::string>& names);
    /// Names a layer (replacing its old name). Refused with an error line, returning false, for a layer
    /// outside 0..31, an empty name, renaming layer 0, or a name another layer has.
    static bool SetLayerName(int layer, std::string name);
    /// Forgets every name but "Default".
    static void ResetNames();
};

}  // namespace engine
