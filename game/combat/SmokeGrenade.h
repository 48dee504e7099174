#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/combat/Grenade.h"

namespace game {

/// A grenade whose blast also multiplies, on each character it reaches, its sight distance (`VisionBuff`) by
/// `VisionMultiplier` for `Duration` seconds. A blast on a character whose modifier already runs adds a
/// second one, so overlapping blasts stack.
///
/// Template fields: those of `Grenade` (with "CenterDamage" 0 by default), "VisionMultiplier" (finite; 0.1),
/// "Duration" (seconds, >= 0; 6).
class SmokeGrenade : public engine::ComponentOf<SmokeGrenade, Grenade> {
public:
    float VisionMultiplier = 0.1f;
    float Duration = 6.0f;

    SmokeGrenade() { CenterDamage = 0.0f; }

    void Load(const nlohmann::json& fields);

protected:
    void Apply(engine::Node* target, glm::vec3 closestPoint, glm::vec3 normal) override;
};

}  // namespace game
