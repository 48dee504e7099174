#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Jumps the agent into a cover nobody uses (a random one, or the first); fails when every cover is taken.
class TeleportCover : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    bool isRandom_ = true;
};

}  // namespace game
