/*
 * Reports the player's arrival in its volume to the elevator controller once per stay.
 * `OnTriggerEnter` and `OnTriggerStay` share `Enter`, and `isStay` keeps the stay callback from
 * repeating it; leaving only clears that flag, without a call to the controller.
 */
#include "game/world/ElevatorInTrigger.h"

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

void ElevatorInTrigger::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Controller", Controller);
}

void ElevatorInTrigger::Enter() {
    if (ElevatorController* controller = Controller.Get()) controller->EnterIn();
    // Set even without a controller, so the stay callback does not try again.
    isStay = true;
}

void ElevatorInTrigger::OnTriggerEnter(engine::Collider& other) {
    if (IsPlayer(other)) Enter();
}

void ElevatorInTrigger::OnTriggerStay(engine::Collider& other) {
    if (!isStay && IsPlayer(other)) Enter();
}

void ElevatorInTrigger::OnTriggerExit(engine::Collider& other) {
    if (IsPlayer(other)) isStay = false;
}

}  // namespace game
