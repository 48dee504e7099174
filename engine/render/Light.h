#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Kinds of light.
enum class LightType { Spot = 0, Directional = 1, Point = 2 };
/// Shadows a light casts.
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

/// A light on a node, shining along the node's +Z (spot and directional). Template fields: "lightType" (0..2;
/// "type" names the component), "color", "intensity", "range", "spotAngle", "shadows" (0..2), "cullingMask".
class Light : public ComponentOf<Light> {
public:
    LightType type = LightType::Point;
    /// Colour (r, g, b, a).
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    /// Reach in world units (spot and point).
    float range = 10.0f;
    /// Full cone angle in degrees (spot).
    float spotAngle = 30.0f;
    LightShadows shadows = LightShadows::None;
    /// Layers it lights (bit per layer).
    unsigned cullingMask = ~0u;

    void Load(const nlohmann::json& fields);
};

}  // namespace engine
