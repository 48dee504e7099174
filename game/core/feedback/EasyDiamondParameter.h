#pragma once

#include <glm/vec3.hpp>

namespace game {

/// Kind of a flying reward icon.
enum class DiamondSpawnerType : int {
    Diamond = 0,
    Coin = 1,
    Exp = 2,
};

/// What a fly-in of reward icons shows: where they appear, the counter they fly to, their kind and number.
class EasyDiamondParameter {
public:
    /// Where the icons appear (UI space).
    glm::vec3 SpawnPosition{0.0f};
    /// The counter they fly to.
    glm::vec3 TargetPosition{0.0f};
    /// Their kind.
    DiamondSpawnerType Type = DiamondSpawnerType::Diamond;
    /// Number of icons.
    int Count = 0;
    /// Passed on to each diamond or coin icon.
    bool IsLevelFly = false;

    EasyDiamondParameter() = default;
    /// A count of 0 becomes a number drawn from 8 to 11.
    EasyDiamondParameter(glm::vec3 spawnPosition, glm::vec3 targetPosition, DiamondSpawnerType type,
                         int count, bool isLevelFly);
};

}  // namespace game
