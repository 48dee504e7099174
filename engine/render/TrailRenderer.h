#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// A strip left behind a moving node: once a frame (the camera phase) it records the node's position when
/// it moved at least minVertexDistance, and points older than `time` seconds of game time fade out. At most
/// MaxPoints are kept (the oldest go first), so a steady frame allocates nothing. Template fields: the
/// renderer's, "time", "minVertexDistance", "startWidth", "endWidth", "emitting".
class TrailRenderer : public ComponentOf<TrailRenderer, Renderer> {
public:
    /// Most points a trail keeps.
    static constexpr int MaxPoints = 256;

    /// Seconds a point lasts.
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    /// Records new points (off: the trail fades without growing).
    bool emitting = true;

    /// Drops every point (a moved trail starts afresh instead of drawing a streak).
    void Clear() { points_.clear(); }
    int PositionCount() const { return static_cast<int>(points_.size()); }
    /// A recorded point, oldest first (the origin outside the list).
    glm::vec3 GetPosition(int index) const;

    /// Ages and records points at game time `now` (called by the render pass).
    void Record(float now);

    Bounds WorldBounds() const override;
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Point {
        glm::vec3 position;
        float born;
    };
    std::vector<Point> points_;
};

}  // namespace engine
