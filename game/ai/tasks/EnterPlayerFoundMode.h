#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Puts the battle into the found-the-player mode (the world reacts to the change); succeeds at once.
class EnterPlayerFoundMode : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
