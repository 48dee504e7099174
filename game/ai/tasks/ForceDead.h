#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Kills the character outright; succeeds at once.
class ForceDead : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
