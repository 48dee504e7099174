#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Marks static geometry that the navmesh is built from: a box in the node's space (centre and size,
/// following the node's position, rotation and scale) of one area. Tops of gentle slope become walkable
/// in that area; area 1 ("Not Walkable") only blocks. Read when a NavMeshSurface builds; moving it later
/// changes nothing until the next build (moving blockers are NavMeshObstacles).
/// With "useColliders" the node's static solid colliders are the geometry instead, in the source's area.
/// Template fields: "center" ([0,0,0]), "size" ([1,1,1]), "area" (0), "useColliders" (false).
/// The setters refuse a NaN or an infinity (the old value stays; warned once per source and field in builds
/// with checks); a build leaves out a source whose corners come out non-finite, with a warning.
class NavMeshSource : public ComponentOf<NavMeshSource> {
public:
    NavMeshSource() = default;
    NavMeshSource(const NavMeshSource&) = default;
    ~NavMeshSource() override;

    /// Centre of the box in the node's space.
    glm::vec3 Center() const { return center_; }
    /// Sets the centre of the box.
    void SetCenter(glm::vec3 center);
    /// Size of the box in the node's space.
    glm::vec3 Size() const { return size_; }
    /// Sets the size of the box.
    void SetSize(glm::vec3 size);
    /// The area its walkable surfaces get (0 to 15).
    int Area() const { return area_; }
    /// Sets the area (clamped to 0..15).
    void SetArea(int area);
    /// Whether the node's static solid colliders stand for the source instead of its own box.
    bool UseColliders() const { return useColliders_; }
    /// Switches between the node's colliders and the own box.
    void SetUseColliders(bool on) { useColliders_ = on; }
    /// Reads the template fields.
    void Load(const nlohmann::json& fields);

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
    int area_ = 0;
    bool useColliders_ = false;
};

}  // namespace engine
