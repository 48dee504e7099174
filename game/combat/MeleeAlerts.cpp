/*
 * Turns the three melee listener calls into alert broadcasts, each with its own range, and finds
 * the actor to credit through the weapon's current holder.
 */
#include "game/combat/MeleeAlerts.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/Alerts.h"
#include "game/combat/BaseMelee.h"

namespace game {

void MeleeAlerts::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Attack", Attack);
    engine::FieldReader::Read(fields, "Hit", Hit);
    engine::FieldReader::Read(fields, "Moment", Moment);
}

void MeleeAlerts::Awake() {
    _melee = GetComponent<BaseMelee>();
}

void MeleeAlerts::alert(float range) {
    // The negated test also drops a NaN range.
    if (!(range > 0.0f)) return;
    BaseMelee* melee = _melee.Get();
    CharacterMotor* motor = melee ? melee->Character.Get() : nullptr;
    // The actor is cached beside the motor and looked up again only when the weapon's motor
    // differs from the cached one, as after a change of holder.
    if (!(_motor.Get() == motor)) {
        _motor = motor;
        _actor = motor ? motor->Actor() : nullptr;
    }
    Alerts::Broadcast(GetNode()->Position(), range, true, _actor.Get(), true);
}

void MeleeAlerts::OnMeleeAttack() {
    alert(Attack);
}

void MeleeAlerts::OnMeleeHit() {
    alert(Hit);
}

void MeleeAlerts::OnMeleeMoment() {
    alert(Moment);
}

}  // namespace game
