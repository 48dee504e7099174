#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Whether the agent's gun sees the target's head from its aim origin: only something close in front
/// (nearer than `SeeTargetDistPercent` of the way) that is not part of the target blocks it.
class CheckSeeTarget : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    bool OnCheck() override;

private:
    MotorParam target_;
    float seeTargetDistPercent_ = 0.7f;
};

}  // namespace game
