#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
}

namespace game {

/// Adds a steady force to its rigid body every physics step (found at creation; none: nothing happens).
///
/// Template fields: "Force" (3-vector, default zero).
class AddsustainingForce : public engine::ComponentOf<AddsustainingForce> {
public:
    glm::vec3 Force{0.0f};

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void FixedUpdate() override;

private:
    engine::RigidBody* _body = nullptr;
};

}  // namespace game
