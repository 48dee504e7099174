#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/LayoutItem.h"

namespace engine {

class RectTransform;

/// The root of a UI tree. A root canvas sizes its own rectangle to the screen (divided by its scale
/// factor) and places its node: an overlay canvas in screen pixels (world x, y = screen x, y), a
/// screen-space camera canvas filling its camera's view at the plane distance, a world-space canvas
/// where its node is. A canvas below another one is a sub-canvas: it lays out with its parent and may
/// override the sorting order. The canvases lay out their trees in the frame's UI layout phase.
class Canvas : public ComponentOf<Canvas> {
public:
    /// How the canvas is shown.
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    /// How the canvas is shown.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// The camera of a screen-space camera or world-space canvas (world space: Camera::Main() when unset).
    Handle<Camera> worldCamera;
    /// Distance of a screen-space camera canvas in front of its camera.
    float planeDistance = 100.0f;
    /// Order among canvases: higher draws on top and is hit first.
    int sortingOrder = 0;
    /// A sub-canvas uses its own sorting order instead of its parent's.
    bool overrideSorting = false;

    /// Every enabled canvas on an active node, in enabling order.
    static const std::vector<Canvas*>& ActiveCanvases();
    /// Lays out every root canvas now (sizes, layout groups, fitters, positions).
    static void ForceUpdateCanvases();

    /// True when no ancestor has a canvas.
    bool IsRootCanvas() const;
    /// The top-most canvas of this tree.
    Canvas* RootCanvas();
    /// The sorting order that applies (the parent's, unless this one overrides it or is a root).
    int EffectiveSortingOrder() const;
    /// The scale factor: the canvas scaler's on the root canvas, else 1.
    float ScaleFactor() const;
    /// The camera that maps this canvas to the screen (null for an overlay canvas).
    Camera* EventCamera() const;
    /// A world point of this canvas's tree as a screen point (z: distance from the camera, 0 overlay).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    /// Sizes and places a root canvas for the current screen and scale factor.
    void UpdateRootRect();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiLayout;
    /// The items of the last layout pass and the change count it saw; a copy starts empty.
    struct LayoutCache {
        std::vector<LayoutItem> items;
        uint64_t generation = ~uint64_t{0};
        LayoutCache() = default;
        LayoutCache(const LayoutCache&) {}
        LayoutCache& operator=(const LayoutCache&) { return *this; }
    };
    LayoutCache layout_;
};

}  // namespace engine
