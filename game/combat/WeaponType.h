#pragma once

namespace game {

/// Kind of a weapon component.
enum class WeaponType : int {
    Pistol = 0,
    Rifle = 1,
    Shotgun = 2,
    Sniper = 3,
    Launcher = 4,
    Minigun = 5,
    Fist = 6,
    Machete = 7,
    Explosive = 8,
    DualWield = 9,
};

/// How a gun's firing streaks are told: every streak (Once) or only after the gun was idle (Loop).
enum class ShootType : int {
    Once = 0,
    Loop = 1,
};

}  // namespace game
