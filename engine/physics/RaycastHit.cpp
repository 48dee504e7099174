/*
 * Resolves the node and rigid body of a cast result through its collider, null without one.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"

namespace engine {

Node* RaycastHit::GetNode() const {
    return collider ? collider->GetNode() : nullptr;
}

RigidBody* RaycastHit::Rigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}

}  // namespace engine
