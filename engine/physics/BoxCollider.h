#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A box collider: "size" ([1, 1, 1]) around "center" in the node's local space.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    BoxCollider() : ComponentOf(ColliderType::Box) {}

    /// Full size on each local axis.
    glm::vec3 Size() const { return size_; }
    /// Resizes the box (negative parts count as positive).
    void SetSize(glm::vec3 size);
    /// Reads the fields of a template entry.
    void Load(const nlohmann::json& fields);

protected:
    void FillLocalShape(ColliderShape& shape) const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace engine
