#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

class RenderTexture;

/// Extra textures a camera renders for its shaders (bit flags).
enum DepthTextureMode : unsigned {
    DepthTextureNone = 0,
    DepthTextureDepth = 1u << 0,
    DepthTextureDepthNormals = 1u << 1,
    DepthTextureMotionVectors = 1u << 2,
};

/// A camera on a node: it looks along the node's +Z with +Y up. Converts between world, viewport (0..1,
/// origin bottom left) and screen points (pixels, origin bottom left; z is the distance in front of the
/// camera). Its pixel size is its target texture's, else the screen's.
///
/// The projection fields are used held to their limits (field of view MinFieldOfView..MaxFieldOfView, near
/// clip at least MinNearClipPlane, far clip at least MinClipRange beyond the near one, orthographic size at
/// least MinOrthographicSize); a field set to NaN or infinity is refused where it is used: the camera goes
/// on with the last finite value it had, and builds with checks warn once per field.
class Camera : public ComponentOf<Camera> {
public:
    static constexpr float MinFieldOfView = 0.01f;
    static constexpr float MaxFieldOfView = 179.0f;
    static constexpr float MinNearClipPlane = 0.01f;
    static constexpr float MinClipRange = 0.01f;
    static constexpr float MinOrthographicSize = 0.001f;

    /// The projection values the camera works with (see the class comment).
    struct Projection {
        float fieldOfView = 60.0f;
        float nearClipPlane = 0.3f;
        float farClipPlane = 1000.0f;
        float orthographicSize = 5.0f;
    };

    Camera() = default;
    Camera(const Camera& other) = default;
    Camera& operator=(const Camera&) = delete;
    ~Camera() override;

    /// Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    /// Near clip distance.
    float nearClipPlane = 0.3f;
    /// Far clip distance.
    float farClipPlane = 1000.0f;
    /// Orthographic projection instead of perspective.
    bool orthographic = false;
    /// Half the view height in world units (orthographic).
    float orthographicSize = 5.0f;
    /// Draw order among cameras (higher draws later).
    float depth = 0.0f;
    /// Layers this camera shows (bit per layer).
    unsigned cullingMask = ~0u;
    /// Extra textures rendered (DepthTextureMode bits).
    unsigned depthTextureMode = DepthTextureNone;
    /// Render target (null: the screen).
    std::shared_ptr<RenderTexture> targetTexture;

    /// The first enabled camera on an active node tagged "MainCamera" (null when none).
    static Camera* Main();
    /// Every enabled camera on an active node, in enabling order.
    static const std::vector<Camera*>& AllCameras();

    /// Width of what the camera renders to, in pixels.
    int PixelWidth() const;
    /// Height of what the camera renders to, in pixels.
    int PixelHeight() const;
    /// Width over height: the one set, else the render target's.
    float Aspect() const;
    /// Fixes the width over height (a value that is not positive goes back to the target's).
    void SetAspect(float aspect);
    /// Back to the render target's width over height.
    void ResetAspect() { aspect_ = 0.0f; }

    /// World point to screen point (z: distance along the view direction; negative behind the camera).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    /// World point to viewport point.
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    /// Screen point (z: distance in front of the camera) to world point.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    /// Viewport point to world point.
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    /// Viewport point to screen point.
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;
    /// Screen point to viewport point.
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    /// The ray from the camera through a screen point (from the near plane for orthographic cameras). A
    /// screen point or a camera that is not finite gives a ray of zero direction, which hits nothing.
    Ray ScreenPointToRay(glm::vec2 screen) const;
    /// The projection in use: the fields held to their limits, a non-finite one replaced by its last finite
    /// value.
    const Projection& GetProjection() const;

    /// Template fields: "fieldOfView", "nearClipPlane", "farClipPlane", "orthographic", "orthographicSize",
    /// "depth", "cullingMask", "depthTextureMode", "aspect", "targetTexture" ({"width", "height", "depth"}:
    /// a render target of its own, which copies of the camera share).
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;

private:
    float aspect_ = 0.0f;
    mutable Projection used_;  ///< the last projection worked with, refreshed from the fields at each use
};

}  // namespace engine
