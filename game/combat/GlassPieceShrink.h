#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A piece of broken glass that shrinks away: it destroys its object `lifeline` seconds after start, and
/// each frame its scale moves toward zero by frame time x `shrinkDuration`.
///
/// Template fields: "shrinkDuration" (float, default 2: the rate of the shrink, per second),
/// "lifeline" (seconds, default 3, before the object is destroyed).
class GlassPieceShrink : public engine::ComponentOf<GlassPieceShrink> {
public:
    float shrinkDuration = 2.0f;
    float lifeline = 3.0f;

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;
};

}  // namespace game
