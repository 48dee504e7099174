#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// True when the target's head lies in the agent's sight cone within `Distance` (capped by the agent's
/// sight), unobstructed when `CheckObstructed` asks for it beyond `ObstacleIgnoreDistance`.
class CheckInSight : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    bool OnCheck() override;

private:
    MotorParam target_;
    float distance_ = 50.0f;
    float obstacleIgnoreDistance_ = 1.0f;
    float fieldOfView_ = 160.0f;
    bool checkObstructed_ = false;
};

}  // namespace game
