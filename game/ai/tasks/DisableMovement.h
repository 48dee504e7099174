#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "game/actors/CharacterMotor.h"

namespace engine {
class NavMeshObstacle;
}

namespace game {

class AIMovement;

/// Freezes the agent where it stands: its AI movement off, its body kinematic, and its navmesh obstacle
/// (when it has one) cutting the mesh so others walk around it. Succeeds in its start.
class DisableMovement : public engine::ActionTaskOf<CharacterMotor> {
public:
    std::string OnAwake() override;
    void OnStart() override;

private:
    AIMovement* movement_ = nullptr;
    engine::NavMeshObstacle* obstacle_ = nullptr;
};

}  // namespace game
