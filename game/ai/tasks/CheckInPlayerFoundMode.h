#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// True once the enemies have found the player.
class CheckInPlayerFoundMode : public engine::ConditionTaskOf<CharacterMotor> {
public:
    bool OnCheck() override;
};

}  // namespace game
