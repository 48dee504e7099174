#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// Keeps a body moving at one velocity: every physics step the rigid body of its node gets `Force` as its
/// velocity. Without a rigid body nothing happens.
///
/// Template fields: "Force" (velocity, units a second, default zero).
class SetRigidbodyVelocity : public engine::ComponentOf<SetRigidbodyVelocity> {
public:
    glm::vec3 Force{0.0f};

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Handle<engine::RigidBody> body_;
};

}  // namespace game
