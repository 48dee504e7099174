#pragma once

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// An axis-aligned box in world space: centre and half extents.
struct Bounds {
    /// Centre of the box.
    glm::vec3 center{0.0f};
    /// Half the size on each axis.
    glm::vec3 extents{0.0f};

    /// The box from its minimum and maximum corners.
    static Bounds FromMinMax(glm::vec3 min, glm::vec3 max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    /// Minimum corner.
    glm::vec3 Min() const { return center - extents; }
    /// Maximum corner.
    glm::vec3 Max() const { return center + extents; }
    /// Full size on each axis.
    glm::vec3 Size() const { return extents * 2.0f; }
    /// True when the point lies inside or on the box.
    bool Contains(glm::vec3 point) const {
        glm::vec3 d = glm::abs(point - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    /// True when the two boxes overlap or touch.
    bool Intersects(const Bounds& other) const {
        glm::vec3 d = glm::abs(other.center - center);
        glm::vec3 e = extents + other.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    /// The point of the box closest to point (point itself when inside).
    glm::vec3 ClosestPoint(glm::vec3 point) const { return glm::clamp(point, Min(), Max()); }
    /// Grows the box to hold the point.
    void Encapsulate(glm::vec3 point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
};

}  // namespace engine
