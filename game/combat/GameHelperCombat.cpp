// The hit and blast operations that GameHelper offers; they live with the combat code, which owns hits,
// since the core layer below does not know them.

#include <array>
#include <glm/geometric.hpp>
#include <utility>

#include "engine/core/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Util.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/data/DataEnums.h"
#include "game/data/WeaponInfo.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// The owner's passed-on buff ids followed by the weapon's: what blasts and ray impacts carry.
HitBuffIds PassedOnBuffIds(const Actor* owner, const WeaponInfo* weaponInfo) {
    HitBuffIds ids;
    if (owner && owner->ActorBuffManager)
        for (int id : owner->ActorBuffManager->GetAttachedBuffIds()) ids.push_back(id);
    if (weaponInfo)
        for (int id : weaponInfo->BuffIds) ids.push_back(id);
    return ids;
}

/// Whether a collider's object belongs to the owner's side: its own actor, or the character of its body
/// part, is of the owner's group. Without an owner nothing is.
bool IsOwnersSide(const engine::Node* node, const Actor* actor, const int* ownerGroup) {
    if (!ownerGroup) return false;
    // An actor on the node itself decides alone; the body part is looked up just for nodes without
    // one, such as a limb's collider.
    if (actor) return actor->GroupId == *ownerGroup;
    const BodyPartHealth* part = BodyPartHealth::Get(node);
    const Actor* partOwner = part ? part->Owner() : nullptr;
    return partOwner && partOwner->GroupId == *ownerGroup;
}

glm::quat LookAlong(glm::vec3 normal) {
    // A zero vector has no direction to look along, so the effect then gets the identity rotation.
    return glm::dot(normal, normal) > 0.0f ? engine::Quat::LookRotation(normal) : engine::Quat::Identity();
}

void SpawnImpact(const std::string& name, float life, glm::vec3 point, glm::vec3 normal) {
    // An empty name means the weapon has no such effect, and without a world there is nothing to
    // spawn it into.
    if (name.empty() || !GameWorld::Instance) return;
    GameWorld::Instance->SpawnEffect(name, point, LookAlong(normal), life);
}

}  // namespace

bool GameHelper::IsDamageable(const engine::Node* object) {
    if (!object) return false;
    return object->Layer() == Layers::Get().CharacterLayer || object->CompareTag("GasTank") ||
           object->CompareTag("ExplosiveBarrel");
}

WeaponPowerType GameHelper::GetWeaponPowerType(const WeaponInfo& weaponInfo) {
    switch (weaponInfo.Type) {
        case WeaponMasterType::Pistol:
        case WeaponMasterType::SubmachineGun:
            return WeaponPowerType::Light;
        case WeaponMasterType::Rifle:
        case WeaponMasterType::Shotgun:
            return WeaponPowerType::Middle;
        case WeaponMasterType::Sniper:
        case WeaponMasterType::RPGLauncher:
        case WeaponMasterType::GrenadeLauncher:
            return WeaponPowerType::Heavy;
        default:
            return WeaponPowerType::None;
    }
}

bool GameHelper::IsFeature(const Hit& hit, WeaponFeatureType feature) {
    // True when at least one bit is shared: a mask of 6 matches feature 4 (6 & 4 = 4) but not
    // feature 1 (6 & 1 = 0).
    return (static_cast<int>(feature) & hit.WeaponFeatureMask) != 0;
}

bool GameHelper::IsFeature(const WeaponInfo& weaponInfo, WeaponFeatureType feature) {
    return (static_cast<int>(feature) & weaponInfo.FeatureMask) != 0;
}

