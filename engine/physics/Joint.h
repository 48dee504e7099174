#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class PhysicsWorld;

/// Base of the joints: ties the RigidBody of its node to a connected body (or to the world when there is
/// none) at an anchor. A joint works while it is enabled, its node is active in a scene and both bodies
/// are in the physics world; it is rebuilt when a body comes back. Destroying the connected body breaks
/// the joint (the body goes free).
///
/// Fields in template files: "connectedBody" (the node of the connected body by a path that begins with
/// the root's name, "Ragdoll/Hips"; absent or "": the world), "anchor" (local, [0, 0, 0]),
/// "axis" (local, [1, 0, 0]), "enableCollision" (false: the two bodies do not collide).
class Joint : public Component {
public:
    ~Joint() override;

    /// The body this joint ties its own body to (null: the world).
    RigidBody* ConnectedBody() const;
    /// Ties the joint to another body (null: the world); the joint is rebuilt.
    void SetConnectedBody(RigidBody* body);
    /// The joint's position in its node's local space.
    glm::vec3 Anchor() const { return anchor_; }
    /// Moves the anchor (local space); the joint is rebuilt.
    void SetAnchor(glm::vec3 anchor);
    /// The primary axis in its node's local space (the twist axis of a character joint).
    glm::vec3 Axis() const { return axis_; }
    /// Sets the primary axis; the joint is rebuilt.
    void SetAxis(glm::vec3 axis);
    /// True when the two joined bodies collide with each other.
    bool EnableCollision() const { return enableCollision_; }
    /// Lets the joined bodies collide or not; the joint is rebuilt.
    void SetEnableCollision(bool enable);
    /// True while the joint holds its bodies in the physics world.
    bool IsActive() const { return impl_ != nullptr && IsBuilt(); }

    /// Reads the common fields of a template entry.
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint();
    /// Copies the configuration (a connected body inside the copied tree follows the copy).
    Joint(const Joint& other);
    /// The configuration changed: the physics world rebuilds the joint.
    void Changed();

private:
    friend class PhysicsWorld;
    struct Impl;
    bool IsBuilt() const;

    Handle<RigidBody> connectedBody_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    bool enableCollision_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
