#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"
#include "game/actors/WeaponDescription.h"
#include "game/core/OrderedMap.h"

namespace game {

class Actor;

/// A character's weapon slots: slot id (0 light, 1 middle, 2 heavy) to the weapon of that slot, in slot
/// order, and the slot of the weapon in hand. Filling the slots from the profile or the record, adding
/// weapons and the return of the weapon objects at despawn come with the combat work.
class CharacterInventory : public engine::ComponentOf<CharacterInventory> {
public:
    /// The character's slots, in their order.
    OrderedMap<int, WeaponDescription> WeaponDic;
    /// The slot of the weapon in hand; -1 from Init until a slot is equipped.
    int CurrentSlotId = -1;

    /// Binds the slots to the actor; no slot is current.
    void Init(Actor* actor);

    /// The actor the slot belongs to; none before Init.
    Actor* Owner() const { return owner_.Get(); }

private:
    ComponentHandle<Actor> owner_;
};

}  // namespace game
