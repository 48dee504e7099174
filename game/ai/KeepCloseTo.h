#pragma once

#include <glm/vec3.hpp>

namespace game {

/// An order to keep a character's cover within a distance of a position (the message "ToKeepCloseTo").
struct KeepCloseTo {
    glm::vec3 Position{0.0f};
    float Distance = 0.0f;
};

}  // namespace game
