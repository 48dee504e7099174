#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "game/ai/AIMovement.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

class AIMovementAvoidTest : public BattleFixture {
protected:
    AIMovement* Walker(glm::vec3 position) {
        engine::TemplateLibrary::RegisterTemplate("Test/Walker", [](engine::Node& root) {
            root.AddComponent<engine::CapsuleCollider>();
            root.AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            root.AddComponent<engine::Animator>();
            root.AddComponent<Actor>();
            root.AddComponent<CharacterHealth>();
            root.AddComponent<CharacterMotor>();
            root.AddComponent<AIMovement>();
        });
        engine::Node* node =
            GamePoolManager::Instance().Spawn("Test/Walker", position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        node->GetComponent<Actor>()->Init(PlainRecord());
        return node->GetComponent<AIMovement>();
    }
};

TEST_F(AIMovementAvoidTest, AnAvoidanceStepMovesAwayFromThePointForAMomentOnly) {
    AIMovement* movement = Walker(glm::vec3(1.0f, 0.0f, 1.0f));
    CharacterMotor* motor = movement->GetNode()->GetComponent<CharacterMotor>();
    // No navmesh: every way is open, so the step goes straight away from the point.
    EXPECT_TRUE(movement->ToAvoidFrom(glm::vec3(1.0f, 0.0f, -2.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
    EXPECT_TRUE(movement->IsAvoidingMover());
    EXPECT_TRUE(motor->IsAvoiding);
    EXPECT_NEAR(glm::dot(movement->AvoidDirection(), glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-5f);
    Step(6);
    EXPECT_TRUE(motor->IsAvoiding);
    Step(6);  // 0.15 s are over
    EXPECT_FALSE(movement->IsAvoidingMover());
    EXPECT_FALSE(motor->IsAvoiding);

    // Standing on the point itself: some horizontal direction.
    EXPECT_TRUE(movement->ToAvoidFrom(movement->GetNode()->Position(), glm::vec3(0.0f, 0.0f, 1.0f), 1.0f));
    EXPECT_NEAR(glm::length(movement->AvoidDirection()), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(movement->AvoidDirection().y, 0.0f);
}

TEST_F(AIMovementAvoidTest, AtTheNavmeshsEdgeTheStepGoesOffThePushersLineOrNotAtAll) {
    engine::Node* floor = engine::Node::Create("Floor");
    floor->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(6.0f, 1.0f, 6.0f));
    ASSERT_TRUE(engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>()->IsBuilt());

    // Pushed along +x toward the edge while standing on the pusher's line: a step across the line.
    AIMovement* edge = Walker(glm::vec3(2.2f, 0.0f, 0.0f));
    EXPECT_TRUE(edge->ToAvoidFrom(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
    EXPECT_NEAR(std::abs(edge->AvoidDirection().z), 1.0f, 1e-4f);

    // Off the line, the step leads away from it; toward the edge that is no way at all.
    EXPECT_FALSE(edge->ToAvoidFrom(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 1.0f));

    // In a corner, pushed along the diagonal: both sides leave the mesh.
    AIMovement* corner = Walker(glm::vec3(2.2f, 0.0f, 2.2f));
    EXPECT_FALSE(corner->ToAvoidFrom(glm::vec3(0.0f), glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f)), 1.0f));
    EXPECT_FALSE(corner->IsAvoidingMover());
}

}  // namespace
}  // namespace game::test
