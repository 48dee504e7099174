#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// True when the agent's gun has no loaded bullets left, and when the agent holds no gun.
class CheckMagEmpty : public engine::ConditionTaskOf<CharacterMotor> {
public:
    bool OnCheck() override;
};

}  // namespace game
