#pragma once

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace game {

/// A cooldown of its own: passes when `CooldownTime` seconds (shortened by the boss madness) went
/// by since `LastTime`, and then stamps `LastTime` with now. Each node counts for itself.
class CheckCooldown : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string Label() const override;
    bool OnCheck() override;

private:
    float lastTime_ = -100.0f;
    float cooldownTime_ = 3.0f;
    bool isSupportMadness_ = true;
};

}  // namespace game
