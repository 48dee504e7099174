#pragma once

namespace game {

/// The kind of a high-damage warning, passed with it so that the HUD picks the mark's look.
enum class EnemyHighTipType { DependOnWeapon = 0, Sniper = 1, RPG = 2, Grenade = 3, Strafe = 4 };

}  // namespace game
