#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "game/ai/AIBase.h"

namespace game {

class CharacterInventory;
class WeaponDescription;

/// The inventory rules every item component shares, whatever its component type.
struct AIItemSlots {
    /// Whether a slot's weapon is the item a component looks for.
    using Matches = bool (*)(const WeaponDescription& weapon);

    /// The slot to equip: `index` when useIndex is set and that slot holds a tool; else the first slot,
    /// in slot order, whose weapon matches, and `index` becomes that slot. -1 when there is none.
    static int Find(const CharacterInventory& inventory, bool useIndex, int& index, Matches matches);
    /// Reads "UseInventoryIndex" and "InventoryIndex" (a negative index keeps the default with a warning
    /// naming the field and the component).
    static void Load(const nlohmann::json& fields, bool& useIndex, int& index, std::string_view component);
};

/// The base of the AI components that make the character hold an item of its inventory
/// (`CharacterInventory`): a configured slot, or the first slot whose weapon is the item wanted.
///
/// Template fields: "UseInventoryIndex" (false: search the inventory), "InventoryIndex" (0, the slot
/// taken when UseInventoryIndex is set; a search stores the slot it found here).
template <typename T>
class AIItemBase : public AIBase<T> {
public:
    /// Take the slot `InventoryIndex` instead of searching the inventory.
    bool UseInventoryIndex = false;
    int InventoryIndex = 0;

protected:
    void LoadItem(const nlohmann::json& fields, std::string_view component) {
        AIItemSlots::Load(fields, UseInventoryIndex, InventoryIndex, component);
    }
    /// The slot of the item to equip (AIItemSlots::Find), -1 for none.
    int FindItemSlot(const CharacterInventory& inventory, AIItemSlots::Matches matches) {
        return AIItemSlots::Find(inventory, UseInventoryIndex, InventoryIndex, matches);
    }
};

}  // namespace game
