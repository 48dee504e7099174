#pragma once

namespace game {

/// How an area marker's sight value reads.
enum class VisibilityType : int {
    /// The value is a distance.
    constant = 0,
    /// The value multiplies the character's own view distance.
    multiplier = 1,
};

}  // namespace game
