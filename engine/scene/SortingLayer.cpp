/*
 * Keeps one process-wide ordered table of layers, where an entry's position is its drawing value
 * and its id is only a key. Lookups scan the table from the back layer on, and an unknown layer
 * falls back to the value of "Default". Define and Reset replace the whole table, so references
 * got from Layers or IdToName must not be kept across them.
 */
#include "engine/scene/SortingLayer.h"

#include <unordered_set>

#include "engine/core/Assert.h"

namespace engine {
namespace {

constexpr const char* kDefaultName = "Default";

std::vector<SortingLayer::Entry>& Table() {
    static std::vector<SortingLayer::Entry> layers{{kDefaultName, 0}};
    return layers;
}

const SortingLayer::Entry* ById(int id) {
    for (const auto& entry : Table()) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// The entry must point into Table(), as its distance from the start is the value. With ids 3, 0, 7
// in that order, id 7 gives 2 and an unknown id gives 1, the place of "Default".
int ValueOf(const SortingLayer::Entry* entry) {
    const auto& layers = Table();
    if (!entry) entry = ById(0);
    return static_cast<int>(entry - layers.data());
}

}  // namespace

int SortingLayer::NameToId(std::string_view name) {
    for (const auto& entry : Table()) {
        if (entry.name == name) return entry.id;
    }
    // Cannot clash with a layer, since Define refuses negative ids.
    return -1;
}

const std::string& SortingLayer::IdToName(int id) {
    // Static, so the reference returned for an unknown id stays valid after the call.
    static const std::string none;
    const Entry* entry = ById(id);
    return entry ? entry->name : none;
}

bool SortingLayer::IsValid(int id) {
    return ById(id) != nullptr;
}

int SortingLayer::GetLayerValueFromId(int id) {
    return ValueOf(ById(id));
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    int id = NameToId(name);
    return ValueOf(id < 0 ? nullptr : ById(id));
}

const std::vector<SortingLayer::Entry>& SortingLayer::Layers() {
    return Table();
}

bool SortingLayer::Define(std::vector<Entry> layers) {
    std::unordered_set<std::string> names;
    std::unordered_set<int> ids;
    bool hasDefault = false;
    for (const Entry& entry : layers) {
        ENGINE_CHECK_V(!entry.name.empty(), false, "SortingLayer: a layer without a name (id {})", entry.id);
        ENGINE_CHECK_V(entry.id >= 0, false, "SortingLayer: layer '{}' has the negative id {}", entry.name,
                       entry.id);
        ENGINE_CHECK_V(names.insert(entry.name).second, false, "SortingLayer: layer '{}' is named twice",
                       entry.name);
        ENGINE_CHECK_V(ids.insert(entry.id).second, false, "SortingLayer: id {} is used twice (layer '{}')",
                       entry.id, entry.name);
        bool isDefault = entry.name == kDefaultName;
        // Both sides must agree: the name "Default" and id 0 come together or not at all. ValueOf
        // relies on an entry with id 0.
        ENGINE_CHECK_V(isDefault == (entry.id == 0), false,
                       "SortingLayer: '{}' must have id 0 and no other layer may (layer '{}' has id {})",
                       kDefaultName, entry.name, entry.id);
        hasDefault = hasDefault || isDefault;
    }
    if (!hasDefault) layers.push_back({kDefaultName, 0});
    // Reached only after every entry passed, so a refused list leaves the old table whole.
    Table() = std::move(layers);
    return true;
}

void SortingLayer::Reset() {
    Table() = {{kDefaultName, 0}};
}

}  // namespace engine
