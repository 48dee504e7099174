#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Node;
}

namespace game {

class Actor;

/// A wormhole left by a kill (or a shot): for a while it pulls the enemies of its owner, and their corpses,
/// to its centre and hurts the living ones close to it. Every `WormholeDamageInterval` seconds it finds
/// the characters within `WormholeRadius`, hits each living one once with `WormholeDamage` (0 beyond
/// `WormholeDamageRadius`) and sets every body found moving toward the centre; `WormholeDuration` seconds
/// after `Init` it returns itself to its pool. Not a `PropBase`: it takes no part in the wave-clear list.
///
/// Template fields: "WormholeRadius" (> 0, the radius of the pull and the object's scale),
/// "WormholeDamageInterval" (> 0, seconds between pulses), "WormholeDuration" (>= 0, seconds from Init to
/// the despawn, before the owner's summon life factor), "WormholeForce" (pull strength), "WormholeDamage"
/// (damage of one hit), "WormholeDamageRadius" (>= 0), "IsIgnoreYForce" (pull only horizontally).
class PropWormhole : public engine::ComponentOf<PropWormhole> {
public:
    float WormholeRadius = 1.0f;
    float WormholeDamageInterval = 0.2f;
    /// Seconds from Init to the despawn: the template's duration x the owner's summon life factor.
    float WormholeDuration = 3.0f;
    float WormholeForce = 200.0f;
    float WormholeDamage = 10.0f;
    float WormholeDamageRadius = 1.0f;
    bool IsIgnoreYForce = false;

    void Load(const nlohmann::json& fields);

    /// Binds the prop to the attacker's actor (none without one), scales the template's duration by that
    /// actor's summon life factor, scales the object to the radius and starts the prop.
    void Init(engine::Node* attacker);
    /// The pulse and the pull once the interval has passed, then the lifetime.
    void LateUpdate() override;

    Actor* Owner() const { return owner.Get(); }
    bool IsInitOver() const { return initOver; }
    const std::vector<int>& ActorIds() const { return actorIds; }

private:
    ComponentHandle<Actor> owner;
    /// The template's duration: a pooled prop starts every life from it.
    float templateDuration = 3.0f;
    float initTime = 0.0f;
    float lastDamageTime = 0.0f;
    std::vector<int> actorIds;
    bool initOver = false;
};

}  // namespace game
