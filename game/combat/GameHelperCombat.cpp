// The hit and blast operations that GameHelper offers; they live with the combat code, which owns hits,
// since the core layer below does not know them.

#include <array>
#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/DataEnums.h"
#include "game/data/WeaponInfo.h"

namespace game {

namespace {

bool IsDamageable(const engine::Node* node) {
    return node->Layer() == Layers::Get().CharacterLayer || node->CompareTag("GasTank") ||
           node->CompareTag("ExplosiveBarrel");
}

}  // namespace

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
    return (static_cast<int>(feature) & hit.WeaponFeatureMask) != 0;
}

bool GameHelper::IsFeature(const WeaponInfo& weaponInfo, WeaponFeatureType feature) {
    return (static_cast<int>(feature) & weaponInfo.FeatureMask) != 0;
}

// The camera shake at the blast comes with the player camera's work.
void GameHelper::DoExplosion(glm::vec3 position, float radius, float power, const WeaponInfo* weaponInfo,
                             Actor* owner, const Hit& hitTemplate) {
    if (weaponInfo && !weaponInfo->HitExplodeName.empty()) {
        radius = weaponInfo->ExplodeRadius;
        engine::Node* model = engine::TemplateLibrary::Instantiate(weaponInfo->HitExplodeName, position,
                                                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (model) {
            if (weaponInfo->ExplodeOnHit) model->SetLocalScale(glm::vec3(radius));
            engine::Object::Destroy(model, weaponInfo->HitExplodeLife);
        }
    }
    // Each blast keeps its own list: a hit it delivers may set off another blast.
    std::array<engine::Collider*, 256> colliders{};
    const int count = engine::Physics::OverlapSphereNonAlloc(position, radius, colliders,
                                                             static_cast<uint32_t>(Layers::Get().CharacterLayerMasks));
    if (count <= 0) return;
    // Handles, since a hit may despawn or destroy what the blast has yet to reach.
    std::array<engine::Handle<engine::Collider>, 256> targets;
    for (int i = 0; i < count; ++i) targets[static_cast<size_t>(i)] = colliders[static_cast<size_t>(i)];
    const int ownerGroup = owner ? owner->GroupId : -1;
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = targets[static_cast<size_t>(i)].Get();
        engine::Node* node = collider ? collider->GetNode() : nullptr;
        if (!node) continue;
        Actor* actor = node->GetComponent<Actor>();
        if (actor && owner && actor->GroupId == ownerGroup) continue;
        if (engine::RigidBody* body = collider->AttachedRigidbody())
            body->AddExplosionForce(power * (actor ? actor->ForceScale : 1.0f), position, radius, 3.0f);
        if (!IsDamageable(node)) continue;
        Hit hit;
        hit.Position = collider->ClosestPoint(position);
        const glm::vec3 away = node->Position() - position;
        hit.Normal = glm::dot(away, away) > 0.0f ? -glm::normalize(away) : glm::vec3(0.0f);
        hit.Damage = hitTemplate.Damage;
        hit.AdditionFactor = hitTemplate.AdditionFactor;
        hit.Attacker = hitTemplate.Attacker;
        hit.ReactionDelay = hitTemplate.ReactionDelay;
        hit.Effects = hitTemplate.Effects;
        hit.Target = node;
        hit.Type = HitType::Explosion;
        hit.Pow = power;
        hit.Radius = radius;
        hit.IsExplosion = true;
        hit.IsAreaOfEffect = true;
        hit.WeaponPowerType = weaponInfo ? GetWeaponPowerType(*weaponInfo) : WeaponPowerType::None;
        if (owner && owner->ActorBuffManager)
            for (int id : owner->ActorBuffManager->GetAttachedBuffIds()) hit.BuffIds.push_back(id);
        if (weaponInfo) {
            for (int id : weaponInfo->BuffIds) hit.BuffIds.push_back(id);
            hit.WeaponFeatureMask = weaponInfo->FeatureMask;
        }
        hit.IgnoreHitAnim = hitTemplate.IgnoreHitAnim;
        hit.IgnoreHitDamage = hitTemplate.IgnoreHitDamage;
        node->SendMessage("OnHit", hit);
    }
}

}  // namespace game
