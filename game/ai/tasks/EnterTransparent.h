#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Turns the character into its transparent look (the flag and the materials); succeeds at once.
class EnterTransparent : public engine::ActionTaskOf<CharacterMotor> {
public:
    void OnStart() override;
};

}  // namespace game
