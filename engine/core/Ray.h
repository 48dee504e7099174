#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// A half-line: an origin and a unit direction.
struct Ray {
    /// Where the ray starts.
    glm::vec3 origin{0.0f};
    /// Unit direction (normalised by the constructor; +Z by default).
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    /// A ray from origin along direction (normalised; a zero direction stays zero).
    Ray(glm::vec3 origin, glm::vec3 direction)
        : origin(origin),
          direction(glm::dot(direction, direction) > 0.0f ? glm::normalize(direction) : direction) {}
    /// The point at distance along the ray.
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
