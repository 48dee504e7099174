#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Scales a root canvas: a constant factor, or the screen size against a reference resolution with a
/// factor that matches the width (0), the height (1) or a blend of both (in log space).
class CanvasScaler : public ComponentOf<CanvasScaler> {
public:
    /// How the scale factor is found.
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    /// Which sides of the reference resolution the screen is matched to.
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    /// How the scale factor is found.
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    /// The factor of ConstantPixelSize.
    float scaleFactor = 1.0f;
    /// The resolution the layout was made for (ScaleWithScreenSize).
    glm::vec2 referenceResolution{800.0f, 600.0f};
    /// Which sides are matched.
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height (MatchWidthOrHeight).
    float matchWidthOrHeight = 0.0f;

    /// The factor for the current screen.
    float ScaleFactor() const;
    /// Sets the match factor (clamped to 0..1) and refits the canvas.
    void SetMatchWidthOrHeight(float match);
    /// Sets the reference resolution and refits the canvas.
    void SetReferenceResolution(glm::vec2 resolution);
    /// Refits the canvas on this node to the current factor.
    void Refresh();

    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
