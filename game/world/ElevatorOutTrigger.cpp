/*
 * Relays the player's arrival in and departure from its volume to the elevator controller.
 * `isStay` limits the arrival to one report per stay, whether the enter or the stay callback sees
 * the player first.
 */
#include "game/world/ElevatorOutTrigger.h"

#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/template/FieldReader.h"
#include "game/core/Texts.h"
#include "game/world/ElevatorController.h"

namespace game {

namespace {

bool IsPlayer(engine::Collider& other) {
    engine::Node* node = other.GetNode();
    return node && node->CompareTag(Texts::TagPlayer);
}

}  // namespace

void ElevatorOutTrigger::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Controller", Controller);
}

void ElevatorOutTrigger::Enter() {
    if (ElevatorController* controller = Controller.Get()) controller->EnterOut();
    isStay = true;
}

void ElevatorOutTrigger::OnTriggerEnter(engine::Collider& other) {
    if (IsPlayer(other)) Enter();
}

void ElevatorOutTrigger::OnTriggerStay(engine::Collider& other) {
    if (!isStay && IsPlayer(other)) Enter();
}

void ElevatorOutTrigger::OnTriggerExit(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    // Unlike the cab's volume, this one reports the exit too, since leaving by the landing is what
    // lets the controller forget a player who came from the cab.
    if (ElevatorController* controller = Controller.Get()) controller->ExitOut();
    isStay = false;
}

}  // namespace game
