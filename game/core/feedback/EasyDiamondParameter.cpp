/*
 * Builds the parameter of an icon fly-in, copying its arguments but drawing Count at random when 0
 * is passed. Count is fixed at construction; negative counts pass through.
 */
#include "game/core/feedback/EasyDiamondParameter.h"

#include "engine/core/Random.h"

namespace game {

EasyDiamondParameter::EasyDiamondParameter(glm::vec3 spawnPosition, glm::vec3 targetPosition,
                                           DiamondSpawnerType type, int count, bool isLevelFly)
    : SpawnPosition(spawnPosition),
      TargetPosition(targetPosition),
      Type(type),
      Count(count == 0 ? engine::Random::Range(8, 12) : count),
      IsLevelFly(isLevelFly) {}

}  // namespace game
