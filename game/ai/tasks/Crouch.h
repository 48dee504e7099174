#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Keeps the agent crouched for a random time between `DurationMin` and `DurationMax`, then succeeds.
class Crouch : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;

private:
    float durationMin_ = 0.0f;
    float durationMax_ = 0.0f;
    float duration_ = 0.0f;
    float startTime_ = 0.0f;
};

}  // namespace game
