/*
 * Detects a changed target once per frame and looks up its actor on demand; until Update has seen
 * the change, TargetActor can still return the old actor.
 */
#include "game/actors/BaseCamera.h"

#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"

namespace game {

void BaseCamera::Update() {
    if (Target == _cachedTarget) return;
    // Both caches are updated before the notifications, so listeners calling TargetActor get the
    // new target's actor.
    _cachedTarget = Target;
    _targetComponent.Reset();
    if (engine::Node* node = GetNode()) node->SendMessage("OnTargetChange");
    TargetChanged.Invoke();
}

Actor* BaseCamera::TargetActor() {
    if (!_targetComponent) {
        CharacterMotor* motor = Target.Get();
        if (!motor) return nullptr;
        _targetComponent = motor->Actor();
    }
    return _targetComponent.Get();
}

}  // namespace game
