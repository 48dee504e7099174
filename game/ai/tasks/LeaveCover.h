#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Leaves the cover held; succeeds in its start.
class LeaveCover : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
