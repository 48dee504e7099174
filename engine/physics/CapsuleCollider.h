#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule collider: "height" (2, caps included), "radius" (0.5) and "direction" (0 X, 1 Y, 2 Z; 1)
/// around "center". The node's scale along the direction scales the height, the larger of the other two
/// the radius. A height below twice the radius makes a sphere.
class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
public:
    CapsuleCollider() : ComponentOf(ColliderType::Capsule) {}

    /// Total height, caps included, in the node's local space.
    float Height() const { return height_; }
    /// Sets the height (kept at 0 or more).
    void SetHeight(float height);
    /// Radius in the node's local space.
    float Radius() const { return radius_; }
    /// Sets the radius (kept at 0 or more).
    void SetRadius(float radius);
    /// Local axis of the height: 0 X, 1 Y, 2 Z.
    int Direction() const { return direction_; }
    /// Sets the axis (clamped to 0..2).
    void SetDirection(int direction);
    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);

protected:
    void FillLocalShape(ColliderShape& shape) const override;

private:
    float height_ = 2.0f;
    float radius_ = 0.5f;
    int direction_ = 1;
};

}  // namespace engine
