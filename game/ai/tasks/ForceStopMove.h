#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

class AIMovement;

/// Ends the agent's movement order in force; succeeds in its start (fails without an AI movement).
class ForceStopMove : public engine::ActionTaskOf<CharacterMotor> {
public:
    std::string OnAwake() override;
    void OnStart() override;

private:
    AIMovement* movement_ = nullptr;
};

}  // namespace game
