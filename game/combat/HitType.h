#pragma once

namespace game {

/// Kind of a hit: the guns (0-3), the melee strikes (4-9) and blasts.
enum class HitType : int {
    Pistol = 0,
    Rifle = 1,
    Shotgun = 2,
    Sniper = 3,
    Fist = 4,
    Machete = 5,
    PistolMelee = 6,
    RifleMelee = 7,
    ShotgunMelee = 8,
    SniperMelee = 9,
    Explosion = 10,
};

}  // namespace game
