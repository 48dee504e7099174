#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// Shows the warning sign above the character (in place of its type and warning tips) for Life seconds;
/// a Life of 0 or less keeps the sign's previous timing. Succeeds at once.
class ShowActorWarningTips : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    float life_ = 0.0f;
};

}  // namespace game
