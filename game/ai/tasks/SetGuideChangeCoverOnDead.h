#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Marks the character so that its death starts the tutorial'\''s change-cover step; succeeds at once.
class SetGuideChangeCoverOnDead : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
