/*
 * Multiplies the owner's sight distance when the buff begins and divides by the same saved factor
 * when it ends, so overlapping buffs can end in any order.
 */
#include "game/combat/VisionBuff.h"

#include <cmath>

#include "game/ai/AISight.h"
#include "game/combat/CombatFields.h"

namespace game {

void VisionBuff::Load(const nlohmann::json& fields) {
    BaseBuff::Load(fields);
    CombatFields::Finite(fields, "VisionBuff", "Multiplier", Multiplier);
}

void VisionBuff::OnBegin() {
    appliedMultiplier_ = Multiplier;
    AISight* sight = GetComponent<AISight>();
    if (!sight) return;
    valueBefore_ = sight->Distance;
    sight->Distance *= appliedMultiplier_;
}

void VisionBuff::OnEnd() {
    AISight* sight = GetComponent<AISight>();
    if (!sight) return;
    // Dividing by a factor near zero is impossible, so the saved distance returns instead.
    if (std::abs(appliedMultiplier_) < 1e-6f)
        sight->Distance = valueBefore_;
    else
        sight->Distance /= appliedMultiplier_;
}

}  // namespace game
