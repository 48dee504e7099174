#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere collider: "radius" (0.5) around "center"; the largest axis of the node's scale scales it.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    SphereCollider() : ComponentOf(ColliderType::Sphere) {}

    /// Radius in the node's local space.
    float Radius() const { return radius_; }
    /// Sets the radius (kept at 0 or more).
    void SetRadius(float radius);
    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);

protected:
    void FillLocalShape(ColliderShape& shape) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
