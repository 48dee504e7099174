#include "game/hud/HitEnemyNumberHandler.h"

namespace game {

void HitEnemyNumberHandler::Init(bool isHeadKill, double damage) {
    IsHeadKill = isHeadKill;
    Damage = damage;
}

}  // namespace game
