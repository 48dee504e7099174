#pragma once

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class Node;
class RigidBody;

/// What a ray or shape cast hit.
struct RaycastHit {
    /// World point of the impact (for shape casts, the touching point).
    glm::vec3 point{0.0f};
    /// Surface normal at the impact, world space.
    glm::vec3 normal{0.0f};
    /// Distance along the cast from its origin.
    float distance = 0.0f;
    /// The collider hit (null: no hit).
    Collider* collider = nullptr;

    /// The node of the collider hit (null: no hit).
    Node* GetNode() const;
    /// The rigid body of the collider hit (null when none).
    RigidBody* Rigidbody() const;
};

}  // namespace engine
