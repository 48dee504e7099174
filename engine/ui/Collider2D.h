#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class Collider2D;

/// Receives 2D trigger contacts of the colliders on its node: implement it beside ComponentOf<T>.
class ITrigger2DHandler {
public:
    virtual ~ITrigger2DHandler() = default;
    /// Another collider began to overlap one on this node (one of the two is a trigger).
    virtual void OnTriggerEnter2D(Collider2D& other) = 0;
    /// The overlap ended (also when the other collider was disabled or destroyed).
    virtual void OnTriggerExit2D(Collider2D& other) = 0;
};

/// A shape in the world's x-y plane: a circle, or a convex polygon.
struct Shape2D {
    /// True for a circle (center, radius), false for a polygon (points, counter-clockwise or not).
    bool circle = false;
    glm::vec2 center{0.0f};
    float radius = 0.0f;
    std::vector<glm::vec2> points;

    /// True when the two shapes overlap (touching counts).
    static bool Overlap(const Shape2D& a, const Shape2D& b);
};

/// Base of the 2D colliders on UI nodes (the spin wheel's pointer and slices): a shape in the node's
/// space, moved and turned with the node and tested in the world's x-y plane. Overlaps where at least one
/// collider is a trigger begin and end with OnTriggerEnter2D / OnTriggerExit2D on both nodes, checked once
/// per physics step (`Physics2D`).
class Collider2D : public Component {
public:
    /// Shift of the shape in the node's space.
    glm::vec2 offset{0.0f};
    /// Reports overlaps instead of colliding.
    bool isTrigger = false;

    /// The shape now, in world coordinates.
    virtual void WorldShape(Shape2D& shape) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider2D() = default;
    /// A local point of the node in world x-y.
    glm::vec2 ToWorld(glm::vec2 local) const;
    /// Reads "offset" and "isTrigger".
    void LoadCollider(const nlohmann::json& fields);
};

/// A circle of a radius (scaled by the node's larger x-y scale).
class CircleCollider2D : public ComponentOf<CircleCollider2D, Collider2D> {
public:
    float radius = 0.5f;
    void WorldShape(Shape2D& shape) const override;
    /// Reads "offset", "isTrigger", "radius".
    void Load(const nlohmann::json& fields);
};

/// A box of a size, turned with the node.
class BoxCollider2D : public ComponentOf<BoxCollider2D, Collider2D> {
public:
    glm::vec2 size{1.0f, 1.0f};
    void WorldShape(Shape2D& shape) const override;
    /// Reads "offset", "isTrigger", "size".
    void Load(const nlohmann::json& fields);
};

/// A convex polygon through points in the node's space.
class PolygonCollider2D : public ComponentOf<PolygonCollider2D, Collider2D> {
public:
    std::vector<glm::vec2> points;
    void WorldShape(Shape2D& shape) const override;
    /// Reads "offset", "isTrigger", "points" ([[x, y], ...]).
    void Load(const nlohmann::json& fields);
};

/// The 2D contact pass: every physics step, the overlaps of the enabled colliders against those of the
/// step before. Installed on the frame loop when the first collider is enabled.
class Physics2D {
public:
    /// Tests every pair now and sends the enter and exit calls.
    static void Step();
    /// Number of overlapping pairs with a trigger.
    static int ContactCount();
};

}  // namespace engine
