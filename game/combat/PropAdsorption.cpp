/*
 * Drives a timed pull field on game time. Load fills the settings, Init freezes the damage of a
 * hit and starts the clock, and LateUpdate hands a fresh settings record to PropPulse::Run once
 * per interval. Until Init has run, LateUpdate does nothing.
 */
#include "game/combat/PropAdsorption.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/ai/Util.h"
#include "game/combat/PropPulse.h"
#include "game/core/GameHelper.h"

namespace game {

void PropAdsorption::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    PropBase::Load(fields);
    FieldReader::Read(fields, "DamageInterval", DamageInterval);
    FieldReader::Read(fields, "DamageRadius", DamageRadius);
    FieldReader::Read(fields, "DamageFactor", DamageFactor);
    FieldReader::Read(fields, "Radius", Radius);
    FieldReader::Read(fields, "Force", Force);
    FieldReader::Read(fields, "IgnoreHitAnim", IgnoreHitAnim);
    FieldReader::Read(fields, "IsIgnoreYForce", IsIgnoreYForce);
    FieldReader::Read(fields, "IsIgnoreDamage", IsIgnoreDamage);
    FieldReader::Read(fields, "BaseDamage", BaseDamage);
}

void PropAdsorption::Init(Actor* actor) {
    PropBase::Init(actor);
    // IsIgnoreDamage drops BaseDamage as well. Otherwise an attack of 100, a factor of 0.5 and a
    // BaseDamage of 10 give 60; without an actor only the 10 remains.
    damage = IsIgnoreDamage ? 0.0f
                            : (actor ? actor->GetPlayerAttackWithoutWeapon() : 0.0f) * DamageFactor +
                                  static_cast<float>(BaseDamage);
    initTime = GameHelper::GameTime();
    lastDamageTime = initTime;
    actorIds.clear();
    initOver = true;
}

void PropAdsorption::LateUpdate() {
    if (!initOver) return;
    const float now = GameHelper::GameTime();
    if (now - lastDamageTime < DamageInterval) return;
    // The clock restarts from the actual pulse time: with an interval of 1, a pulse run at 1.02
    // puts the next at 2.02 or later.
    lastDamageTime = now;
    PropPulse::Settings settings;
    settings.QueryRadius = Radius;
    settings.LayerMask = PropPulse::PullLayers();
    settings.Damage = damage;
    settings.PowerType = WeaponPowerType::None;
    settings.IgnoreHitAnim = IgnoreHitAnim;
    settings.IsPull = true;
    settings.DamageRadius = DamageRadius;
    settings.Force = Force;
    settings.IgnoreYForce = IsIgnoreYForce;
    PropPulse::Run(*GetNode(), Owner(), settings, actorIds, Util::Colliders);
}

}  // namespace game
