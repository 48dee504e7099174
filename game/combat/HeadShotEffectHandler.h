#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// Puts the parts of a pooled head-shot effect back where they started: it records their local positions
/// when created and restores them each time it is enabled, so a reused effect starts from its first
/// layout.
///
/// Template fields: "ResetObjects" (list of node paths; empty by default).
class HeadShotEffectHandler : public engine::ComponentOf<HeadShotEffectHandler> {
public:
    std::vector<engine::Handle<engine::Node>> ResetObjects;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;

private:
    std::vector<glm::vec3> _positions;
};

}  // namespace game
