#include "game/combat/CharacterActiveSkill.h"

#include "game/actors/Actor.h"

namespace game {

void CharacterActiveSkill::Init(Actor* actor) {
    owner_ = actor;
}

}  // namespace game
