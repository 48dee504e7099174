#pragma once

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// The unit vector along v, also when the squared length of v would overflow a float (components of
/// 1e20) or underflow it (1e-30): v is first scaled by its largest component. Zero when v is zero or
/// has a NaN or infinite component.
inline glm::vec3 UnitDirection(glm::vec3 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return glm::vec3(0.0f);
    float largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    if (largest == 0.0f) return glm::vec3(0.0f);
    v /= largest;
    return v / std::sqrt(glm::dot(v, v));
}

/// A half-line: an origin and a unit direction.
struct Ray {
    /// Where the ray starts.
    glm::vec3 origin{0.0f};
    /// Unit direction (normalised by the constructor; +Z by default).
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    /// A ray from origin along direction (normalised as UnitDirection does: a zero, NaN or infinite
    /// direction gives zero, along which nothing is hit).
    Ray(glm::vec3 origin, glm::vec3 direction) : origin(origin), direction(UnitDirection(direction)) {}
    /// The point at distance along the ray.
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
