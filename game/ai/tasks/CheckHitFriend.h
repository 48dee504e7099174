#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// True when the agent's gun has a friend in its line of fire, and when the agent holds no gun.
class CheckHitFriend : public engine::ConditionTaskOf<CharacterMotor> {
public:
    bool OnCheck() override;
};

}  // namespace game
