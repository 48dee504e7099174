/*
 * Works out the scale of a root canvas, either from a fixed factor or from the screen size against
 * a reference resolution. The factor is computed afresh on each request. The setters and the
 * enable and disable events then make the canvas on the same node update its root rectangle,
 * whereas loading or writing a field directly needs a Refresh call afterwards.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/Canvas.h"

namespace engine {

float CanvasScaler::ScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    // A side of zero or less would break the divisions and logarithms below, so it falls back to
    // no scaling.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const float byWidth = width / referenceResolution.x;
    const float byHeight = height / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // For a reference of 800x600 on a 1600x600 screen the ratios are 2 and 1: Expand takes
            // 1, Shrink takes 2.
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at
    // match 0.5 become 1 and -1, blend to 0 and give 1, where a plain average would give 1.25.
    return std::exp2(Mathf::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), match));
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    if (std::isnan(match)) {
        Log::Warning("CanvasScaler: match factor NaN on {0} becomes 0", Name());
        match = 0.0f;
    }
    matchWidthOrHeight = Mathf::Clamp01(match);
    Refresh();
}

void CanvasScaler::SetReferenceResolution(glm::vec2 resolution) {
    referenceResolution = resolution;
    Refresh();
}

void CanvasScaler::Refresh() {
    if (!GetNode()) return;
    if (Canvas* canvas = GetNode()->GetComponent<Canvas>()) {
        if (canvas->IsActiveAndEnabled()) canvas->UpdateRootRect();
    }
}

void CanvasScaler::Load(const nlohmann::json& fields) {
    int mode = static_cast<int>(uiScaleMode);
    if (FieldReader::Read(fields, "uiScaleMode", mode))
        uiScaleMode = static_cast<ScaleMode>(std::clamp(mode, 0, 1));
    FieldReader::Read(fields, "scaleFactor", scaleFactor);
    FieldReader::Read(fields, "referenceResolution", referenceResolution);
    int match = static_cast<int>(screenMatchMode);
    if (FieldReader::Read(fields, "screenMatchMode", match)) {
        screenMatchMode = static_cast<ScreenMatchMode>(std::clamp(match, 0, 2));
    }
    FieldReader::Read(fields, "matchWidthOrHeight", matchWidthOrHeight);
    // The field was read directly, without the setter, so NaN and range are handled here.
    matchWidthOrHeight = std::isnan(matchWidthOrHeight) ? 0.0f : Mathf::Clamp01(matchWidthOrHeight);
}

void CanvasScaler::OnEnable() {
    Refresh();
}

void CanvasScaler::OnDisable() {
    Refresh();
}

}  // namespace engine