// Spawns the effect, shakes the camera, collects the colliders in the sphere, then pushes and hits
// them one by one. The template supplies damage, attacker and reaction settings, while position,
// normal and target are worked out for each collider.
void GameHelper::DoExplosion(glm::vec3 position, float radius, float power, const WeaponInfo* weaponInfo,
                             Actor* owner, const Hit& hitTemplate) {
    // The weapon's own radius replaces the argument only when it names a blast effect: with radius
    // 3 passed and ExplodeRadius 6, the query uses 6 with an effect name and 3 without.
    if (weaponInfo && !weaponInfo->HitExplodeName.empty()) {
        radius = weaponInfo->ExplodeRadius;
        engine::Node* model = engine::TemplateLibrary::Instantiate(weaponInfo->HitExplodeName, position,
                                                                   engine::Quat::Identity());
        if (model) {
            // Scaling by the radius makes the visible blast follow the area that is queried.
            if (weaponInfo->ExplodeOnHit) model->SetLocalScale(glm::vec3(radius));
            engine::Object::Destroy(model, weaponInfo->HitExplodeLife);
        }
    }
    ThirdPersonCamera::Shake(position, 500.0f, 1.0f);
    // Each blast walks its own copy of the query's results: a hit it delivers may set off another blast
    // (a kill that explodes) whose query must not change whom this one reaches. Handles, since a hit may
    // also destroy what the blast has yet to reach.
    const int count = engine::Physics::OverlapSphereNonAlloc(
        position, radius, Util::Colliders, static_cast<uint32_t>(Layers::Get().CharacterLayerMasks));
    if (count <= 0) return;
    std::array<engine::Handle<engine::Collider>, Util::MaxColliders> targets;
    for (int i = 0; i < count; ++i) targets[static_cast<size_t>(i)] = Util::Colliders[static_cast<size_t>(i)];
    // Read once: a hit may kill or destroy the owner on the way, and the blast stays the same blast.
    const WeaponPowerType powerType = weaponInfo ? GetWeaponPowerType(*weaponInfo) : WeaponPowerType::None;
    const int featureMask = weaponInfo ? weaponInfo->FeatureMask : 0;
    const int ownerGroupValue = owner ? owner->GroupId : 0;
    // The pointer tells no owner from an owner whose group is 0; a plain 0 would spare that group
    // in an ownerless blast.
    const int* ownerGroup = owner ? &ownerGroupValue : nullptr;
    const HitBuffIds buffIds = PassedOnBuffIds(owner, weaponInfo);
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = targets[static_cast<size_t>(i)].Get();
        engine::Node* node = collider ? collider->GetNode() : nullptr;
        if (!node) continue;
        Actor* actor = node->GetComponent<Actor>();
        // Skipping here, before the force, keeps the owner's side from being pushed as well as
        // from being hurt.
        if (IsOwnersSide(node, actor, ownerGroup)) continue;
        // The push comes before the damage test, so a loose body that takes no damage still moves.
        if (engine::RigidBody* body = collider->AttachedRigidbody())
            body->AddExplosionForce(power * (actor ? actor->ForceScale : 1.0f), position, radius, 3.0f);
        if (!IsDamageable(node)) continue;
        const glm::vec3 away = node->Position() - position;
        // The normal points from the target back to the blast: a node 3 units along +X gives (-1,
        // 0, 0). At the exact centre normalizing would divide by zero, so the normal stays zero.
        const glm::vec3 normal = glm::dot(away, away) > 0.0f ? -glm::normalize(away) : glm::vec3(0.0f);
        Hit hit(collider->ClosestPoint(position), normal, hitTemplate.Damage, hitTemplate.AdditionFactor,
                hitTemplate.Attacker.Get(), node, HitType::Explosion, hitTemplate.ReactionDelay,
                hitTemplate.Effects.Get(), power, radius, true, true, powerType, buffIds, featureMask);
        hit.Attacker = hitTemplate.Attacker;
        // The constructor call above isn't given the two ignore flags, so they must be carried
        // over from the template here.
        hit.IgnoreHitAnim = hitTemplate.IgnoreHitAnim;
        hit.IgnoreHitDamage = hitTemplate.IgnoreHitDamage;
        node->SendMessage("OnHit", std::as_const(hit));
    }
}

