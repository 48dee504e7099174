#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Renderer.h"

namespace engine {

/// Draws the particles of the node's particle system with its materials and sorting. Its box is a cube of
/// side `boundsSize` around the node unless "bounds" fixes one. Template fields: the renderer's and
/// "boundsSize".
class ParticleSystemRenderer : public ComponentOf<ParticleSystemRenderer, Renderer> {
public:
    /// Side of the box the particles are taken to fill.
    float boundsSize = 2.0f;

    void Load(const nlohmann::json& fields);

protected:
    Bounds DrawnBounds() const override { return {glm::vec3(0.0f), glm::vec3(boundsSize * 0.5f)}; }
};

}  // namespace engine
