#pragma once

#include <memory>
#include <vector>

#include "engine/render/GeometryUtility.h"
#include "engine/scene/PassList.h"

namespace engine {

class FrameLoop;
class Node;
class ParticleSystem;
class Renderer;
class TrailRenderer;

/// The render model's pass of one frame loop, in the frame's camera phase: playing particle systems and
/// emitting trails advance, then every enabled renderer's visibility is worked out from the enabled
/// cameras and the receivers hear of the changes. Made on first use, gone with its loop. A steady frame
/// allocates nothing.
class RenderSystem {
public:
    explicit RenderSystem(FrameLoop& loop);
    /// The system of the current frame loop (made when create is set; null without a loop).
    static RenderSystem* Current(bool create);
    /// Hooks the pass into the loop's camera phase (called once when the system is made).
    static void Attach(FrameLoop& loop, const std::shared_ptr<RenderSystem>& system);

    void Add(Renderer& renderer);
    /// Drops a renderer; one that was visible becomes invisible at once (its receivers hear of it).
    void Remove(Renderer& renderer);
    void Add(ParticleSystem& particles);
    void Remove(ParticleSystem& particles);
    void Add(TrailRenderer& trail);
    void Remove(TrailRenderer& trail);
    int RendererCount() const;

    /// Advances particles and trails, then updates every renderer's visibility.
    void Run();

private:
    struct View {
        FrustumPlanes planes;
        unsigned cullingMask;
    };

    void SetVisible(Renderer& renderer, bool visible);
    static bool AnyVisibleBelow(const Node& node);

    FrameLoop& loop_;
    PassList<Renderer> renderers_;
    PassList<ParticleSystem> particles_;
    PassList<TrailRenderer> trails_;
    std::vector<View> views_;
};

}  // namespace engine
