/*
 * Sends one noise per activation from the object's current position; the actor found in Awake
 * decides, at each broadcast, whether the noise is direct.
 */
#include "game/combat/Alert.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/combat/Alerts.h"

namespace game {

void Alert::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Range", Range);
    engine::FieldReader::Read(fields, "AutoActivate", AutoActivate);
    engine::FieldReader::Read(fields, "IsHostile", IsHostile);
}

void Alert::Awake() {
    _actor = GetComponent<Actor>();
}

void Alert::OnEnable() {
    if (AutoActivate) Activate();
}

void Alert::Activate() {
    // Resolved anew each time, so once that actor is gone the credit passes to Generator.
    if (Actor* own = _actor.Get())
        Alerts::Broadcast(GetNode()->Position(), Range, IsHostile, own, true);
    else
        Alerts::Broadcast(GetNode()->Position(), Range, IsHostile, Generator.Get(), false);
}

}  // namespace game
