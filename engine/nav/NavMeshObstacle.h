#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// A moving or switchable blocker. With carving on, while enabled on an active node it cuts its shape,
/// grown by the agents' radius, out of the active navmesh: only the tiles it touches are rebuilt, when it
/// appears, vanishes, changes size, or has moved or turned by more than the move threshold. Without carving
/// it leaves the mesh alone and the agents steer around it like around a standing agent of its width.
/// Setters refuse a NaN or an infinity (the old value stays; warned once per obstacle and field in builds
/// with checks).
/// Template fields: "shape" (0 box, 1 capsule), "center" ([0,0,0]), "size"
/// ([1,1,1]), "radius" (0.5), "height" (2), "carving" (false), "moveThreshold" (0.1).
class NavMeshObstacle : public ComponentOf<NavMeshObstacle> {
public:
    /// The shape cut out.
    enum class Shape { Box = 0, Capsule = 1 };

    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& other);
    ~NavMeshObstacle() override;

    /// The shape.
    Shape GetShape() const { return shape_; }
    /// Sets the shape.
    void SetShape(Shape shape) { shape_ = shape; }
    /// Centre in the node's space.
    glm::vec3 Center() const { return center_; }
    /// Sets the centre.
    void SetCenter(glm::vec3 center);
    /// Box size in the node's space.
    glm::vec3 Size() const { return size_; }
    /// Sets the box size.
    void SetSize(glm::vec3 size);
    /// Capsule radius.
    float Radius() const { return radius_; }
    /// Sets the capsule radius.
    void SetRadius(float radius);
    /// Capsule height.
    float Height() const { return height_; }
    /// Sets the capsule height.
    void SetHeight(float height);
    /// Whether it cuts the navmesh.
    bool Carving() const { return carving_; }
    /// Switches carving.
    void SetCarving(bool on) { carving_ = on; }
    /// Movement (units) or turn (radians of yaw) beyond which the cut is redone.
    float MoveThreshold() const { return moveThreshold_; }
    /// Sets the move threshold.
    void SetMoveThreshold(float threshold);
    /// True while its shape is cut out of the navmesh.
    bool IsCarved() const { return carvedRef_ != 0; }

    /// Reads the template fields.
    void Load(const nlohmann::json& fields);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;

    Shape shape_ = Shape::Box;
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float moveThreshold_ = 0.1f;
    bool carving_ = false;

    // The cut currently in the mesh.
    unsigned carvedRef_ = 0;
    int avoidIndex_ = -1;
    int carvedWorld_ = 0;
    glm::vec3 carvedPosition_{0.0f};
    glm::vec3 carvedExtent_{0.0f};
    float carvedYaw_ = 0.0f;
    // Cut warnings already given (once per obstacle).
    static constexpr unsigned kWarnedFar = 1;
    static constexpr unsigned kWarnedWide = 2;
    unsigned warned_ = 0;
};

}  // namespace engine
