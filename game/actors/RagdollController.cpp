#include "game/actors/RagdollController.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/data/StaticDatas.h"
#include "game/world/BattleManager.h"

namespace game {

namespace {

/// Seconds a sinking body stays before it goes back to the pool.
constexpr float kSinkSeconds = 1.0f;

void SetAlive(BodyPart& part) {
    if (engine::RigidBody* body = part.RigidBody()) body->SetIsKinematic(true);
    if (engine::Collider* collider = part.Collider()) collider->SetIsTrigger(true);
}

}  // namespace

void RagdollController::Load(const nlohmann::json& fields) {
    float time = destroyTime;
    if (engine::FieldReader::Read(fields, "destroyTime", time)) {
        if (time > 0.0f) {
            destroyTime = time;
        } else {
            engine::Log::Warning(
                "Field 'destroyTime' of RagdollController must be above 0 (not {}); it keeps {}", time,
                destroyTime);
        }
    }
    _ragdollTime = destroyTime;
}

void RagdollController::Awake() {
    engine::Node* node = GetNode();
    motor = node->GetComponent<CharacterMotor>();
    bodyParts = node->GetComponentsInChildren<BodyPart>(true);
}

void RagdollController::Start() {
    for (BodyPart* part : bodyParts) SetAlive(*part);
}

void RagdollController::Init() {
    engine::CapsuleCollider* capsule = motor ? motor->Collider() : nullptr;
    if (capsule) capsule->SetEnabled(true);
    if (engine::RigidBody* body = motor ? motor->Body() : nullptr) body->SetIsKinematic(false);
    for (BodyPart* part : bodyParts) SetAlive(*part);
    // While the body lives its own volumes overlap for good (the capsule holds the parts, neighbouring
    // parts meet at the joints) and nothing listens to those overlaps: the physics is told to skip them
    // rather than find them again every step. The pool's despawn takes the colliders out of the world,
    // which forgets this, so every spawn says it anew.
    for (BodyPart* part : bodyParts) {
        if (capsule && part->Collider()) engine::Physics::IgnoreCollision(*capsule, *part->Collider(), true);
    }
    ignoreOwnParts(true);
}

void RagdollController::ignoreOwnParts(bool ignore) {
    for (size_t i = 0; i < bodyParts.size(); ++i) {
        for (size_t j = i + 1; j < bodyParts.size(); ++j) {
            engine::Collider* a = bodyParts[i]->Collider();
            engine::Collider* b = bodyParts[j]->Collider();
            if (a && b) engine::Physics::IgnoreCollision(*a, *b, ignore);
        }
    }
}

void RagdollController::DoRagdoll(const Hit& hit) {
    isRagdoll = true;
    // Each death lies for the whole ragdoll time, also on a body the pool hands out again.
    destroyTime = _ragdollTime;
    if (motor) {
        if (engine::CapsuleCollider* capsule = motor->Collider()) capsule->SetEnabled(false);
        if (engine::RigidBody* body = motor->Body()) body->SetIsKinematic(true);
    }
    // A ragdoll's limbs meet each other (those a joint ties excepted).
    ignoreOwnParts(false);
    const bool push = hit.Pow != 0.0f;
    for (BodyPart* part : bodyParts) {
        if (engine::Collider* collider = part->Collider()) collider->SetIsTrigger(false);
        engine::RigidBody* body = part->RigidBody();
        if (!body) continue;
        body->SetIsKinematic(false);
        if (!push) continue;
        float scale = 1.0f;
        if (Actor* owner = part->Owner.Get()) {
            scale = owner->ForceScale;
            CharacterMotor* ownerMotor = owner->Motor();
            if (ownerMotor && ownerMotor->IsHeadShot(hit.Position))
                scale *= StaticDatas::HeadShotKillForceFactor;
        }
        if (hit.IsExplosion)
            body->AddExplosionForce(scale * hit.Pow, hit.Position, hit.Radius);
        else
            body->AddForce(-hit.Normal * hit.Pow * scale);
    }
}

void RagdollController::Update() {
    if (!isRagdoll) return;
    destroyTime -= GameHelper::deltaTime();
    if (destroyTime > 0.0f) return;
    isRagdoll = false;
    // The parts stay dynamic as triggers: the body drops through the ground until it is despawned.
    for (BodyPart* part : bodyParts) {
        if (engine::Collider* collider = part->Collider()) collider->SetIsTrigger(true);
    }
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), kSinkSeconds);
}

}  // namespace game
