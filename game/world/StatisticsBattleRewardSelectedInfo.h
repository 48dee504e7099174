#pragma once

namespace game {

/// What a battle's reward statistics count: an offer shown, chosen, chosen for a video, or a weapon
/// replaced in its slot.
enum class StatisticsParmType : int {
    ShowTimes = 0,
    SelectedTimes = 1,
    ADSelectedTimes = 2,
    ReplaceTimes = 3,
};

/// The battle's counts of one reward (or weapon), reported when the battle is left.
struct StatisticsBattleRewardSelectedInfo {
    /// The reward id (level-up and area-clear tables) or the weapon id (all-weapon table).
    int Id = 0;
    int ShowTimes = 0;
    int ChooseTimes = 0;
    int VideoTimes = 0;
    int ReplacedTimes = 0;
};

}  // namespace game
