#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Rolls the agent toward a free direction and succeeds once the roll is over (at once when the motor
/// refuses it).
class TakeDodge : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
