#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A fan blade that turns about its own forward (z) axis by `speed` degrees a second, a step per physics
/// step, so it stops while the game is paused.
///
/// Template fields: "speed" (degrees a second, default 0).
class AirConFan : public engine::ComponentOf<AirConFan> {
public:
    float speed = 0.0f;

    void Load(const nlohmann::json& fields);
    void FixedUpdate() override;
};

}  // namespace game
