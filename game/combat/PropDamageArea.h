#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/combat/PropBase.h"

namespace game {

/// An area that hurts the enemies of its owner: every `DamageInterval` seconds it hits each character of
/// another group within `DamageRadius` once (a heavy area blast of the owner's base attack x `DamageFactor`
/// + `BaseDamage`, fixed at `Init`, carrying the owner's pass-on buff ids). It has no lifetime of its own:
/// the buff that summoned it gives it one.
///
/// Template fields (besides "DespawnOnWaveClear"): "DamageInterval" (1, seconds between pulses, > 0),
/// "DamageRadius" (1, >= 0), "DamageFactor" (0.5, share of the owner's attack), "IgnoreHitAnim" (true,
/// the hits play no reaction), "BaseDamage" (0, flat damage added).
class PropDamageArea : public engine::ComponentOf<PropDamageArea, PropBase> {
public:
    float DamageInterval = 1.0f;
    float DamageRadius = 1.0f;
    float DamageFactor = 0.5f;
    bool IgnoreHitAnim = true;
    int BaseDamage = 0;

    void Load(const nlohmann::json& fields);
    /// Lists and binds the prop, fixes the damage of one hit and starts the pulses from now.
    void Init(Actor* actor) override;
    /// The pulse, once the interval has passed.
    void LateUpdate() override;

    bool IsInitOver() const { return initOver; }
    /// Damage of one hit, fixed at Init.
    float Damage() const { return damage; }
    /// Unique ids of the actors hit by the last pulse.
    const std::vector<int>& ActorIds() const { return actorIds; }

private:
    float damage = 0.0f;
    std::vector<int> actorIds;
    float initTime = 0.0f;
    float lastDamageTime = 0.0f;
    bool initOver = false;
};

}  // namespace game
