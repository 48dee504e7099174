#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Node;
}

namespace game {

class Actor;

/// A wormhole left by a kill (or a shot): for a while it pulls the enemies of its owner to its centre and
/// hurts those close to it. So far `Init` binds the owner, sets the duration and the size, and returns the
/// prop to its pool once the duration is over; the pulses, the pull and the damage come with the battle
/// props' work.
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

    Actor* Owner() const { return owner.Get(); }
    bool IsInitOver() const { return initOver; }

private:
    ComponentHandle<Actor> owner;
    /// The template's duration: a pooled prop starts every life from it.
    float templateDuration = 3.0f;
    float initTime = 0.0f;
    float lastDamageTime = 0.0f;
    bool initOver = false;
};

}  // namespace game
