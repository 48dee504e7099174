/*
 * Keeps a list of world positions in order of age and derives the trail's bounds from it. While
 * enabled, the component is registered with the RenderSystem. A Record call first drops expired
 * points, even when not emitting, then may append the node's position.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/render/RenderSystem.h"
#include "engine/template/FieldReader.h"

namespace engine {

glm::vec3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return glm::vec3(0.0f);
    return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::Record(float now) {
    // Points lie in birth order, so everything before the first fresh one has expired. With time 5
    // and now 12, a point born at 7 goes and one born at 7.5 stays.
    auto fresh =
        std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.born < time; });
    points_.erase(points_.begin(), fresh);
    if (!emitting) return;
    glm::vec3 here = GetNode()->Position();
    if (!IsFinite(here)) {
        // A node at NaN or infinity leaves no point: the trail keeps the ones it has.
        WarnNonFinite(this, "TrailRenderer", "position");
        return;
    }
    // Measured from the last kept point, so slow movement adds up until it reaches the threshold.
    if (!points_.empty() && glm::distance(points_.back().position, here) < minVertexDistance) return;
    // Dropping the oldest before the push keeps the list within the capacity reserved in OnEnable.
    if (points_.size() >= static_cast<size_t>(MaxPoints)) points_.erase(points_.begin());
    points_.push_back({here, now});
}

Bounds TrailRenderer::WorldBounds() const {
    if (points_.empty()) return {GetNode()->Position(), glm::vec3(0.0f)};
    Bounds bounds{points_[0].position, glm::vec3(0.0f)};
    for (const Point& p : points_) bounds.Encapsulate(p.position);
    bounds.extents += glm::vec3(std::max(startWidth, endWidth) * 0.5f);
    return bounds;
}

void TrailRenderer::Load(const nlohmann::json& fields) {
    LoadRenderer(fields);
    FieldReader::Read(fields, "time", time);
    FieldReader::Read(fields, "minVertexDistance", minVertexDistance);
    FieldReader::Read(fields, "startWidth", startWidth);
    FieldReader::Read(fields, "endWidth", endWidth);
    FieldReader::Read(fields, "emitting", emitting);
}

void TrailRenderer::OnEnable() {
    points_.reserve(MaxPoints);
    Renderer::OnEnable();
    RenderSystem::Current(true)->Add(*this);
}

void TrailRenderer::OnDisable() {
    Renderer::OnDisable();
    if (RenderSystem* system = RenderSystem::Current(false)) system->Remove(*this);
}

}  // namespace engine
