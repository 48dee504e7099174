#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// True when the agent (or, with `CheckTarget`, the target) is in cover; with `IsExcludeCoverOffset`
/// not while it stands out at a cover offset.
class CheckCover : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    bool OnCheck() override;

private:
    bool checkTarget_ = false;
    MotorParam target_;
    bool isExcludeCoverOffset_ = false;
};

}  // namespace game
