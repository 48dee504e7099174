#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The player's touch input that drives the motor. So far it takes the calls the player's actor makes;
/// what each does (the cover switch, reloads, weapon switches, fire cancels, the input after a
/// resurrection) comes with the player-control work.
class ThirdPersonInput : public engine::ComponentOf<ThirdPersonInput> {
public:
    /// Runs to the zone's cover of that index.
    void SwitchCover(int coverIdx) { (void)coverIdx; }
    /// Reloads the gun in hand.
    void InputReload() {}
    /// Takes the next weapon in hand.
    void SwitchWeapon() {}
    /// Drops the fire and grenade input.
    void CancelFire() {}
    /// The character came back to life.
    void OnResurrect() {}
};

}  // namespace game
