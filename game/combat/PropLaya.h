#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

class Actor;

/// Lava left on the ground where a projectile exploded: every `DamageInterval` seconds it hits each
/// character of another group than its attacker's within `DamageRadius` once (a heavy area blast of
/// `DamageFactor` x the attack it was given), and `DamageDuration` seconds after `Init` it returns itself
/// to its pool. Not a `PropBase`: it takes no part in the zone's wave-clear list.
///
/// Template fields: "DamageInterval" (1, > 0), "DamageRadius" (1, >= 0), "DamageDuration" (3, seconds from
/// Init to the despawn), "DamageFactor" (0.5, share of the attack given at Init).
class PropLaya : public engine::ComponentOf<PropLaya> {
public:
    float DamageInterval = 1.0f;
    float DamageRadius = 1.0f;
    float DamageDuration = 3.0f;
    float DamageFactor = 0.5f;

    void Load(const nlohmann::json& fields);
    /// Binds the lava to the attacker's actor (none without one), fixes one hit's damage from attack and
    /// starts the pulses and the lifetime from now.
    void Init(engine::Node* attacker, float attack);
    /// The pulse once the interval has passed, then the lifetime.
    void LateUpdate() override;

    Actor* Owner() const;
    bool IsInitOver() const { return initOver; }
    float Damage() const { return damage; }
    const std::vector<int>& ActorIds() const { return actorIds; }

private:
    /// The lava's own query buffer, shared by every lava.
    static inline std::array<engine::Collider*, 256> colliders{};

    ComponentHandle<Actor> owner;
    float initTime = 0.0f;
    float lastDamageTime = 0.0f;
    float damage = 0.0f;
    std::vector<int> actorIds;
    bool initOver = false;
};

}  // namespace game
