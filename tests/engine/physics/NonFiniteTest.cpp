// NaN and infinity from tables, tuning or other objects' positions never reach a node or a stored
// setting: setters and forces refuse them, and a step that overflows writes nothing back.
#include <functional>
#include <limits>

#include "PhysicsFixture.h"
#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"

namespace physicstest {
namespace {

using engine::ForceMode;
using engine::IsFinite;
using engine::Physics;
using engine::RigidBody;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// A ball resting on another on the floor: what reaches the upper one spreads by contact to the lower.
class NonFiniteTest : public PhysicsTest {
protected:
    NonFiniteTest() {
        Box("floor", {0, -0.5f, 0}, {20, 1, 20});
        lower = Ball("lower", {0, 0.5f, 0});
        upper = Ball("upper", {0, 1.5f, 0});
        Step(30);
    }
    /// True when both balls' nodes and velocities are finite.
    bool AllFinite() const {
        for (const RigidBody* body : {lower, upper}) {
            const engine::Node& node = *body->GetNode();
            if (!IsFinite(node.Position()) || !IsFinite(node.Rotation()) || !IsFinite(body->Velocity()) ||
                !IsFinite(body->AngularVelocity()))
                return false;
        }
        return true;
    }

    RigidBody* lower = nullptr;
    RigidBody* upper = nullptr;
};

TEST_F(NonFiniteTest, BodySettersAndForcesRefuseNaNAndInfinity) {
    struct Case {
        const char* what;
        std::function<void(RigidBody&)> call;
    };
    const Case cases[] = {
        {"SetVelocity",
         [](RigidBody& b) {
             b.SetVelocity({kNaN, 0, 0});
         }},
        {"SetAngularVelocity",
         [](RigidBody& b) {
             b.SetAngularVelocity({0, kInf, 0});
         }},
        {"AddForce impulse",
         [](RigidBody& b) {
             b.AddForce({0, kNaN, 0}, ForceMode::Impulse);
         }},
        {"AddForce velocity change",
         [](RigidBody& b) {
             b.AddForce({kInf, 0, 0}, ForceMode::VelocityChange);
         }},
        {"AddTorque",
         [](RigidBody& b) {
             b.AddTorque({0, 0, kInf});
         }},
        {"AddRelativeTorque",
         [](RigidBody& b) {
             b.AddRelativeTorque({kNaN, 0, 0}, ForceMode::Acceleration);
         }},
        {"AddForceAtPosition",
         [](RigidBody& b) {
             b.AddForceAtPosition({1, 0, 0}, {kNaN, 0, 0});
         }},
        {"AddExplosionForce",
         [](RigidBody& b) {
             b.AddExplosionForce(kInf, {0, 0, 0}, 5.0f);
         }},
        {"MovePosition",
         [](RigidBody& b) {
             b.MovePosition({0, kNaN, 0});
         }},
        {"MoveRotation", [](RigidBody& b) { b.MoveRotation(glm::quat(kNaN, 0, 0, 0)); }},
        {"SetCenterOfMass",
         [](RigidBody& b) {
             b.SetCenterOfMass({kNaN, 0, 0});
         }},
        {"SetMass", [](RigidBody& b) { b.SetMass(kNaN); }},
        {"SetDrag", [](RigidBody& b) { b.SetDrag(kInf); }},
        {"SetAngularDrag", [](RigidBody& b) { b.SetAngularDrag(kNaN); }},
    };
    engine::LogCapture log;
    for (const Case& c : cases) {
        c.call(*upper);
        c.call(*upper);  // warned once per body and field, however often it comes
        Step(3);
        ASSERT_TRUE(AllFinite()) << c.what;
        EXPECT_EQ(upper->Mass(), 1.0f) << c.what;
        EXPECT_EQ(upper->Drag(), 0.0f) << c.what;
        EXPECT_EQ(upper->AngularDrag(), 0.05f) << c.what;
        EXPECT_EQ(upper->CenterOfMass(), glm::vec3(0.0f)) << c.what;
    }
    EXPECT_NEAR(upper->GetNode()->Position().y, 1.5f, 0.05f) << "still resting where it was";
#if ENGINE_ASSERTS_ENABLED
    EXPECT_TRUE(log.Contains("RigidBody.velocity: refused a non-finite value (kept the previous one)"));
    // Eleven fields: the forces share one, the torques another.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 11);
#endif

    // A body not in the world yet keeps its settings the same way.
    engine::Node* spare = engine::Node::Create("spare");
    spare->SetActive(false);
    auto* off = spare->AddComponent<RigidBody>();
    off->SetVelocity({0, 1, 0});
    off->AddForce({kNaN, 0, 0}, ForceMode::VelocityChange);
    off->SetMass(-kInf);
    EXPECT_EQ(off->Velocity(), glm::vec3(0, 1, 0));
    EXPECT_EQ(off->Mass(), 1.0f);
}

// Finite inputs whose effect overflows: the step's result is refused before it reaches a node.
TEST_F(NonFiniteTest, AStepThatOverflowsWritesNothingBackAndSpreadsNothing) {
    engine::LogCapture log;
    upper->SetMass(1e-7f);
    upper->AddForce({0, -3e38f, 0});
    upper->AddTorque({3e38f, 3e38f, 3e38f});
    upper->AddForce({0, -3e38f, 0});  // the sum would be infinite: refused at once
    for (int i = 0; i < 5; ++i) {
        Step();
        ASSERT_TRUE(AllFinite()) << "frame " << i;
    }
    upper->SetMass(1.0f);
    Step(60);
    EXPECT_TRUE(AllFinite());
    EXPECT_NEAR(lower->GetNode()->Position().y, 0.5f, 0.05f) << "the lower ball still rests on the floor";
    EXPECT_GT(upper->GetNode()->Position().y, 0.9f) << "and the upper one above it or beside it";
}

TEST_F(NonFiniteTest, ColliderJointAndWorldSettingsKeepTheirValue) {
    auto* sphere = upper->GetNode()->GetComponent<engine::SphereCollider>();
    engine::Node* capsuleNode = engine::Node::Create("capsule");
    capsuleNode->SetPosition({5, 1, 0});
    auto* capsule = capsuleNode->AddComponent<engine::CapsuleCollider>();
    engine::BoxCollider* box = Box("box", {-5, 0.5f, 0});
    auto* joint = lower->GetNode()->AddComponent<engine::CharacterJoint>();
    auto* configurable = upper->GetNode()->AddComponent<engine::ConfigurableJoint>();
    engine::PhysicMaterial slippery;
    slippery.dynamicFriction = kNaN;
    configurable->SetLinearLimit(2.0f);
    configurable->SetAngularYZLimits(30.0f, 40.0f);

    sphere->SetRadius(kNaN);
    box->SetSize({1, kInf, 1});
    capsule->SetHeight(kInf);
    capsule->SetRadius(-kNaN);
    box->SetCenter({kNaN, 0, 0});
    box->SetMaterial(slippery);
    joint->SetAnchor({0, kNaN, 0});
    joint->SetTwistLimits(kNaN, 10.0f);
    configurable->SetLinearLimit(kInf);
    configurable->SetAngularYZLimits(kNaN, kNaN);
    Physics::SetGravity({0, kNaN, 0});

    EXPECT_EQ(sphere->Radius(), 0.5f);
    EXPECT_EQ(box->Size(), glm::vec3(1.0f));
    EXPECT_EQ(capsule->Height(), 2.0f);
    EXPECT_EQ(capsule->Radius(), 0.5f);
    EXPECT_EQ(box->Center(), glm::vec3(0.0f));
    EXPECT_EQ(box->Material().dynamicFriction, 0.6f);
    EXPECT_EQ(joint->Anchor(), glm::vec3(0.0f));
    EXPECT_EQ(joint->LowTwistLimit(), -20.0f);
    EXPECT_EQ(configurable->LinearLimit(), 2.0f);
    EXPECT_EQ(configurable->AngularYLimit(), 30.0f);
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -9.81f, 0));
    Step(30);
    EXPECT_TRUE(AllFinite());
}

