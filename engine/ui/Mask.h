#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Clips its node's subtree to its rectangle: pointer rays outside it hit nothing below (nor the mask's
/// own graphic). showMaskGraphic says whether the masking graphic itself is drawn.
class Mask : public ComponentOf<Mask> {
public:
    /// Whether the masking graphic is drawn.
    bool showMaskGraphic = true;
    void Load(const nlohmann::json& fields);
};

}  // namespace engine
