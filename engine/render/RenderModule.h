#pragma once

namespace engine {

/// The render model's component types.
class RenderModule {
public:
    /// Registers "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "LineRenderer", "TrailRenderer",
    /// "ParticleSystem", "ParticleSystemRenderer", "Light" and "Camera" with the component registry.
    static void RegisterComponents();
};

}  // namespace engine
