/*
 * Hangs bodies from fixed, character and configurable joints, steps the simulation and checks
 * where gravity leaves them. Expected poses follow from the anchors and limits, with tolerances
 * because the solver approaches them over several steps. Many tests change a joint while it is in
 * use, by loosening a limit, disabling it or losing its connected body, and step again to see the
 * change take effect. The configurable joint tests share one shoulder and arm scene built by the
 * fixture, whose fields are null until that scene is made.
 */
#include <glm/geometric.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Quat.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"

namespace physicstest {
namespace {

using engine::RigidBody;

class JointTest : public PhysicsTest {
protected:
    /// A kinematic shoulder at (0, 5, 0) and a dynamic arm along +X beside it, joined at the shoulder by a
    /// configurable joint whose primary axis is Z (so angular X swings the arm in the XY plane).
    engine::ConfigurableJoint* Arm() {
        shoulder = engine::Node::Create("shoulder");
        shoulder->SetPosition({0, 5, 0});
        shoulderBody = shoulder->AddComponent<RigidBody>();
        shoulderBody->SetIsKinematic(true);
        arm = engine::Node::Create("arm");
        arm->SetPosition({1, 5, 0});
        // Direction 0 lays the capsule along X, the line from the shoulder to the arm.
        arm->AddComponent<engine::CapsuleCollider>()->SetDirection(0);
        arm->AddComponent<RigidBody>();
        auto* joint = arm->AddComponent<engine::ConfigurableJoint>();
        joint->SetConnectedBody(shoulderBody);
        // The anchor is in the arm's own space: one unit back from (1, 5, 0) is the shoulder at
        // (0, 5, 0). The motions are left for each test to choose.
        joint->SetAnchor({-1, 0, 0});
        joint->SetAxis({0, 0, 1});
        return joint;
    }
    /// Degrees the arm hangs below the horizontal.
    float ArmDrop() const {
        glm::vec3 toArm = arm->Position() - shoulder->Position();
        // An arm offset of (0.87, -0.5, 0) gives asin(0.5) = 30 degrees. The reading peaks at 90
        // straight down, so a swing past the vertical reads as a smaller drop again.
        return glm::degrees(std::asin(-toArm.y / glm::length(toArm)));
    }

