/*
 * Stores a line's points and computes the box around them. The setters refuse bad indices,
 * negative counts and non-finite points with a report, leaving the stored points as they were.
 * PointBounds measures the points in whichever space they are given, and useWorldSpace decides
 * whether DrawnBounds or WorldBounds hands that box out.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Error("LineRenderer on '{}': position count {} is negative", Name(), count);
        return;
    }
    // Growing keeps the existing points and adds new ones at the origin; shrinking drops points
    // from the end.
    positions_.resize(static_cast<size_t>(count), glm::vec3(0.0f));
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer on '{}': position {} is outside its {} points", Name(), index,
                   PositionCount());
        return glm::vec3(0.0f);
    }
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, glm::vec3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer on '{}': position {} is outside its {} points", Name(), index,
                   PositionCount());
        return;
    }
    AssignFinite(positions_[static_cast<size_t>(index)], position, this, "LineRenderer", "position");
}

void LineRenderer::SetPositions(std::vector<glm::vec3> positions) {
    // One bad point rejects the whole set, so the line never ends up half replaced. An empty set
    // passes and clears the line.
    if (!std::all_of(positions.begin(), positions.end(), [](glm::vec3 p) { return IsFinite(p); })) {
        WarnNonFinite(this, "LineRenderer", "position");
        return;
    }
    positions_ = std::move(positions);
}

Bounds LineRenderer::PointBounds() const {
    if (positions_.empty()) return {};
    glm::vec3 low = positions_[0];
    glm::vec3 high = positions_[0];
    for (const glm::vec3& p : positions_) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The wider end pads the box on every side, whichever way the line runs: widths 0.2 and 0.6
    // with multiplier 2 give 0.6 * 2 * 0.5 = 0.6.
    float half = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    return Bounds::FromMinMax(low - glm::vec3(half), high + glm::vec3(half));
}

Bounds LineRenderer::DrawnBounds() const {
    return useWorldSpace ? Bounds{} : PointBounds();
}

Bounds LineRenderer::WorldBounds() const {
    // World-space points already give a world box; otherwise the base class works it out.
    return useWorldSpace ? PointBounds() : Renderer::WorldBounds();
}

void LineRenderer::Load(const nlohmann::json& fields) {
    LoadRenderer(fields);
    FieldReader::Read(fields, "positions", positions_);
    FieldReader::Read(fields, "startWidth", startWidth);
    FieldReader::Read(fields, "endWidth", endWidth);
    FieldReader::Read(fields, "widthMultiplier", widthMultiplier);
    FieldReader::Read(fields, "startColor", startColor);
    FieldReader::Read(fields, "endColor", endColor);
    FieldReader::Read(fields, "useWorldSpace", useWorldSpace);
    FieldReader::Read(fields, "loop", loop);
}

}  // namespace engine
