#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    /// Left edge.
    float XMin() const { return x; }
    /// Bottom edge.
    float YMin() const { return y; }
    /// Right edge.
    float XMax() const { return x + width; }
    /// Top edge.
    float YMax() const { return y + height; }
    /// Lower-left corner.
    glm::vec2 Min() const { return {x, y}; }
    /// Upper-right corner.
    glm::vec2 Max() const { return {x + width, y + height}; }
    /// Size.
    glm::vec2 Size() const { return {width, height}; }
    /// Centre point.
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// True when the point lies inside or on the edge.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
