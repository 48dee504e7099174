#pragma once

#include <array>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Bounds.h"

namespace engine {

class Camera;

/// A plane: the points p with dot(normal, p) + distance == 0; the normal points to the positive side.
struct Plane {
    /// Unit normal.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Signed distance of the origin along the normal, negated.
    float distance = 0.0f;
    /// The plane through a point with a normal (normalised).
    static Plane FromNormalAndPoint(glm::vec3 normal, glm::vec3 point) {
        glm::vec3 n = glm::normalize(normal);
        return {n, -glm::dot(n, point)};
    }
    /// Signed distance of a point (positive on the normal's side).
    float GetDistanceToPoint(glm::vec3 point) const { return glm::dot(normal, point) + distance; }
};

/// A camera's view volume: left, right, bottom, top, near, far, every normal pointing inward.
using FrustumPlanes = std::array<Plane, 6>;

/// Tests of boxes against view volumes.
class GeometryUtility {
public:
    /// The six planes of the camera's view volume.
    static FrustumPlanes CalculateFrustumPlanes(const Camera& camera);
    /// True when the box lies at least partly inside every plane (conservative at the corners: a box near a
    /// frustum corner but outside may pass, never the other way round). A box or a plane that is not finite
    /// (a renderer or a camera at NaN or infinity) is never inside.
    static bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);
};

}  // namespace engine
