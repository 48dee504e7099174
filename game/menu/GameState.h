#pragma once

namespace game {

/// The state of the game as the main-menu controller keeps it.
enum class GameState : int {
    /// The main menu is shown.
    Ready = 0,
    /// A battle is being played.
    Playing = 1,
    /// The battle was won.
    LevelUp = 2,
    /// The battle was lost.
    Lost = 5,
};

}  // namespace game
