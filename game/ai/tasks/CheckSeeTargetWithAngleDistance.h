#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// True when the target's head lies within `CheckAngle` of the agent's body forward and within
/// `CheckDistance` (capped by the agent's sight) of its head, the line clear with `CheckRayCast`; a
/// target hiding in cover without aiming is not seen unless `IgnoreInCover`.
class CheckSeeTargetWithAngleDistance : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    bool OnCheck() override;

private:
    MotorParam target_;
    float checkAngle_ = 45.0f;
    float checkDistance_ = 100.0f;
    bool checkRayCast_ = false;
    bool ignoreInCover_ = false;
};

}  // namespace game
