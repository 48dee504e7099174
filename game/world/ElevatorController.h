#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// The doors of an elevator, told by its two volumes where the player comes from: the landing in front
/// (`ElevatorOutTrigger`) or the cab (`ElevatorInTrigger`). A player who walks from the landing into the
/// cab sees the doors close and open again (a ride: "Elevator_Doors_Close", then "Elevator_Doors_Open"
/// queued after it); one found in the cab without having come from the landing sees them open; leaving
/// through the landing after that resets both flags.
///
/// Template fields: "ElevatorAnimation" (node path of the doors' `Animation`; default: the node's own).
class ElevatorController : public engine::ComponentOf<ElevatorController> {
public:
    engine::Handle<engine::Animation> ElevatorAnimation;
    /// The player came from the landing, from the cab.
    bool isFromOut = false;
    bool isFromIn = false;

    /// The player is in the cab.
    void EnterIn();
    /// The player is on the landing, has left it.
    void EnterOut();
    void ExitOut();
    /// Both flags cleared.
    void Reset();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;

private:
    engine::Animation* Doors() const;
};

}  // namespace game
