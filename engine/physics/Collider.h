#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Ray.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"

namespace engine {

class RigidBody;
class PhysicsWorld;

/// The primitive a collider is made of.
enum class ColliderType { Box, Sphere, Capsule };

/// A collider's shape in world space, the node's position, rotation and scale applied.
struct ColliderShape {
    /// Which primitive.
    ColliderType type = ColliderType::Box;
    /// World centre of the primitive.
    glm::vec3 center{0.0f};
    /// World rotation of the primitive (the node's).
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Box: half the size on each local axis.
    glm::vec3 halfExtents{0.0f};
    /// Sphere and capsule radius.
    float radius = 0.0f;
    /// Capsule: total height, caps included (at least twice the radius).
    float height = 0.0f;
    /// Capsule: local axis of its height (0 X, 1 Y, 2 Z).
    int direction = 1;

    /// Capsule: centre of the lower cap's sphere; for other shapes the centre.
    glm::vec3 SegmentStart() const;
    /// Capsule: centre of the upper cap's sphere; for other shapes the centre.
    glm::vec3 SegmentEnd() const;
    /// The point of the shape nearest to point (point itself when inside).
    glm::vec3 ClosestPoint(glm::vec3 point) const;
    /// The world axis-aligned box around the shape.
    Bounds GetBounds() const;
    /// Appends the shape's surface as world triangles (a coarse mesh for spheres and capsules).
    void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const;
};

/// Base of the box, sphere and capsule colliders: a solid or trigger volume on a node that follows the
/// node's transform (scale included) and sits on the node's layer. A collider works while it is enabled
/// and its node is active in a scene. On a node with a RigidBody the first such collider moves with the
/// body; any other collider is static (moved only by its node) and reports the body of its node or its
/// nearest ancestor as AttachedRigidbody.
///
/// Fields in template files: "isTrigger", "center", "material": {"dynamicFriction", "staticFriction",
/// "bounciness", "frictionCombine", "bounceCombine"} (combine modes as numbers; an object, even an empty
/// one, gives the collider a material), plus the shape's own.
class Collider : public Component {
public:
    ~Collider() override;

    /// The primitive.
    ColliderType Type() const { return type_; }
    /// True for a trigger: it reports overlaps and stops nothing.
    bool IsTrigger() const { return isTrigger_; }
    /// Makes the collider a trigger or solid.
    void SetIsTrigger(bool trigger);
    /// Centre of the shape in the node's local space.
    glm::vec3 Center() const { return center_; }
    /// Moves the shape's centre (local space).
    void SetCenter(glm::vec3 center);
    /// Surface properties (the defaults when none was given).
    const PhysicMaterial& Material() const { return material_; }
    /// Sets the surface properties (refused when a number is not finite).
    void SetMaterial(const PhysicMaterial& material);
    /// True once a material was given: by a template's "material" or by SetMaterial (copies keep it).
    bool HasMaterial() const { return hasMaterial_; }

    /// The rigid body this collider belongs to: its node's, else its nearest ancestor's (null when none).
    RigidBody* AttachedRigidbody() const;
    /// The world shape from the node's current transform.
    ColliderShape WorldShape() const;
    /// The world axis-aligned box around the collider.
    Bounds GetBounds() const { return WorldShape().GetBounds(); }
    /// The point of the collider nearest to a world point (the point itself when inside).
    glm::vec3 ClosestPoint(glm::vec3 point) const { return WorldShape().ClosestPoint(point); }
    /// Casts a ray against this collider alone, as its node stands now (in the physics world or not),
    /// up to maxDistance (at most Physics::kMaxCastDistance); a ray that starts inside it does not hit it.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    /// True while the collider takes part in the physics world (enabled on an active node in a scene).
    bool IsInWorld() const { return impl_ != nullptr; }

    /// Reads the common fields of a template entry.
    void Load(const nlohmann::json& fields);

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderType type);
    /// Copies the configuration, not the physics-world state.
    Collider(const Collider& other);
    /// The size changed: the physics world rebuilds the shape.
    void ShapeChanged();
    /// Fills the type-specific dimensions of a local (unscaled, centre at origin) shape.
    virtual void FillLocalShape(ColliderShape& shape) const = 0;

private:
    friend class PhysicsWorld;
    friend class Physics;
    friend struct QueryFilter;
    struct Impl;
    /// The world shape for a node pose and (absolute) scale.
    ColliderShape ShapeAt(glm::vec3 position, glm::quat rotation, glm::vec3 scale) const;

    ColliderType type_;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    PhysicMaterial material_;
    bool hasMaterial_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
