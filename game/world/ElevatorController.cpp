/*
 * Chooses door clips from two flags that remember on which side the player was first reported.
 * `EnterOut` and `EnterIn` each set their flag only while the other is clear, so these methods
 * never leave both set.
 */
#include "game/world/ElevatorController.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/template/FieldReader.h"

namespace game {

void ElevatorController::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "ElevatorAnimation", ElevatorAnimation);
}

void ElevatorController::Awake() {
    if (!ElevatorAnimation) ElevatorAnimation = GetNode()->GetComponent<engine::Animation>();
}

void ElevatorController::Start() {
    Reset();
}

void ElevatorController::Reset() {
    isFromOut = false;
    isFromIn = false;
}

engine::Animation* ElevatorController::Doors() const {
    return ElevatorAnimation.Get();
}

void ElevatorController::EnterIn() {
    engine::Animation* doors = Doors();
    if (!isFromOut) {
        isFromIn = true;
        if (doors) doors->Play("Elevator_Doors_Open");
        return;
    }
    if (doors) {
        doors->Play("Elevator_Doors_Close");
        doors->PlayQueued("Elevator_Doors_Open");
    }
    // A ride ends with both flags clear, so a following `ExitOut` returns early and the next
    // `EnterIn` just opens the doors.
    isFromOut = false;
}

void ElevatorController::EnterOut() {
    // A player stepping out of the cab is not taken for one arriving.
    if (!isFromIn) isFromOut = true;
}

void ElevatorController::ExitOut() {
    if (!isFromIn) return;
    isFromOut = false;
    isFromIn = false;
}

}  // namespace game
