/*
 * Turns a screen point into a point on a rectangle's plane by casting a ray and intersecting it
 * with that plane. The calls build on one another: the containment test uses the local point,
 * which is the world point taken back through the inverse of the same placed matrix. A miss
 * travels up the chain as an empty optional and ends as false.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::optional<glm::vec3> RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                                  glm::vec2 screen,
                                                                                  const Camera* camera) {
    const glm::mat4 toWorld = rect.PlacedLocalToWorld();
    const glm::vec3 origin(toWorld[3]);
    const glm::vec3 normal = glm::normalize(glm::vec3(toWorld[2]));
    // With no camera the ray runs along +z from 1000 units before the rectangle's origin, so an
    // unrotated rectangle is hit at distance 1000, at exactly the screen x and y.
    Ray ray =
        camera ? camera->ScreenPointToRay(screen) : Ray({screen.x, screen.y, origin.z - 1000.0f}, {0, 0, 1});
    const float facing = glm::dot(ray.direction, normal);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::abs(facing) < 1e-6f) return std::nullopt;
    const float distance = glm::dot(origin - ray.origin, normal) / facing;
    // A negative distance means that the plane lies behind the ray's start.
    if (distance < 0.0f) return std::nullopt;
    return ray.GetPoint(distance);
}

std::optional<glm::vec2> RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                                  glm::vec2 screen,
                                                                                  const Camera* camera) {
    auto world = ScreenPointToWorldPointInRectangle(rect, screen, camera);
    if (!world) return std::nullopt;
    return glm::vec2(glm::inverse(rect.PlacedLocalToWorld()) * glm::vec4(*world, 1.0f));
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen,
                                                        const Camera* camera) {
    auto local = ScreenPointToLocalPointInRectangle(rect, screen, camera);
    return local && rect.GetRect().Contains(*local);
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, glm::vec3 world) {
    return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(world);
}

}  // namespace engine
