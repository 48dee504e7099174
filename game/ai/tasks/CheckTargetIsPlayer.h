#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// True when the target is the battle world's current player.
class CheckTargetIsPlayer : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    bool OnCheck() override;

private:
    MotorParam target_;
};

}  // namespace game
