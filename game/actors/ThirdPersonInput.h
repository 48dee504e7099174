#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace game {

/// The player's touch input that drives the motor. It comes with the player-control work; so far it holds
/// the aim angles the camera reads.
class ThirdPersonInput : public engine::ComponentOf<ThirdPersonInput> {
public:
    /// Accumulated aim angles of the player's drags in degrees: x pitch (positive looks down), y yaw, z 0.
    /// The camera adds them to its look, zeroes them when it resets and eases them to 0 on a run.
    glm::vec3 FireAngles{0.0f};
};

}  // namespace game
