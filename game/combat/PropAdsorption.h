#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "game/combat/PropBase.h"

namespace game {

/// A field that pulls the enemies of its owner, and their corpses, to its centre: every `DamageInterval`
/// seconds it finds the characters within `Radius`, hits each living one once (0 damage with
/// `IsIgnoreDamage`, or beyond `DamageRadius`; the hits still carry the owner's pass-on buff ids) and sets
/// every body found moving toward the centre, faster the farther it is (`Force`, up to `Radius`). Between
/// pulses the bodies keep the velocity they were given. It has no lifetime of its own.
///
/// Template fields (besides "DespawnOnWaveClear"): "DamageInterval" (1, > 0), "DamageRadius" (1, only
/// actors this close take damage), "DamageFactor" (0.5), "Radius" (1, the query and the pull), "Force"
/// (200), "IgnoreHitAnim" (true), "IsIgnoreYForce" (false: pull only horizontally), "IsIgnoreDamage"
/// (true: the hits carry 0 damage), "BaseDamage" (0).
class PropAdsorption : public engine::ComponentOf<PropAdsorption, PropBase> {
public:
    float DamageInterval = 1.0f;
    float DamageRadius = 1.0f;
    float DamageFactor = 0.5f;
    float Radius = 1.0f;
    float Force = 200.0f;
    bool IgnoreHitAnim = true;
    bool IsIgnoreYForce = false;
    bool IsIgnoreDamage = true;
    int BaseDamage = 0;

    void Load(const nlohmann::json& fields);
    /// Lists and binds the prop, fixes the damage of one hit and starts the pulses from now.
    void Init(Actor* actor) override;
    /// The pulse and the pull, once the interval has passed.
    void LateUpdate() override;

    bool IsInitOver() const { return initOver; }
    float Damage() const { return damage; }
    const std::vector<int>& ActorIds() const { return actorIds; }

private:
    float damage = 0.0f;
    float initTime = 0.0f;
    float lastDamageTime = 0.0f;
    std::vector<int> actorIds;
    bool initOver = false;
};

}  // namespace game
