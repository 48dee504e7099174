/*
 * Runs once a frame from a camera-phase hook: it advances particle systems and trails, gathers the
 * cameras' frustums and culling masks, then tests the listed renderers against them. Results go
 * through SetVisible, which stores the flag and tells receivers on the node and up its ancestors.
 * Renderers join and leave the lists as they are enabled and disabled, which can happen from a
 * receiver in mid-pass, so loops go by index, skip null entries and compact only afterwards.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/VisibilityReceiver.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/LoopService.h"
#include "engine/scene/Time.h"

namespace engine {

RenderSystem::RenderSystem(FrameLoop& loop) : loop_(loop) {
    // Room for eight cameras up front; clear() keeps the capacity, so the list allocates again
    // only when a ninth appears.
    views_.reserve(8);
}

RenderSystem* RenderSystem::Current(bool create) {
    return LoopService<RenderSystem>::Current(create);
}

void RenderSystem::Attach(FrameLoop& loop, const std::shared_ptr<RenderSystem>& system) {
    // The hook holds a shared_ptr, so the system lives at least as long as the hook does.
    loop.AddPhaseHook(FramePhase::Camera, [system] { system->Run(); });
}

void RenderSystem::Add(Renderer& renderer) {
    renderers_.Add(renderer);
}

void RenderSystem::Remove(Renderer& renderer) {
    renderers_.Remove(renderer);
    // No later pass will visit this renderer, so its visible flag and the states of its ancestors
    // are settled here.
    if (renderer.visible_) SetVisible(renderer, false);
}

void RenderSystem::Add(ParticleSystem& particles) {
    particles_.Add(particles);
}

void RenderSystem::Remove(ParticleSystem& particles) {
    particles_.Remove(particles);
}

void RenderSystem::Add(TrailRenderer& trail) {
    trails_.Add(trail);
}

void RenderSystem::Remove(TrailRenderer& trail) {
    trails_.Remove(trail);
}

int RenderSystem::RendererCount() const {
    return renderers_.Count();
}

// Searches the node itself and then its children depth-first, stopping at the first hit. It reads
// the stored flags, so SetVisible has to write the new flag before asking.
bool RenderSystem::AnyVisibleBelow(const Node& node) {
    for (int i = 0; i < node.ComponentCount(); ++i) {
        auto* renderer = dynamic_cast<Renderer*>(node.ComponentAtIndex(i));
        if (renderer && renderer->visible_) return true;
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (AnyVisibleBelow(*node.GetChild(i))) return true;
    }
    return false;
}

// Receivers on the renderer's own node are told only when the flag changed. The walk up the
// ancestors runs regardless, because a renderer's first pass may leave the flag at false while a
// subtree receiver has yet to hear its state. With two visible renderers below a receiver, hiding
// one keeps the state at 1 and calls nothing; hiding the second calls OnBecameInvisible once.
void RenderSystem::SetVisible(Renderer& renderer, bool visible) {
    bool changed = renderer.visible_ != visible;
    renderer.visible_ = visible;
    Node* node = renderer.GetNode();
    if (changed) {
        for (int i = 0; i < node->ComponentCount(); ++i) {
            Component* component = node->ComponentAtIndex(i);
            auto* receiver = dynamic_cast<VisibilityReceiver*>(component);
            if (!receiver || receiver->FollowsSubtree() || !component->IsActiveAndEnabled()) continue;
            if (visible) {
                receiver->OnBecameVisible();
            } else {
                receiver->OnBecameInvisible();
            }
        }
    }
    for (Node* above = node; above != nullptr; above = above->Parent()) {
        for (int i = 0; i < above->ComponentCount(); ++i) {
            auto* receiver = dynamic_cast<VisibilityReceiver*>(above->ComponentAtIndex(i));
            if (!receiver || !receiver->FollowsSubtree()) continue;
            signed char state = AnyVisibleBelow(*above) ? 1 : 0;
            if (state == receiver->subtreeState_) continue;
            // Stored before the call, so a receiver that sets off another visibility change is not
            // told the same state twice.
            receiver->subtreeState_ = state;
            if (state == 1) {
                receiver->OnBecameVisible();
            } else {
                receiver->OnBecameInvisible();
            }
        }
    }
}

void RenderSystem::Run() {
    float scaled = Time::DeltaTime();
    float unscaled = Time::UnscaledDeltaTime();
    for (size_t i = 0; i < particles_.items.size(); ++i) {
        if (ParticleSystem* particles = particles_.items[i]) particles->Advance(scaled, unscaled);
    }
    particles_.Compact();
    for (size_t i = 0; i < trails_.items.size(); ++i) {
        if (TrailRenderer* trail = trails_.items[i]) trail->Record(Time::GameTime());
    }
    trails_.Compact();

    views_.clear();
    for (Camera* camera : Camera::AllCameras()) {
        views_.push_back({GeometryUtility::CalculateFrustumPlanes(*camera), camera->cullingMask});
    }
    // Receivers may turn renderers on or off: those added now wait for the next pass.
    size_t count = renderers_.items.size();
    for (size_t i = 0; i < count; ++i) {
        Renderer* renderer = renderers_.items[i];
        if (renderer == nullptr) continue;
        // Layer 5 gives 32, the bit tested in each camera's mask; the shift is defined only for
        // layers 0 to 31.
        unsigned layerBit = 1u << renderer->GetNode()->Layer();
        // The world bounds are taken only when a camera could see the layer: without one (headless, or
        // every camera masking the layer out) the renderer's transforms are not read at all.
        Bounds bounds;
        // Shared by the camera tests below, so the bounds are worked out at most once per
        // renderer.
        bool measured = false;
        bool visible = std::any_of(views_.begin(), views_.end(), [&](const View& view) {
            if ((view.cullingMask & layerBit) == 0) return false;
            if (!measured) {
                bounds = renderer->WorldBounds();
                measured = true;
            }
            return GeometryUtility::TestPlanesAABB(view.planes, bounds);
        });
        bool first = !renderer->seen_;
        // Set before SetVisible: a receiver may turn this renderer off and on, and OnEnable's
        // reset must not be overwritten.
        renderer->seen_ = true;
        if (visible != renderer->visible_ || first) SetVisible(*renderer, visible);
    }
    renderers_.Compact();
}

}  // namespace engine
