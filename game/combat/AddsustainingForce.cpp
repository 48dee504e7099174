/*
 * Applies Force to the rigid body looked up once in Awake, on each physics step; a body added
 * later is not picked up.
 */
#include "game/combat/AddsustainingForce.h"

#include <nlohmann/json.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

void AddsustainingForce::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Force", Force);
}

void AddsustainingForce::Awake() {
    _body = GetNode()->GetComponent<engine::RigidBody>();
}

void AddsustainingForce::FixedUpdate() {
    if (_body) _body->AddForce(Force);
}

}  // namespace game
