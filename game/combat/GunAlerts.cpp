/*
 * Turns a gun's listener callbacks into alert broadcasts: each callback picks one of the three
 * ranges, and alert finds the current holder and sends from the node's position.
 */
#include "game/combat/GunAlerts.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/Alerts.h"
#include "game/combat/BaseGun.h"

namespace game {

void GunAlerts::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Fire", Fire);
    engine::FieldReader::Read(fields, "EmptyFire", EmptyFire);
    engine::FieldReader::Read(fields, "Reload", Reload);
}

void GunAlerts::Awake() {
    _gun = GetComponent<BaseGun>();
}

void GunAlerts::alert(float range) {
    // The negated comparison also drops a NaN range, which `range <= 0` would let through.
    if (!(range > 0.0f)) return;
    BaseGun* gun = _gun.Get();
    CharacterMotor* motor = gun ? gun->Character.Get() : nullptr;
    // The actor is looked up again only when the holder changes, so repeated shots by one holder
    // reuse the kept handle.
    if (!(_motor.Get() == motor)) {
        _motor = motor;
        _actor = motor ? motor->Actor() : nullptr;
    }
    Alerts::Broadcast(GetNode()->Position(), range, true, _actor.Get(), true);
}

void GunAlerts::OnEject() {
    alert(Reload);
}

void GunAlerts::OnRechamber() {
    alert(Reload);
}

void GunAlerts::OnPump() {
    alert(Reload);
}

void GunAlerts::OnFire(float) {
    alert(Fire);
}

void GunAlerts::OnEmptyFire() {
    alert(EmptyFire);
}

void GunAlerts::OnMagazineLoadStart() {
    alert(Reload);
}

}  // namespace game
