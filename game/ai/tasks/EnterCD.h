#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Stamps the cooldown's start: EnterTime = now, then succeeds. A CheckCD on the same variable passes
/// again only after its CD × the attack cooldown factor.
class EnterCD : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    engine::BBParameter<float> enterTime_;
};

}  // namespace game
