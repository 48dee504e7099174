#pragma once

#include "engine/scene/Component.h"

namespace game {

/// Base of the cameras that follow a character's motor. A motor calls `UpdateForCharacterMotor` at the
/// end of its late update when the camera asked for it (`CharacterMotor::AskForLateUpdate`).
class CharacterCamera : public engine::Component {
public:
    /// Follows the motor after its late update.
    virtual void UpdateForCharacterMotor() = 0;
    /// Runs the camera's own update later in the frame.
    virtual void DeferUpdate() = 0;
};

}  // namespace game
