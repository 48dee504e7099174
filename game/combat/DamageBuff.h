#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/combat/BaseBuff.h"

namespace game {

/// A timed modifier that multiplies the damage multiplier of the character's motor
/// (`CharacterMotor::DamageMultiplier`), which its guns apply while it runs. At the end it divides by the
/// multiplier it applied, or puts the value it found back when that multiplier was practically 0.
///
/// Template fields: those of `BaseBuff` and "Multiplier" (finite; 1).
class DamageBuff : public engine::ComponentOf<DamageBuff, BaseBuff> {
public:
    float Multiplier = 1.0f;

    void Load(const nlohmann::json& fields);

protected:
    void OnBegin() override;
    void OnEnd() override;

private:
    float appliedMultiplier_ = 1.0f;
    float valueBefore_ = 0.0f;
};

}  // namespace game
