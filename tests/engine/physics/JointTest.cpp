#include <glm/geometric.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Quat.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"

namespace physicstest {
namespace {

using engine::RigidBody;

class JointTest : public PhysicsTest {};

TEST_F(JointTest, AFixedJointHoldsABodyToTheWorldAndToAnotherBody) {
    RigidBody* hung = Ball("hung", {0, 5, 0});
    hung->GetNode()->AddComponent<engine::FixedJoint>();
    RigidBody* carried = Ball("carried", {3, 5, 0});
    auto* joint = carried->GetNode()->AddComponent<engine::FixedJoint>();
    joint->SetConnectedBody(hung);
    Step(60);
    EXPECT_NEAR(hung->GetNode()->Position().y, 5.0f, 0.01f);
    EXPECT_NEAR(carried->GetNode()->Position().y, 5.0f, 0.1f);
    EXPECT_TRUE(joint->IsActive());

    engine::Object::Destroy(hung->GetNode());
    Step(30);
    EXPECT_FALSE(joint->IsActive());
    EXPECT_LT(carried->GetNode()->Position().y, 4.0f) << "its connected body gone, it falls rather than hang";

    RigidBody* second = Ball("second", {6, 5, 0});
    auto* toWorld = second->GetNode()->AddComponent<engine::FixedJoint>();
    Step(10);
    EXPECT_NEAR(second->GetNode()->Position().y, 5.0f, 0.01f);
    toWorld->SetEnabled(false);
    EXPECT_FALSE(toWorld->IsActive());
    Step(30);
    EXPECT_LT(second->GetNode()->Position().y, 4.0f) << "released, it falls";
}

TEST_F(JointTest, ACharacterJointSwingsWithinItsLimits) {
    // A limb hanging from a fixed shoulder swings down about the anchor but not further than its limit.
    engine::Node* shoulder = engine::Node::Create("shoulder");
    shoulder->SetPosition({0, 5, 0});
    auto* fixed = shoulder->AddComponent<RigidBody>();
    fixed->SetIsKinematic(true);
    RigidBody* arm = engine::Node::Create("arm")->AddComponent<RigidBody>();
    arm->GetNode()->SetPosition({1, 5, 0});
    arm->GetNode()->AddComponent<engine::CapsuleCollider>()->SetDirection(0);
    auto* joint = arm->GetNode()->AddComponent<engine::CharacterJoint>();
    joint->SetConnectedBody(fixed);
    joint->SetAnchor({-1, 0, 0});
    joint->SetAxis({0, 0, 1});
    joint->SetSwingAxis({0, 1, 0});
    joint->SetTwistLimits(-30.0f, 30.0f);
    joint->SetSwingLimits(10.0f, 10.0f);
    EXPECT_TRUE(joint->IsActive());
    Step(120);
    glm::vec3 toArm = arm->GetNode()->Position() - shoulder->Position();
    EXPECT_NEAR(glm::length(toArm), 1.0f, 0.05f) << "the anchor holds";
    float below = glm::degrees(std::asin(-toArm.y / glm::length(toArm)));
    EXPECT_NEAR(below, 30.0f, 4.0f) << "stopped at the twist limit";

    joint->SetTwistLimits(-80.0f, 80.0f);
    Step(120);
    toArm = arm->GetNode()->Position() - shoulder->Position();
    EXPECT_GT(glm::degrees(std::asin(-toArm.y / glm::length(toArm))), 60.0f);
}

}  // namespace
}  // namespace physicstest
