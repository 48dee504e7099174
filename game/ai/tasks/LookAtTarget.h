#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Turns the agent (or, when asked and present, its fire base) about the vertical to face the target,
/// and succeeds; fails without a target.
class LookAtTarget : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    MotorParam target_;
    bool useFireBase_ = false;
};

}  // namespace game
