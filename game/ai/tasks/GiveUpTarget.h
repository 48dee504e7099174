#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Forgets the target (the shared variable becomes empty, for every graph of the actor) and succeeds.
class GiveUpTarget : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    MotorParam target_;
};

}  // namespace game
