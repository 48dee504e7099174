/*
 * Spawns a test projectile on a primary press and launches it, with the template and push strength
 * read from the component's fields.
 */
#include "game/screens/AddForceTest.h"

#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

void AddForceTest::Update() {
    if (!Bullet || !engine::Input::GetMouseButtonDown(0)) return;
    engine::Node* copy = Bullet->Instantiate(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A copy without a rigid body is still spawned but gets no push. With Factor 2 the force is
    // 2000 times the forward vector.
    if (auto* body = copy ? copy->GetComponent<engine::RigidBody>() : nullptr)
        body->AddForce(GetNode()->Forward() * Factor * 1000.0f);
}

void AddForceTest::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Bullet", Bullet);
    engine::FieldReader::Read(fields, "Factor", Factor);
}

}  // namespace game