void GameHelper::DoShootHit(engine::Node* hitTransform, engine::RigidBody* body, glm::vec3 point,
                            glm::vec3 normal, const WeaponInfo* weaponInfo, glm::vec3 force, Actor* owner,
                            const Hit& hitTemplate) {
    static const std::string kNone;
    // Both branches must be lvalues for the reference to bind without a copy, hence the static
    // empty string.
    const std::string& sceneEffect = weaponInfo ? weaponInfo->HitSceneName : kNone;
    const float sceneLife = weaponInfo ? weaponInfo->HitSceneLife : 0.0f;
    // Without a rigid body the surface counts as plain scenery: it gets the effect but no force
    // and no hit.
    if (!body) {
        SpawnImpact(sceneEffect, sceneLife, point, normal);
        return;
    }
    engine::Node* bodyNode = body->GetNode();
    const Actor* bodyActor = bodyNode->GetComponent<Actor>();
    body->AddForce(force * (bodyActor ? bodyActor->ForceScale : 1.0f));
    if (bodyNode->Layer() == Layers::Get().CharacterLayer && weaponInfo)
        SpawnImpact(weaponInfo->HitActorName, weaponInfo->HitActorLife, point, normal);
    SpawnImpact(sceneEffect, sceneLife, point, normal);
    // Damageability is judged on the body's node, yet the message goes to hitTransform, so a limb
    // can learn that it was the part struck.
    if (!IsDamageable(bodyNode) || !hitTransform) return;
    // The hit's power is the length of the force vector: (0, 3, 4) gives 5.
    Hit hit(point, normal, hitTemplate.Damage, hitTemplate.AdditionFactor, nullptr, hitTransform,
            hitTemplate.Type, hitTemplate.ReactionDelay, hitTemplate.Effects.Get(), glm::length(force), 0.1f,
            false, false, weaponInfo ? GetWeaponPowerType(*weaponInfo) : WeaponPowerType::None,
            PassedOnBuffIds(owner, weaponInfo), weaponInfo ? weaponInfo->FeatureMask : 0);
    hit.Attacker = hitTemplate.Attacker;
    hit.IsFirstBullet = hitTemplate.IsFirstBullet;
    hit.IgnoreHitAnim = hitTemplate.IgnoreHitAnim;
    hit.IgnoreHitDamage = hitTemplate.IgnoreHitDamage;
    hitTransform->SendMessage("OnHit", std::as_const(hit));
}

void GameHelper::DoLineShoot(const WeaponInfo* weaponInfo, glm::vec3 position, glm::vec3 direction,
                             float distance, float force, Actor* owner, const Hit& hitTemplate) {
    const Layers& layers = Layers::Get();
    engine::RaycastHit ray;
    if (!engine::Physics::Raycast(
            position, direction, ray, distance,
            static_cast<uint32_t>(layers.FireObjectsLayerMasks | layers.SceneLayerMasks),
            engine::QueryTriggers::Ignore))
        return;
    // direction should have unit length, since DoShootHit takes the hit's power from this product:
    // length 1 with force 50 gives 50, length 2 gives 100.
    DoShootHit(ray.GetNode(), ray.Rigidbody(), ray.point, ray.normal, weaponInfo, direction * force, owner,
               hitTemplate);
}

void GameHelper::FreeActorSpawnRadius(glm::vec3 position, glm::quat rotation, float radius) {
    // Unlike DoExplosion, this loop reads the shared buffer in place, so nothing called from it
    // may run another query into Util::Colliders.
    const int count = engine::Physics::OverlapSphereNonAlloc(
        position, radius, Util::Colliders, static_cast<uint32_t>(Layers::Get().CharacterLayerMasks));
    // The actors are all sent the same way, along the forward axis of rotation, not radially: a 90
    // degree turn about Y makes it +X.
    const glm::vec3 away = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const engine::Collider* collider = Util::Colliders[static_cast<size_t>(i)];
        const engine::Node* node = collider ? collider->GetNode() : nullptr;
        const Actor* actor = node ? node->GetComponent<Actor>() : nullptr;
        if (!actor || actor->IsPlayer()) continue;
        // Actors of these two spawn groups stay where they are, as players do.
        if (actor->Info && (actor->Info->SpawnPointGroup == "23" || actor->Info->SpawnPointGroup == "5"))
            continue;
        if (AIMovement* movement = AIMovement::GetMovement(actor))
            movement->ToAvoidFrom(position, away, 1.0f);
    }
}

}  // namespace game
