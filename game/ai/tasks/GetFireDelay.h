#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Writes the time-slow fire delay the agent's shots wait now (0 without the buff, and for the player)
/// and succeeds.
class GetFireDelay : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    std::string Label() const override;

private:
    engine::BBParameter<float> fireDelay_;
};

}  // namespace game
