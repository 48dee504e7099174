#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace game {

/// The player's touch input that drives the motor. So far it takes the calls the player's actor makes and
/// holds the aim angles the camera reads; what each call does (the cover switch, reloads, weapon switches,
/// fire cancels, the input after a resurrection) comes with the player-control work.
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
    /// Accumulated aim angles of the player's drags in degrees: x pitch (positive looks down), y yaw, z 0.
    /// The camera adds them to its look, zeroes them when it resets and eases them to 0 on a run.
    glm::vec3 FireAngles{0.0f};
};

}  // namespace game
