/*
 * Carries a scripted explosive from its launch to its removal. Awake draws the throw force, Start
 * pushes the body with it and starts run(), and run() then arms the trigger, sets off the blast or
 * plays the smoke, depending on the two mode flags. The timer, a character entering the armed
 * trigger and incoming damage all end in DoExplosion, where isHitted lets a single blast through.
 * Update removes the object, without a blast, once the menu is in the Ready state.
 */
#include "game/combat/GrenadeScript.h"

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/combat/CombatFields.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/WeaponInfo.h"
#include "game/menu/GameMenu.h"

namespace game {

namespace {

constexpr const char* kType = "GrenadeScript";

// Without a menu instance this is false, so Update leaves the explosive alone.
bool NoBattle() {
    return GameMenu::Instance && GameMenu::Instance->state == GameState::Ready;
}

}  // namespace

void GrenadeScript::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "IsTrigger", IsTrigger);
    CombatFields::AtLeast(fields, kType, "grenadeTimer", grenadeTimer, 0.0f);
    CombatFields::AtLeast(fields, kType, "radius", radius, 0.0f);
    CombatFields::Finite(fields, kType, "power", power);
    CombatFields::Finite(fields, kType, "minimumForce", minimumForce);
    CombatFields::Finite(fields, kType, "maximumForce", maximumForce);
    engine::FieldReader::Read(fields, "isSmokeGrenade", isSmokeGrenade);
    CombatFields::AtLeast(fields, kType, "startSmokeTime", startSmokeTime, 0.0f);
    CombatFields::AtLeast(fields, kType, "stopSmokeTime", stopSmokeTime, 0.0f);
    CombatFields::AtLeast(fields, kType, "destroyTimer", destroyTimer, 0.0f);
    engine::FieldReader::Read(fields, "smokeParticles", smokeParticles);
    engine::FieldReader::Read(fields, "impactSound", impactSound);
    engine::FieldReader::Read(fields, "ExplosionSoundClip", ExplosionSoundClip);
}

void GrenadeScript::Awake() {
    // Drawn here because Start needs the value for its push.
    throwForce = engine::Random::Range(minimumForce, maximumForce);
    if (auto* body = GetComponent<engine::RigidBody>())
        body->AddRelativeTorque(glm::vec3(static_cast<float>(engine::Random::Range(200, 300)), 0.0f, 0.0f));
}

void GrenadeScript::OnEnable() {
    openTrigger = false;
}

void GrenadeScript::Start() {
    engine::Node* node = GetNode();
    // The push has a fixed upward share of one fifth: a throwForce of 500 gives 500 forward and
    // 100 up.
    if (auto* body = GetComponent<engine::RigidBody>())
        body->AddForce(node->Forward() * throwForce + glm::vec3(0.0f, 1.0f, 0.0f) * (throwForce * 0.2f));
    StartRoutine(run());
}

engine::Routine GrenadeScript::run() {
    // Tested first, so IsTrigger wins over isSmokeGrenade when both are set.
    if (IsTrigger) {
        co_await engine::WaitSeconds(grenadeTimer);
        openTrigger = true;
    } else if (!isSmokeGrenade) {
        co_await engine::WaitSeconds(grenadeTimer);
        // Damage may have set the grenade off during the wait.
        if (!isHitted) DoExplosion();
    } else {
        co_await engine::WaitSeconds(startSmokeTime);
        if (engine::ParticleSystem* smoke = smokeParticles.Get()) smoke->Play();
        // The waits add up: with 1, 5 and 2 seconds the smoke starts at 1, stops at 6 and the
        // object goes at 8. The handle is resolved again after each wait, as the particle system
        // may be gone by then.
        co_await engine::WaitSeconds(stopSmokeTime);
        if (engine::ParticleSystem* smoke = smokeParticles.Get()) smoke->Stop();
        co_await engine::WaitSeconds(destroyTimer);
        engine::Object::Destroy(GetNode());
    }
}

void GrenadeScript::Update() {
    if (NoBattle()) engine::Object::Destroy(GetNode());
}

void GrenadeScript::OnCollisionEnter(const engine::Collision&) {
    if (engine::AudioSource* sound = impactSound.Get()) sound->Play();
}

void GrenadeScript::OnTriggerEnter(engine::Collider& other) {
    if (!IsTrigger || !openTrigger || isHitted) return;
    const engine::Node* node = other.GetNode();
    if (!node || node->Layer() != Layers::Get().CharacterLayer) return;
    DoExplosion();
}

void GrenadeScript::DoExplosion() {
    if (isHitted) return;
    // Set before the blast is dealt, so damage that comes back through OnTakeDamage cannot start a
    // second one.
    isHitted = true;
    engine::Node* node = GetNode();
    GameHelper::DoExplosion(node->Position(), radius, power, WeaponInfo.get(), Owner.Get(), currentHitStruct);
    if (!ExplosionSoundClip.empty()) {
        // Played at the camera, so the distance to the blast does not weaken the sound; without a
        // camera it plays at the grenade.
        engine::Camera* camera = engine::Camera::Main();
        const glm::vec3 at = camera ? camera->GetNode()->Position() : node->Position();
        AudioManager::PlayClipAtPoint(engine::AudioClip::Load(ExplosionSoundClip), at, 1.0f);
    }
    engine::Object::Destroy(node);
}

void GrenadeScript::OnTakeDamage(const game::WeaponInfo*) {
    if (!isHitted) DoExplosion();
}

}  // namespace game
