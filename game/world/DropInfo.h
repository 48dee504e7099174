#pragma once

#include <string>

namespace game {

/// What a coin or diamond pick-up carries.
enum class DropType : int {
    None = 0,
    Coin = 1,
    Diamond = 2,
    HP = 3,
};

/// The record of one coin or diamond pick-up, made by the dying actor.
struct DropInfo {
    DropType Type = DropType::None;
    /// Amount credited.
    int RewardCount = 0;
    /// Resource path of the pick-up object.
    std::string PrefabPath;
    /// Seconds the pick-up lies before it flies.
    float Life = 0.0f;
    /// The drop came from a head kill.
    bool IsHeadKill = false;
};

}  // namespace game
