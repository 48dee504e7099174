/*
 * Holds a sphere's local radius at 0 or more and writes it into the shape through FillLocalShape.
 * SetRadius reports real changes with ShapeChanged, while Load does not.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/template/FieldReader.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    if (!IsFinite(radius)) {
        WarnNonFinite(this, "SphereCollider", "radius");
        return;
    }
    // Clamped before comparing, so -3 on a radius of 0 counts as no change.
    radius = std::max(radius, 0.0f);
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::Load(const nlohmann::json& fields) {
    Collider::Load(fields);
    if (FieldReader::Read(fields, "radius", radius_)) radius_ = std::max(radius_, 0.0f);
}

void SphereCollider::FillLocalShape(ColliderShape& shape) const {
    shape.radius = radius_;
}

}  // namespace engine
