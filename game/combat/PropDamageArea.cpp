/*
 * Turns elapsed game time into area damage pulses around the prop's node. Init fixes the damage
 * and the start time, then LateUpdate waits out the interval and passes the hit settings, the
 * current owner and the id list to PropPulse::Run.
 */
#include "game/combat/PropDamageArea.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/ai/Util.h"
#include "game/combat/PropPulse.h"
#include "game/core/GameHelper.h"

namespace game {

void PropDamageArea::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    PropBase::Load(fields);
    FieldReader::Read(fields, "DamageInterval", DamageInterval);
    FieldReader::Read(fields, "DamageRadius", DamageRadius);
    FieldReader::Read(fields, "DamageFactor", DamageFactor);
    FieldReader::Read(fields, "IgnoreHitAnim", IgnoreHitAnim);
    FieldReader::Read(fields, "BaseDamage", BaseDamage);
}

void PropDamageArea::Init(Actor* actor) {
    PropBase::Init(actor);
    // An attack of 80, a factor of 0.5 and a BaseDamage of 5 give 45. Later changes to the owner's
    // attack do not reach this value.
    damage = (actor ? actor->GetPlayerAttackWithoutWeapon() : 0.0f) * DamageFactor +
             static_cast<float>(BaseDamage);
    initTime = GameHelper::GameTime();
    lastDamageTime = initTime;
    actorIds.clear();
    initOver = true;
}

void PropDamageArea::LateUpdate() {
    if (!initOver) return;
    const float now = GameHelper::GameTime();
    if (now - lastDamageTime < DamageInterval) return;
    // A long frame yields one pulse, not several: after 3.5 intervals the missed ones are dropped.
    lastDamageTime = now;
    PropPulse::Settings settings;
    settings.QueryRadius = DamageRadius;
    settings.LayerMask = PropPulse::DamageLayers();
    settings.Damage = damage;
    settings.PowerType = WeaponPowerType::Heavy;
    settings.IgnoreHitAnim = IgnoreHitAnim;
    PropPulse::Run(*GetNode(), Owner(), settings, actorIds, Util::Colliders);
}

}  // namespace game
