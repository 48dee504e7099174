#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "game/combat/GunEffects.h"
#include "game/combat/HitBuffIds.h"
#include "game/combat/HitType.h"
#include "game/combat/MeleeEffects.h"
#include "game/combat/WeaponPowerType.h"

namespace game {

/// One hit, passed by value: every receiver of the "OnHit" and "OnTakenHit" messages gets its own copy,
/// and copying never allocates (the buff ids sit inside). Its references are weak handles that read as
/// null once their object is destroyed. An all-zero hit (`Hit{}`) stands for no impact where buffs are
/// triggered without one.
struct Hit {
    Hit() = default;
    /// A hit with the producer's values; `MeleeEffects` stays empty and the three flags false (producers
    /// set them afterwards).
    Hit(glm::vec3 position, glm::vec3 normal, float damage, float additionFactor, engine::Node* attacker,
        engine::Node* target, game::HitType type, float reactionDelay, game::GunEffects* effects, float pow,
        float radius, bool explosion, bool aoe, game::WeaponPowerType weaponPowerType,
        const HitBuffIds& buffIds, int weaponFeatureMask)
        : Position(position),
          Normal(normal),
          Damage(damage),
          AdditionFactor(additionFactor),
          Attacker(attacker),
          Target(target),
          Type(type),
          ReactionDelay(reactionDelay),
          Effects(effects),
          Pow(pow),
          Radius(radius),
          IsExplosion(explosion),
          IsAreaOfEffect(aoe),
          WeaponPowerType(weaponPowerType),
          BuffIds(buffIds),
          WeaponFeatureMask(weaponFeatureMask) {}

    /// World point of the impact.
    glm::vec3 Position{0.0f};
    /// Direction from the target back toward the source.
    glm::vec3 Normal{0.0f};
    /// Damage before the receiver's modifiers (the motor rewrites it).
    float Damage = 0.0f;
    /// Extra damage fraction: a receiver applies Damage x (1 + AdditionFactor).
    float AdditionFactor = 0.0f;
    /// The attacking character's object; may be none.
    engine::Handle<engine::Node> Attacker;
    /// The object hit; may be none.
    engine::Handle<engine::Node> Target;
    game::HitType Type = game::HitType::Pistol;
    /// Seconds: a target plays a new hit reaction only this long after its previous one.
    float ReactionDelay = 0.0f;
    /// The firing gun's effect component (its impact templates), or none.
    engine::Handle<game::GunEffects> Effects;
    /// The swinging melee weapon's effect component, or none.
    engine::Handle<game::MeleeEffects> MeleeEffects;
    /// Strength of the push.
    float Pow = 0.0f;
    /// Radius of the hit (the blast radius for blasts).
    float Radius = 0.0f;
    /// The hit comes from a blast.
    bool IsExplosion = false;
    /// The hit reaches a player in cover who is not aiming.
    bool IsAreaOfEffect = false;
    game::WeaponPowerType WeaponPowerType = game::WeaponPowerType::None;
    /// Buff ids carried and triggered on the target.
    HitBuffIds BuffIds;
    /// Feature bits of the weapon.
    int WeaponFeatureMask = 0;
    /// The shot was made with a full magazine.
    bool IsFirstBullet = false;
    /// The target plays no hit reaction.
    bool IgnoreHitAnim = false;
    /// The target takes no damage.
    bool IgnoreHitDamage = false;

    /// A melee strike (types 4 to 9).
    bool IsMelee() const { return Type >= game::HitType::Fist && Type <= game::HitType::SniperMelee; }
    /// A gun shot (types 0 to 3).
    bool IsGunHit() const { return Type >= game::HitType::Pistol && Type <= game::HitType::Sniper; }
};

}  // namespace game
