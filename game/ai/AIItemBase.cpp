/*
 * Decides which inventory slot an AI item component equips and parses the two settings that steer
 * the choice; `index` is passed by reference, so a successful search overwrites the configured
 * slot with the one it found.
 */
#include "game/ai/AIItemBase.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/WeaponDescription.h"
#include "game/combat/CharacterInventory.h"

namespace game {

int AIItemSlots::Find(const CharacterInventory& inventory, bool useIndex, int& index, Matches matches) {
    if (useIndex) {
        auto slot = inventory.WeaponDic.find(index);
        if (slot != inventory.WeaponDic.end() && slot->second.Tool()) return index;
    }
    // Also reached when the configured slot is absent or holds no tool. A null matcher skips every
    // weapon, which gives -1 and leaves `index` as it was.
    for (const auto& [id, weapon] : inventory.WeaponDic) {
        if (!matches || !matches(weapon)) continue;
        index = id;
        return id;
    }
    return -1;
}

void AIItemSlots::Load(const nlohmann::json& fields, bool& useIndex, int& index, std::string_view component) {
    engine::FieldReader::Read(fields, "UseInventoryIndex", useIndex);
    // Parsed into a copy, so a rejected value never reaches `index`.
    int read = index;
    if (!engine::FieldReader::Read(fields, "InventoryIndex", read)) return;
    if (read < 0) {
        engine::Log::Warning("{}: field InventoryIndex is negative ({}); it keeps {}", component, read,
                             index);
        return;
    }
    index = read;
}

}  // namespace game
