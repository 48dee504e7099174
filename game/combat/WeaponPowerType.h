#pragma once

namespace game {

/// Weight class of the weapon that made a hit.
enum class WeaponPowerType : int {
    None = 0,
    Light = 1,
    Middle = 2,
    Heavy = 3,
};

}  // namespace game
