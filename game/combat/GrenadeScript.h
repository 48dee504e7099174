#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/Hit.h"

namespace game {

class Actor;
class WeaponInfo;

/// A self-propelled scripted explosive with three behaviours by its settings: a timed grenade (blasts
/// after `grenadeTimer`), a smoke grenade (smoke on, smoke off, gone; it never blasts) and a proximity
/// mine (`IsTrigger`: arms after `grenadeTimer`, then blasts once when any character enters its trigger,
/// whatever its group). It pushes itself off with a random strength at its first frame and destroys
/// itself when no battle runs.
///
/// Limits: whatever places one sets `WeaponInfo`, `Owner`, `GroupId` and `currentHitStruct` first; without a
/// weapon record or an owner the blast still goes off (the hits take the template's damage).
///
/// Template fields: "IsTrigger" (bool), "grenadeTimer" (seconds >= 0; 5), "radius" (>= 0; 25), "power"
/// (finite; 350), "minimumForce" and "maximumForce" (finite; 350 and 850), "isSmokeGrenade" (bool),
/// "startSmokeTime", "stopSmokeTime", "destroyTimer" (seconds >= 0), "smokeParticles" (a `ParticleSystem`
/// of the template), "impactSound" (an `AudioSource` of the template), "ExplosionSoundClip" (sound path).
class GrenadeScript : public engine::ComponentOf<GrenadeScript> {
public:
    bool IsTrigger = false;
    float grenadeTimer = 5.0f;
    float radius = 25.0f;
    float power = 350.0f;
    float minimumForce = 350.0f;
    float maximumForce = 850.0f;
    bool isSmokeGrenade = false;
    float startSmokeTime = 0.0f;
    float stopSmokeTime = 0.0f;
    float destroyTimer = 0.0f;
    engine::Handle<engine::ParticleSystem> smokeParticles;
    engine::Handle<engine::AudioSource> impactSound;
    std::string ExplosionSoundClip;

    /// Set by whatever places the explosive.
    std::shared_ptr<const game::WeaponInfo> WeaponInfo;
    int GroupId = 0;
    ComponentHandle<Actor> Owner;
    Hit currentHitStruct;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    /// The blast: `GameHelper::DoExplosion` at the position with `radius` and `power`, the sound at the
    /// main camera, then the object goes.
    void DoExplosion();
    /// A hit sets it off once.
    void OnTakeDamage(const game::WeaponInfo* attacker);

    float ThrowForce() const { return throwForce; }
    bool IsArmed() const { return openTrigger; }
    bool HasExploded() const { return isHitted; }

private:
    engine::Routine run();

    float throwForce = 0.0f;
    bool openTrigger = false;
    bool isHitted = false;
};

}  // namespace game
