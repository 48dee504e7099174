#pragma once

namespace game {

/// The warning an aiming or firing enemy shows over its head: none, the circle that runs down to the
/// shot, or the exclamation mark.
enum class EnemyFireTipType { None = 0, CircleTimer = 1, ExclamationMark = 2 };

}  // namespace game
