/*
 * Looks up the rigid body once on waking, then overwrites its velocity at each physics step, so
 * changes made in between do not accumulate.
 */
#include "game/world/SetRigidbodyVelocity.h"

#include <nlohmann/json.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

void SetRigidbodyVelocity::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Force", Force);
}

void SetRigidbodyVelocity::Awake() {
    body_ = GetNode()->GetComponent<engine::RigidBody>();
}

void SetRigidbodyVelocity::FixedUpdate() {
    // Force is set directly as velocity; mass plays no part.
    if (engine::RigidBody* body = body_.Get()) body->SetVelocity(Force);
}

}  // namespace game
