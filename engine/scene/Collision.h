#pragma once

#include <glm/vec3.hpp>

namespace engine {

class Node;
/// A collider component; the physics module defines it.
class Collider;

/// What a contact callback receives about the other body. Filled by the physics module.
struct Collision {
    /// The other body's collider.
    Collider* collider = nullptr;
    /// The other body's node.
    Node* node = nullptr;
    /// Contact point in world space: the deepest one, on the other body's collider.
    glm::vec3 point{0.0f};
    /// Contact normal at that point, pointing away from the other body.
    glm::vec3 normal{0.0f};
    /// The other body's velocity minus this body's, as they met (before the physics step).
    glm::vec3 relativeVelocity{0.0f};
};

}  // namespace engine
