#include "game/combat/CharacterInventory.h"

#include "game/actors/Actor.h"

namespace game {

void CharacterInventory::Init(Actor* actor) {
    CurrentSlotId = -1;
    owner_ = actor;
}

}  // namespace game
