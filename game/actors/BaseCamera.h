#pragma once

#include "engine/scene/Handle.h"
#include "game/actors/CharacterCamera.h"
#include "game/actors/CharacterEvent.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Node;
}

namespace game {

class Actor;
class CharacterMotor;

/// A camera that follows one character's motor. Its frame update notices a new `Target`: it remembers
/// it, forgets what it had cached of the old one, sends the named message "OnTargetChange" to its own
/// object (no receiver needed) and raises `TargetChanged`.
class BaseCamera : public CharacterCamera {
public:
    /// The motor followed (none: the camera stands still).
    ComponentHandle<CharacterMotor> Target;
    /// The viewer point of the cover the player holds, set by the player's input; only stored.
    engine::Handle<engine::Node> Viewer;
    /// Raised when the frame update finds a new target.
    CharacterEvent<> TargetChanged;

    /// Follows the motor after its late update (nothing here).
    void UpdateForCharacterMotor() override {}
    /// Nothing here.
    void DeferUpdate() override {}
    /// The target change.
    void Update() override;

protected:
    /// The actor of the target, found once per target.
    Actor* TargetActor();

    ComponentHandle<CharacterMotor> _cachedTarget;
    ComponentHandle<Actor> _targetComponent;
};

}  // namespace game
