#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"
#include "game/actors/WeaponDescription.h"
#include "game/core/OrderedMap.h"

namespace game {

class Actor;
class BaseGun;
class CharacterMotor;

/// A character's weapon slots: slot id to the weapon of that slot, in slot order, and the slot of the
/// weapon in hand. The player's slots come from the profile's loadout (`UserData::CharacterInventorys`,
/// slot id to weapon id; an empty loadout puts the selected weapon in slot 0 and saves that), a
/// non-player character's from the template's list. Weapon objects ("Weapons/" + the record's
/// `PrefabName`) come from the battle hub's pooled spawner, hang inactive at the actor's "Weapon_R" until
/// the motor equips them, and go back to the pool when a slot's weapon is replaced and at despawn.
///
/// At despawn the slots forget their objects (their ids and levels stay, and so does the template list),
/// so that a pooled character set up again never returns the same objects to the pool twice.
///
/// Template fields: "Weapons" (list of weapon descriptions, as the motor's weapon field: "RightItem",
/// "LeftItem", "RightHolster", "LeftHolster", "Shield" node paths and the flags), the slot list of a
/// non-player character; entry i becomes slot i.
class CharacterInventory : public engine::ComponentOf<CharacterInventory> {
public:
    /// The template's slot list (non-player characters); the player's list only gains empty entries.
    std::vector<WeaponDescription> Weapons;
    /// The character's slots, in their order.
    OrderedMap<int, WeaponDescription> WeaponDic;
    /// The slot of the weapon in hand; -1 from Init until a slot is equipped.
    int CurrentSlotId = -1;

    CharacterInventory();
    void Load(const nlohmann::json& fields);

    /// Sets the slots up for the actor: the player's loadout (equipping its first slot), or the template's
    /// list with every weapon but the one in hand holstered.
    void Init(Actor* actor);
    /// Puts a new weapon object of the weapon into the slot, inactive under "Weapon_R" at that level, sets
    /// its gun up for the holder and returns the gun (none for a weapon without gun, such as a melee
    /// weapon). The slot's old objects go back to the pool and its guns are unloaded; a replaced gun is
    /// reported ("gt_switch_weapons") and counted in the battle statistics unless a battle snapshot is
    /// being restored. A weapon the table lacks, or whose template is missing, leaves the slot as it was
    /// and returns none.
    BaseGun* AddOneWeapon(int weaponId, int replaceSlot, int level);
    /// Raises the battle level of the slot of that weapon's `SlotLimit` (up to
    /// `StaticDatas::WeaponMaxLevel`), refreshes its guns and rebinds that slot's ammunition bar.
    void LevelUpWeapon(int weaponId);

    /// The receiver of the pool's "OnDespawned": the weapon objects go back to the pool.
    void OnDespawned();

    /// The actor the slots belong to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

private:
    ComponentHandle<Actor> owner_;
    ComponentHandle<CharacterMotor> motor_;
};

}  // namespace game
