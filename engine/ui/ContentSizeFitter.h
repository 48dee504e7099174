#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Sizes its own rectangle to the minimum or preferred size of its content (widgets or layout group).
class ContentSizeFitter : public ComponentOf<ContentSizeFitter> {
public:
    /// What an axis is fitted to.
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    /// Fit of the width.
    FitMode horizontalFit = FitMode::Unconstrained;
    /// Fit of the height.
    FitMode verticalFit = FitMode::Unconstrained;

    /// Tells the layout pass that a value changed.
    void SetDirty();
    void Load(const nlohmann::json& fields);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
