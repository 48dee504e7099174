#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/Hit.h"

namespace engine {
class Template;
}

namespace game {

class Actor;
class WeaponInfo;

/// A projectile fired by a gun with a projectile template: it flies by its rigid body, looks ahead along
/// its velocity every physics step (and once at `Init`, so a wall right in front is hit at once), and on
/// a contact deals the shot's hit, explodes, sticks in (arrows), passes through, re-targets or splits,
/// by its weapon record, the weapon's feature bits and the player's modifier records (read for every
/// projectile, whoever fired it). Its look is the child "effect" + the group id (else "effect"), with the
/// children "bullet" (hidden when it ends, so the trail fades) and "smoke" (shown from the second step).
/// Instances are created and destroyed, not pooled.
///
/// Known limits: contacts with force-field emitters and flying grenades are not handled yet; a projectile
/// without a rigid body or a collider is destroyed at `Init` with a warning naming it.
///
/// Template fields: "isArrow" (bool: sticks into what it hits), "force" (launch and homing speed, default
/// 5000), "UseTransmitForce" (bool) and "TransmitForce" (push strength of its hits when set, default 0),
/// "despawnTime" (game seconds of flight before it is destroyed, default 30), "radius" (blast radius,
/// default 50), "power" (blast push, default 250), "ExplosionSummonPrefab" (template of the area effect
/// left where it explodes), "ExplosionSoundClip" (clip resource path).
class ProjectileScript : public engine::ComponentOf<ProjectileScript> {
public:
    static constexpr int LookAheadHits = 8;
    static constexpr float TrackRange = 100.0f;

    bool isArrow = false;
    float force = 5000.0f;
    bool UseTransmitForce = false;
    float TransmitForce = 0.0f;
    float despawnTime = 30.0f;
    float radius = 50.0f;
    float power = 250.0f;
    std::shared_ptr<const engine::Template> ExplosionSummonPrefab;
    engine::AudioClipPtr ExplosionSoundClip;

    // Set by the firing gun before Init.
    std::shared_ptr<const engine::Template> OriginPrefab;
    std::shared_ptr<const game::WeaponInfo> WeaponInfo;
    ComponentHandle<Actor> Owner;
    int GroupId = 0;
    ComponentHandle<Actor> lastHitTarget;

    ProjectileScript();
    ProjectileScript(const ProjectileScript& other);
    ProjectileScript& operator=(const ProjectileScript&) = delete;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void FixedUpdate() override;

    /// Starts the flight with the shot's hit.
    void Init(const Hit& hitStruct);
    /// Handles one contact: false when it is ignored or the projectile passes through.
    bool OnHitTriggerEnter(const engine::RaycastHit& hit);
    void DoExplosion();
    void DoDestroy();
    void ArrowHit(const engine::RaycastHit& hit);
    void Split(Actor* target);
    /// Something hurt the projectile: it explodes when its weapon explodes on hit and it has not yet.
    void OnTakeDamage(const game::WeaponInfo* attacker);
    /// Waits `despawnTime` game seconds, then ends the flight.
    engine::Routine DestroyTimer();

    bool IsHitted() const { return isHitted; }
    bool IsDespawned() const { return isDespawned; }
    bool IsSplit() const { return isSplit; }
    bool IsTracking() const { return isTracking; }
    Actor* TrackingTarget() const;
    int RemainTraceTimes() const { return remainTraceTimes; }
    const Hit& CurrentHit() const { return currentHitStruct; }

private:
    bool pierces() const;
    bool piercesShield() const;
    bool retargets() const;
    bool ownerIsPlayer() const;
    float pushStrength() const { return UseTransmitForce ? TransmitForce : force; }
    void lookAhead();
    void spawnImpact(const engine::RaycastHit& hit, glm::vec3 p);

    Hit currentHitStruct;
    engine::Handle<engine::RigidBody> rb;
    engine::Handle<engine::Collider> collider;
    engine::Handle<engine::Node> bullet;
    engine::Handle<engine::Node> smoke;
    int smokeDelayCount = 2;
    int remainTraceTimes = 0;
    bool isTracking = false;
    ComponentHandle<Actor> trackingTarget;
    bool isSplit = false;
    bool isHitted = false;
    bool isDespawned = false;
    bool destroyQueued = false;
    glm::vec3 lastPos{0.0f};
    std::array<engine::RaycastHit, LookAheadHits> _hits{};
};

}  // namespace game
