/*
 * Fills a warning's three fields in one step, without checking them.
 */
#include "game/hud/EnemyHighTipParm.h"

#include "game/actors/Actor.h"

namespace game {

EnemyHighTipParm::EnemyHighTipParm(game::Actor* actor, float duration, EnemyHighTipType type)
    : Actor(actor), Duration(duration), Type(type) {}

}  // namespace game
