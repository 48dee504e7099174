#include "game/combat/CharacterGrenade.h"

#include "game/actors/Actor.h"

namespace game {

void CharacterGrenade::Init(Actor* actor, int weaponId, int count, bool full) {
    (void)weaponId;
    (void)count;
    (void)full;
    owner_ = actor;
}

}  // namespace game
