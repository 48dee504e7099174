/*
 * Holds a capsule's unscaled height, radius and axis, each brought into range on the way in. A
 * setter calls ShapeChanged just when the clamped value differs, and the base class combines the
 * three with the node's transform.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/template/FieldReader.h"

namespace engine {

void CapsuleCollider::SetHeight(float height) {
    if (!IsFinite(height)) {
        WarnNonFinite(this, "CapsuleCollider", "height");
        return;
    }
    height = std::max(height, 0.0f);
    if (height == height_) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!IsFinite(radius)) {
        WarnNonFinite(this, "CapsuleCollider", "radius");
        return;
    }
    radius = std::max(radius, 0.0f);
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    direction = std::clamp(direction, 0, 2);
    if (direction == direction_) return;
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::Load(const nlohmann::json& fields) {
    Collider::Load(fields);
    if (FieldReader::Read(fields, "height", height_)) height_ = std::max(height_, 0.0f);
    if (FieldReader::Read(fields, "radius", radius_)) radius_ = std::max(radius_, 0.0f);
    if (FieldReader::Read(fields, "direction", direction_)) direction_ = std::clamp(direction_, 0, 2);
}

// Passes the values as stored, even a height below twice the radius, so the setters work in either
// order. ShapeAt settles it after scaling: height 0.5 with radius 0.5 at scale 1 becomes height 1,
// a sphere.
void CapsuleCollider::FillLocalShape(ColliderShape& shape) const {
    shape.radius = radius_;
    shape.height = height_;
    shape.direction = direction_;
}

}  // namespace engine
