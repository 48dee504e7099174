#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// True while the battle world shows a boss entrance.
class CheckBossShowing : public engine::ConditionTaskOf<CharacterMotor> {
public:
    bool OnCheck() override;
};

}  // namespace game
