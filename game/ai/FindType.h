#pragma once

namespace game {

/// The kinds of target the AI searches for (`ActorUtils`): the player (or the characters the enemies are
/// forced to target), enemies, the player's friends without the player, the player's side with the player,
/// and the player whatever hides it.
enum class FindType {
    Player = 0,
    Enemy = 1,
    Friend = 2,
    PlayerAndFriend = 3,
    ForcePlayer = 4,
};

}  // namespace game