    engine::Node* shoulder = nullptr;
    engine::Node* arm = nullptr;
    RigidBody* shoulderBody = nullptr;
};

TEST_F(JointTest, AFixedJointHoldsABodyToTheWorldAndToAnotherBody) {
    RigidBody* hung = Ball("hung", {0, 5, 0});
    // With no connected body the joint holds to the world, so this ball stays up by itself and
    // carries the next one.
    hung->GetNode()->AddComponent<engine::FixedJoint>();
    RigidBody* carried = Ball("carried", {3, 5, 0});
    auto* joint = carried->GetNode()->AddComponent<engine::FixedJoint>();
    joint->SetConnectedBody(hung);
    Step(60);
    EXPECT_NEAR(hung->GetNode()->Position().y, 5.0f, 0.01f);
    EXPECT_NEAR(carried->GetNode()->Position().y, 5.0f, 0.1f);
    EXPECT_TRUE(joint->IsActive());

    // The joint must not turn into a world joint when its connected body disappears: it goes
    // inactive and lets the ball fall.
    engine::Object::Destroy(hung->GetNode());
    Step(30);
    EXPECT_FALSE(joint->IsActive());
    EXPECT_LT(carried->GetNode()->Position().y, 4.0f) << "its connected body gone, it falls rather than hang";

    RigidBody* second = Ball("second", {6, 5, 0});
    auto* toWorld = second->GetNode()->AddComponent<engine::FixedJoint>();
    Step(10);
    EXPECT_NEAR(second->GetNode()->Position().y, 5.0f, 0.01f);
    // Disabling the component is enough to release the body; the joint need not be destroyed.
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
    // These locals hide the fixture's fields of the same names, and arm is a body here, not a
    // node. The fields stay null in this test, so the drop is computed by hand instead of with
    // ArmDrop().
    RigidBody* arm = engine::Node::Create("arm")->AddComponent<RigidBody>();
    arm->GetNode()->SetPosition({1, 5, 0});
    arm->GetNode()->AddComponent<engine::CapsuleCollider>()->SetDirection(0);
    auto* joint = arm->GetNode()->AddComponent<engine::CharacterJoint>();
    joint->SetConnectedBody(fixed);
    joint->SetAnchor({-1, 0, 0});
    joint->SetAxis({0, 0, 1});
    joint->SetSwingAxis({0, 1, 0});
    // The joint's axis is Z, so falling in the XY plane is twist and the 30 degree limit has to
    // stop it. If the swing limits governed this motion, the arm would stop near 10.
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
    // More than 60 degrees is out of reach under the old limit of 30, so the new limits must have
    // reached the existing joint.
    EXPECT_GT(glm::degrees(std::asin(-toArm.y / glm::length(toArm))), 60.0f);
}

TEST_F(JointTest, AConfigurableJointLocksLimitsOrFreesEachAxis) {
    using M = engine::ConfigurableJointMotion;
    auto* joint = Arm();
    joint->SetXMotion(M::Locked);
    joint->SetYMotion(M::Locked);
    joint->SetZMotion(M::Locked);
    joint->SetAngularYMotion(M::Locked);
    joint->SetAngularZMotion(M::Locked);
    joint->SetAngularXMotion(M::Locked);
    Step(60);
    EXPECT_NEAR(ArmDrop(), 0.0f, 2.0f) << "every axis locked, the arm stays level";

    joint->SetAngularXMotion(M::Limited);
    // Given high first on purpose, to show that the pair is sorted into -30 and 30.
    joint->SetAngularXLimits(30.0f, -30.0f);
    EXPECT_FLOAT_EQ(joint->LowAngularXLimit(), -30.0f) << "a reversed range is put in order";
    Step(120);
    EXPECT_NEAR(ArmDrop(), 30.0f, 4.0f) << "stopped at the limit";
    EXPECT_NEAR(glm::length(arm->Position() - shoulder->Position()), 1.0f, 0.05f) << "the anchor holds";

    joint->SetAngularXMotion(M::Free);
    Step(120);
    EXPECT_GT(ArmDrop(), 60.0f) << "a free axis lets it hang";

    // Linear Y limited to 0.5: the whole arm drops by that much and no further; locked again, it holds.
    joint->SetAngularXMotion(M::Locked);
    // The free axis has let the arm swing down, so it is put back level at y = 5. The drop is then
    // measured from a known height: 5 - 0.5 = 4.5.
    arm->SetPositionAndRotation({1, 5, 0}, glm::quat(1, 0, 0, 0));
    joint->SetYMotion(M::Limited);
    joint->SetLinearLimit(0.5f);
    Step(120);
    EXPECT_NEAR(arm->Position().y, 4.5f, 0.05f);
    EXPECT_NEAR(arm->Position().x, 1.0f, 0.05f);
    EXPECT_NEAR(glm::dot(arm->Rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-3f) << "it drops without turning";
}

TEST_F(JointTest, AConfigurableJointPlacesItsConnectedEndAndProjectsDriftBack) {
    using M = engine::ConfigurableJointMotion;
    auto* joint = Arm();
    EXPECT_TRUE(joint->AutoConfigureConnectedAnchor());
    // The arm's anchor and the shoulder's origin are both at (0, 5, 0) in the world, so the
    // computed anchor is zero in the shoulder's space.
    EXPECT_NEAR(glm::length(joint->ConnectedAnchor()), 0.0f, 1e-5f) << "computed: the shoulder's own origin";

    // Everything locked, the connected end placed one unit above the shoulder: the solver alone pulls the
    // arm there over many steps; projection puts it there after the first.
    using Setter = void (engine::ConfigurableJoint::*)(M);
    for (Setter set :
         {&engine::ConfigurableJoint::SetXMotion, &engine::ConfigurableJoint::SetYMotion,
          &engine::ConfigurableJoint::SetZMotion, &engine::ConfigurableJoint::SetAngularXMotion,
          &engine::ConfigurableJoint::SetAngularYMotion, &engine::ConfigurableJoint::SetAngularZMotion})
        (joint->*set)(M::Locked);
    joint->SetAutoConfigureConnectedAnchor(false);
    // One above the shoulder is (0, 6, 0) in the world. With every axis locked, the arm's centre
    // belongs one unit along X from there, at (1, 6, 0).
    joint->SetConnectedAnchor({0, 1, 0});
    Step(1);
    EXPECT_GT(glm::distance(arm->Position(), glm::vec3(1, 6, 0)), 0.2f) << "no projection: still on its way";

    arm->SetPositionAndRotation({1, 5, 0}, glm::quat(1, 0, 0, 0));
    joint->SetProjectionMode(engine::JointProjectionMode::PositionAndRotation);
    // A position error over 0.01 is projected away, but no turn can exceed 180 degrees, so the
    // rotation is left to the solver. That is why the anchor arrives at once while the arm's
    // centre is still off.
    joint->SetProjectionThresholds(0.01f, 180.0f);
    joint->SetConnectedAnchor({0, 1, 0});
    Step(1);
    EXPECT_NEAR(glm::distance(arm->TransformPoint({-1, 0, 0}), glm::vec3(0, 6, 0)), 0.0f, 0.02f)
        << "the anchor is back on the connected end";
    EXPECT_GT(glm::distance(arm->Position(), glm::vec3(1, 6, 0)), 0.05f) << "the turn is under the angle";

    arm->SetPositionAndRotation({1, 5, 0}, glm::quat(1, 0, 0, 0));
    // With the angle threshold at 1 degree the leftover turn is corrected as well, and the arm's
    // centre arrives within the same single step.
    joint->SetProjectionThresholds(0.01f, 1.0f);
    Step(1);
    EXPECT_NEAR(glm::distance(arm->Position(), glm::vec3(1, 6, 0)), 0.0f, 0.02f) << "turned back too";
}

TEST_F(JointTest, JoinedBodiesTouchOnlyWhenTheJointLetsThem) {
    // Two overlapping boxes, one hung from the other: a ragdoll's neighbouring limbs overlap at the joint.
    RigidBody* upper = Box("upper", {0, 5, 0})->GetNode()->AddComponent<RigidBody>();
    upper->SetIsKinematic(true);
    RigidBody* lower = Box("lower", {0, 4.4f, 0})->GetNode()->AddComponent<RigidBody>();
    // Records the lower box's contact events as text in the fixture's log, where the counts below
    // look for them.
    lower->GetNode()->AddComponent<ContactLog>(&log);
    auto* joint = lower->GetNode()->AddComponent<engine::FixedJoint>();
    joint->SetConnectedBody(upper);
    Step(10);
    EXPECT_EQ(Count(log, "lower.CollisionEnter:upper"), 0) << "collision off by default";
    // The overlapping boxes would push each other apart if they collided, so staying at 4.4
    // confirms what the empty log says.
    EXPECT_NEAR(lower->GetNode()->Position().y, 4.4f, 0.01f);

    // Switched on while the boxes already overlap: the contact has to begin without their moving
    // apart first, and to be reported once over the two steps.
    joint->SetEnableCollision(true);
    Step(2);
    EXPECT_EQ(Count(log, "lower.CollisionEnter:upper"), 1);
}

}  // namespace
}  // namespace physicstest
