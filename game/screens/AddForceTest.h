#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/template/Template.h"

namespace game {

/// Developer test: every press of the primary pointer button fires a copy of Bullet from the world origin,
/// pushed along this node's forward direction with Factor × 1000.
class AddForceTest : public engine::ComponentOf<AddForceTest> {
public:
    /// What is fired; it needs a rigid body to be pushed.
    std::shared_ptr<const engine::Template> Bullet;
    /// Strength of the push, in thousands.
    float Factor = 0.0f;

    void Update() override;
    /// Reads "Bullet" (a template path) and "Factor".
    void Load(const nlohmann::json& fields);
};

}  // namespace game
