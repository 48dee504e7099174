/*
 * Scales the motor's damage multiplier at the start and divides it back at the end, which keeps
 * changes others made meanwhile.
 */
#include "game/combat/DamageBuff.h"

#include <cmath>

#include "game/actors/CharacterMotor.h"
#include "game/combat/CombatFields.h"

namespace game {

void DamageBuff::Load(const nlohmann::json& fields) {
    BaseBuff::Load(fields);
    CombatFields::Finite(fields, "DamageBuff", "Multiplier", Multiplier);
}

void DamageBuff::OnBegin() {
    // The end must undo the factor really applied, even if Multiplier changes during the buff: 2 x
    // 1.5 = 3, then 3 / 1.5 = 2.
    appliedMultiplier_ = Multiplier;
    CharacterMotor* motor = GetComponent<CharacterMotor>();
    if (!motor) return;
    valueBefore_ = motor->DamageMultiplier;
    motor->DamageMultiplier *= appliedMultiplier_;
}

void DamageBuff::OnEnd() {
    CharacterMotor* motor = GetComponent<CharacterMotor>();
    if (!motor) return;
    if (std::abs(appliedMultiplier_) < 1e-6f)
        motor->DamageMultiplier = valueBefore_;
    else
        motor->DamageMultiplier /= appliedMultiplier_;
}

}  // namespace game
