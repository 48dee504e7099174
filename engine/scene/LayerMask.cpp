/*
 * Keeps one table of 32 layer names shared by the whole program and turns names into layer numbers
 * and bit masks. Lookups, masks and renames go through the same table, which is built with only
 * layer 0 named the first time it is asked for. An empty string marks a layer without a name.
 */
#include "engine/scene/LayerMask.h"

#include <array>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kDefaultName = "Default";

std::array<std::string, LayerMask::kLayerCount>& Names() {
    static std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> initial;
        initial[0] = kDefaultName;
        return initial;
    }();
    return names;
}

// Serves both GetMask overloads, as string views and strings alike read as string_view. Names of
// layers 3 and 5 give 8 | 32 = 40, and a repeated name changes nothing.
template <typename Names>
uint32_t MaskOf(const Names& names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = LayerMask::NameToLayer(name);
        if (layer < 0) {
            Log::Warning("LayerMask: no layer is named '{}'", name);
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (names[layer] == name) return layer;
    }
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? Names()[layer] : none;
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return MaskOf(names);
}

uint32_t LayerMask::GetMask(const std::vector<std::string>& names) {
    return MaskOf(names);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    ENGINE_CHECK_V(layer >= 0 && layer < kLayerCount, false, "SetLayerName: layer {} is outside 0..31",
                   layer);
    ENGINE_CHECK_V(!name.empty(), false, "SetLayerName: empty name for layer {}", layer);
    ENGINE_CHECK_V(layer != 0 || name == kDefaultName, false, "SetLayerName: layer 0 stays '{}', not '{}'",
                   kDefaultName, name);
    // Names stay unique, which keeps NameToLayer unambiguous. Giving a layer the name it already
    // has passes, since the owner is then the layer itself.
    int owner = NameToLayer(name);
    ENGINE_CHECK_V(owner < 0 || owner == layer, false, "SetLayerName: '{}' already names layer {}, not {}",
                   name, owner, layer);
    Names()[layer] = std::move(name);
    return true;
}

void LayerMask::ResetNames() {
    for (auto& name : Names()) name.clear();
    Names()[0] = kDefaultName;
}

}  // namespace engine
