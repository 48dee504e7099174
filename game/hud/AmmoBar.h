#pragma once

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class CharacterMotor;
class Gun;

/// One ammunition bar of the battle HUD, the bar of one weapon slot: its character and gun. So far `Init`
/// keeps the pair and `Reset` clears it; its icon, load fraction, level and quality colour, and its reload
/// buttons come with the HUD work.
class AmmoBar : public engine::ComponentOf<AmmoBar> {
public:
    /// The character whose slot the bar shows.
    ComponentHandle<CharacterMotor> Motor;
    /// The gun in that slot.
    ComponentHandle<game::Gun> Target;

    /// Refreshes the bar from its gun.
    void Init();
    /// Clears the gun and the character: the slot is not part of the loadout.
    void Reset();
};

}  // namespace game
