#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Searches the covers around the agent at once and takes the nearest; succeeds in its start.
class TakeCover : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
