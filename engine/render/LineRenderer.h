#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// A strip through a list of points, its width going from startWidth to endWidth along it. Points are in
/// world space, or in the node's space when useWorldSpace is off. Template fields: the renderer's,
/// "positions", "startWidth", "endWidth", "widthMultiplier", "startColor", "endColor", "useWorldSpace",
/// "loop".
class LineRenderer : public ComponentOf<LineRenderer, Renderer> {
public:
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    /// Scales both widths.
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    bool useWorldSpace = true;
    /// Joins the last point back to the first.
    bool loop = false;

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    /// Grows (new points at the origin) or shrinks the point list; a negative count is refused.
    void SetPositionCount(int count);
    /// A point (the origin, with an error line, outside the list).
    glm::vec3 GetPosition(int index) const;
    /// Moves a point (refused with an error line outside the list; refused too for a point that is not
    /// finite, which keeps the point where it was).
    void SetPosition(int index, glm::vec3 position);
    /// Replaces every point (a list with a point that is not finite is refused whole).
    void SetPositions(std::vector<glm::vec3> positions);
    const std::vector<glm::vec3>& Positions() const { return positions_; }

    Bounds WorldBounds() const override;
    void Load(const nlohmann::json& fields);

protected:
    Bounds DrawnBounds() const override;

private:
    Bounds PointBounds() const;

    std::vector<glm::vec3> positions_;
};

}  // namespace engine
