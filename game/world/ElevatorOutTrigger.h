#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/world/ElevatorController.h"

namespace game {

/// The volume on the landing in front of an elevator: the player entering it (or found in it while it
/// was not marked inside) tells the controller `EnterOut`, leaving it `ExitOut`.
///
/// Template fields: "Controller" (node path of the elevator's `ElevatorController`).
class ElevatorOutTrigger : public engine::ComponentOf<ElevatorOutTrigger> {
public:
    engine::Handle<ElevatorController> Controller;
    /// The player is inside the volume.
    bool isStay = false;

    void Load(const nlohmann::json& fields);
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Enter();
};

}  // namespace game
