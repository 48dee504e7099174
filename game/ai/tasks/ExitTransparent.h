#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Turns the character back from its transparent look; succeeds at once.
class ExitTransparent : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
