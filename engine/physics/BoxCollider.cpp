/*
 * Holds a box's full local size with signs dropped and hands the base class half of it to scale
 * into world space.
 */
#include "engine/physics/BoxCollider.h"

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/template/FieldReader.h"

namespace engine {

void BoxCollider::SetSize(glm::vec3 size) {
    if (!IsFinite(size)) {
        WarnNonFinite(this, "BoxCollider", "size");
        return;
    }
    size = glm::abs(size);
    // Compared after the signs are dropped, so (-1, 1, 1) set over the default size changes
    // nothing.
    if (size == size_) return;
    size_ = size;
    ShapeChanged();
}

void BoxCollider::Load(const nlohmann::json& fields) {
    Collider::Load(fields);
    if (FieldReader::Read(fields, "size", size_)) size_ = glm::abs(size_);
}

void BoxCollider::FillLocalShape(ColliderShape& shape) const {
    shape.halfExtents = size_ * 0.5f;
}

}  // namespace engine
