// TEMPORARY (deleted before the branch is done): stand-in definitions of world operations other work
// defines, so the zone tests link meanwhile.
#include "game/world/GameWorld.h"

namespace game {
void GameWorld::OnNextWaveSpawn(bool isStart) {
    (void)isStart;
}
void GameWorld::LoadObstacles(const std::vector<UnitInfo>& unitInfos) {
    (void)unitInfos;
}
}  // namespace game
