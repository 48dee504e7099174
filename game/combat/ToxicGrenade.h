#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/combat/Grenade.h"

namespace game {

/// A grenade whose blast also multiplies, on each character it reaches, the damage of its shots
/// (`DamageBuff`) by `DamageMultiplier` for `Duration` seconds. A blast on a character whose modifier already
/// runs adds a second one, so overlapping blasts stack.
///
/// Template fields: those of `Grenade` (with "CenterDamage" 0 by default), "DamageMultiplier" (finite; 0.5),
/// "Duration" (seconds, >= 0; 6).
class ToxicGrenade : public engine::ComponentOf<ToxicGrenade, Grenade> {
public:
    float DamageMultiplier = 0.5f;
    float Duration = 6.0f;

    ToxicGrenade() { CenterDamage = 0.0f; }

    void Load(const nlohmann::json& fields);

protected:
    void Apply(engine::Node* target, glm::vec3 closestPoint, glm::vec3 normal) override;
};

}  // namespace game
