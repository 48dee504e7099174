#include "game/combat/ActorBuffManager.h"

#include "game/actors/Actor.h"

namespace game {

void ActorBuffManager::Init(Actor* actor) {
    hideMeshCount_ = 0;
    transparentCount_ = 0;
    blindCount_ = 0;
    owner_ = actor;
}

void ActorBuffManager::OnUpdate() {}

void ActorBuffManager::OnDestroy() {}

}  // namespace game
