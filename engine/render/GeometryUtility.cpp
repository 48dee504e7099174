#include "engine/render/GeometryUtility.h"

#include <cmath>

#include "engine/core/Finite.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

// The plane through three points, its normal turned toward inside.
Plane Through(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside) {
    Plane plane = Plane::FromNormalAndPoint(glm::cross(b - a, c - a), a);
    if (plane.GetDistanceToPoint(inside) < 0.0f) plane = {-plane.normal, -plane.distance};
    return plane;
}

}  // namespace

FrustumPlanes GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
    const Camera::Projection& projection = camera.GetProjection();
    const float nearZ = projection.nearClipPlane;
    const float farZ = projection.farClipPlane;
    // Corners: near then far, each bottom left, bottom right, top right, top left.
    glm::vec3 n[4];
    glm::vec3 f[4];
    const float xs[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float ys[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        n[i] = camera.ViewportToWorldPoint({xs[i], ys[i], nearZ});
        f[i] = camera.ViewportToWorldPoint({xs[i], ys[i], farZ});
    }
    glm::vec3 inside = (n[0] + n[2] + f[0] + f[2]) * 0.25f;
    glm::vec3 forward = camera.GetNode()->Forward();
    return {
        Through(n[0], n[3], f[0], inside),  // left
        Through(n[1], f[1], n[2], inside),  // right
        Through(n[0], f[0], n[1], inside),  // bottom
        Through(n[3], n[2], f[3], inside),  // top
        Plane::FromNormalAndPoint(forward, n[0]), Plane::FromNormalAndPoint(-forward, f[0]),
    };
}

bool GeometryUtility::TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds) {
    if (!IsFinite(bounds.center) || !IsFinite(bounds.extents)) return false;
    for (const Plane& plane : planes) {
        // The box's corner furthest along the normal decides: behind the plane means wholly outside. Asked
        // as "not in front", a NaN plane counts as outside too.
        float reach = glm::dot(glm::abs(plane.normal), bounds.extents);
        if (!(plane.GetDistanceToPoint(bounds.center) + reach >= 0.0f)) return false;
    }
    return true;
}

}  // namespace engine
