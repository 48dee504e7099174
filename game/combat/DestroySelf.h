#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// Destroys its object `lifeLine` seconds after start.
///
/// Template fields: "lifeLine" (seconds, default 1).
class DestroySelf : public engine::ComponentOf<DestroySelf> {
public:
    float lifeLine = 1.0f;

    void Load(const nlohmann::json& fields);
    void Start() override;
};

}  // namespace game
