#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/ai/BBParameter.h"
#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;
class AIMovement;

/// Keeps the player's drone by the player: beside the corner of a tall cover the player leans out of,
/// in front of any other cover the player holds, and near the player in the open. The drone's speed
/// blends toward its record's speed while the player is in cover and toward five times its distance to the
/// goal in the open, so it catches up quickly and slows as it arrives. A drone left more than
/// `TransportDis` behind is placed at its goal at once and the run fails, so the graph starts it again
/// from there. Arriving succeeds when the player is in cover and fails in the open.
///
/// In the open the goal is taken afresh at the player only while the drone is farther from the player
/// than it was at the last order (never less than `MaxDistance`); closer than that it keeps its last goal,
/// so a drone hovering near a standing player does not chase every step. The player is the world's
/// player when the graph starts; the last goal and the remembered distance last across runs.
class DroneMove : public engine::ActionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    /// The goal this tick, starting from the last one.
    glm::vec3 Goal(const Actor& player, glm::vec3 at) const;

    engine::BBParameter<float> keepDistance_{0.1f};
    float transportDis_ = 6.0f;
    float rotateSpeed_ = 0.0f;
    float maxDistance_ = 3.0f;
    float targetChange_ = 0.5f;

    ComponentHandle<Actor> player_;
    AIMovement* movement_ = nullptr;
    glm::vec3 lastTargetPos_{0.0f};
    float lastPlayerDis_ = 3.0f;
};

}  // namespace game
