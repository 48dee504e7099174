#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// True while the agent's actor wears its transparent look.
class CheckTransparent : public engine::ConditionTaskOf<CharacterMotor> {
public:
    bool OnCheck() override;
};

}  // namespace game
