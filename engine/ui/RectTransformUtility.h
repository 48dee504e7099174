#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace engine {

class Camera;
class RectTransform;

/// Conversions between screen points (pixels, origin bottom left) and rectangles. The camera is the one
/// that shows the rectangle's canvas: null for an overlay canvas, whose world x, y are screen pixels.
class RectTransformUtility {
public:
    /// The screen point as a point in the rectangle's own space (its pivot at the origin), through the
    /// camera; none when the ray misses the rectangle's plane.
    static std::optional<glm::vec2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                       glm::vec2 screen,
                                                                       const Camera* camera);
    /// The screen point as a world point on the rectangle's plane; none when the ray misses it.
    static std::optional<glm::vec3> ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                       glm::vec2 screen,
                                                                       const Camera* camera);
    /// True when the screen point falls inside the rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen,
                                             const Camera* camera);
    /// A world point as a screen point through the camera (null camera: the point's x and y).
    static glm::vec2 WorldToScreenPoint(const Camera* camera, glm::vec3 world);
};

}  // namespace engine