// A node teleported to NaN (or scaled by it) used to put NaN into the world: a body was dropped from the
// simulation for good and a static collider's box spoilt the broadphase.
TEST_F(NonFiniteTest, ANodeAtNaNLeavesItsBodyAndColliderWhereTheyWere) {
    engine::BoxCollider* wall = Box("wall", {0, 1, 5});
    RigidBody* ball = Ball("ball", {5, 3, 0});
    Step();
    ball->GetNode()->SetPosition({kNaN, 0, 0});
    wall->GetNode()->SetPosition({0, kNaN, 0});
    upper->GetNode()->SetLocalScale({kInf, 1, 1});
    Step();
    EXPECT_TRUE(IsFinite(ball->GetNode()->Position())) << "the falling body wrote its own pose back";
    EXPECT_NEAR(ball->GetNode()->Position().x, 5.0f, 1e-4f);
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1})) << "the wall stays where it was";
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f)) << "and so does the rest of the world";

    // Back at a finite place, both take it up again.
    ball->GetNode()->SetPosition({8, 3, 0});
    wall->GetNode()->SetPosition({0, 1, 8});
    upper->GetNode()->SetLocalScale({1, 1, 1});
    Step(120);
    EXPECT_NEAR(ball->GetNode()->Position().x, 8.0f, 1e-3f);
    EXPECT_NEAR(ball->GetNode()->Position().y, 0.5f, 0.05f) << "simulated again: it fell onto the floor";
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_TRUE(AllFinite());
}

}  // namespace
}  // namespace physicstest
