#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "game/actors/Actor.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/Hit.h"

namespace engine {
class Animation;
class Material;
}  // namespace engine

namespace game {

class Actor;
class ProjectileScript;

/// A force-field emitter that keeps its actor invincible behind a shield while it lives. It has health
/// and armour of its own and is hit only through the hole in its shield (a projectile entering the
/// `EmitterHole` sphere hits at `Emitter`) or by the "OnHit" message. At death it shuts its actor down
/// and ends its invincibility; it is born again (shield on, actor back and invincible) only while the
/// actor lives and is not shut down.
///
/// Armour takes a hit first, and the health loses what the armour before the hit did not hold:
/// max(0, a - the armour before the hit), the rule the characters' health follows.
///
/// Template fields: "Health" and "MaxHealth" (>= 0; 2000), "Armor" and "MaxArmor" (>= 0; 0),
/// "DamageMultiplier" (finite; 1), "IsTakingDamage" (bool; true), "Owner" (the actor, by node path),
/// "Emitter", "EmitterFX", "EmitterHP" (node paths), "EmitterHole", "EmitterShield" (sphere colliders by
/// node path), "AnimBorn", "AnimIdle", "AnimDead" (clip names).
class PropForceFieldEmitter : public engine::ComponentOf<PropForceFieldEmitter> {
public:
    float Health = 2000.0f;
    float MaxHealth = 2000.0f;
    float Armor = 0.0f;
    float MaxArmor = 0.0f;
    float DamageMultiplier = 1.0f;
    bool IsTakingDamage = true;
    engine::Handle<Actor> Owner;
    engine::Handle<engine::Node> Emitter;
    engine::Handle<engine::SphereCollider> EmitterHole;
    engine::Handle<engine::SphereCollider> EmitterShield;
    engine::Handle<engine::Node> EmitterFX;
    engine::Handle<engine::Node> EmitterHP;
    std::string AnimBorn = "effects_403_100_01_Born";
    std::string AnimIdle = "effects_403_100_01_Idle";
    std::string AnimDead = "effects_403_100_01_Dead";

    PropForceFieldEmitter();

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;

    /// True when the point lies within the hole sphere's radius of the hole's position; the point then
    /// becomes the emitter's position.
    bool IsHitEmitter(ProjectileScript* projectile, glm::vec3& hitPoint) const;
    /// A hit on the emitter: the player's battle bonuses raise its `AdditionFactor`, `Deal` applies it and
    /// the attacker hears "NotifySuccessfulHit".
    void OnHit(Hit hit);
    /// Applies the damage while alive, taking damage and not told to ignore it; shows the damage number.
    void Deal(const Hit& hit);
    /// "_Dissolve" of the health material = 1 - Health / MaxHealth within 0..1 (1 for a maximum of 0).
    void UpdateHP();

    bool IsAlive() const { return alive_; }

private:
    engine::Routine rebirth();
    engine::Routine death();
    float clipLength(const std::string& name) const;

    engine::Animation* animPlayer = nullptr;
    /// The health effect's renderer; its material is asked for at each use, since a look change of the
    /// owner (a dissolve, a frozen or see-through material) replaces the renderer's materials.
    engine::Handle<engine::ParticleSystemRenderer> emitterHPRenderer;
    bool alive_ = false;
    bool reborn_ = false;
};

}  // namespace game
