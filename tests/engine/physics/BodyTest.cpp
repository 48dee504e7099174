/*
 * Tests how single rigid bodies move: under gravity, forces, explosions, drag, freezing, sleep and
 * teleports, and at extreme speeds and sizes. Each test places bodies, sets a velocity or applies
 * a force, steps the frame loop at 1/60 s and compares the result with a value worked out by hand.
 * Gravity, the time scale and the fixed step act on the whole world, so tests that change them do
 * so before the steps that depend on them.
 */
#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::ForceMode;
using engine::Physics;
using engine::RigidBody;

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, GravityPullsABodyUntilItRestsOnTheFloor) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    RigidBody* ball = Ball("ball", {0, 3, 0});
    Step();
    EXPECT_LT(ball->GetNode()->Position().y, 3.0f);
    EXPECT_LT(ball->Velocity().y, 0.0f);
    // Three seconds let the ball fall and settle. Its radius is 0.5 and the floor's top is at 0,
    // so it rests with its centre at 0.5.
    Step(180);
    EXPECT_NEAR(ball->GetNode()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball->Velocity().y, 0.0f, 0.05f);
}

TEST_F(BodyTest, KinematicGravityFreeAndFrozenBodiesKeepStill) {
    RigidBody* kinematic = Ball("kinematic", {0, 5, 0});
    kinematic->SetIsKinematic(true);
    RigidBody* floating = Ball("floating", {5, 5, 0});
    floating->SetUseGravity(false);
    RigidBody* frozen = Ball("frozen", {10, 5, 0});
    frozen->SetConstraints(engine::kFreezePositionY | engine::kFreezeRotation);
    frozen->SetVelocity({1, 0, 0});
    frozen->SetAngularVelocity({0, 3, 0});
    Step(30);
    EXPECT_EQ(kinematic->GetNode()->Position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(floating->GetNode()->Position(), glm::vec3(5, 5, 0));
    EXPECT_NEAR(frozen->GetNode()->Position().y, 5.0f, 1e-4f);
    // One unit per second for 30 steps of 1/60 s is 0.5, from 10 to 10.5.
    EXPECT_NEAR(frozen->GetNode()->Position().x, 10.5f, 0.01f) << "free axes still move";
    EXPECT_EQ(frozen->AngularVelocity(), glm::vec3(0.0f));

    // Ten steps without gravity come first, with both bodies now open to it, so the rise checked
    // at the end can only come from the new upward gravity.
    Physics::SetGravity({0, 0, 0});
    floating->SetUseGravity(true);
    kinematic->SetIsKinematic(false);
    Step(10);
    EXPECT_EQ(kinematic->GetNode()->Position(), glm::vec3(0, 5, 0)) << "no gravity left";
    Physics::SetGravity({0, 10, 0});
    Step(10);
    EXPECT_GT(kinematic->GetNode()->Position().y, 5.0f);
    EXPECT_GT(floating->GetNode()->Position().y, 5.0f);
}

TEST_F(BodyTest, ForceModesScaleByMassAndStepAsSpecified) {
    Physics::SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float expectedVelocity;  // after one step of 1/60 s with force 6 on a body of mass 2
    };
    const float dt = 1.0f / 60.0f;
    // With force 6, mass 2 and a step of 1/60 s: Force gives 6 / 2 / 60 = 0.05, Acceleration
    // ignores the mass and gives 0.1, Impulse ignores the time and gives 3, and VelocityChange
    // ignores both and gives 6.
    for (const Case& c : {Case{ForceMode::Force, 6.0f / 2.0f * dt}, Case{ForceMode::Acceleration, 6.0f * dt},
                          Case{ForceMode::Impulse, 3.0f}, Case{ForceMode::VelocityChange, 6.0f}}) {
        RigidBody* body = Ball("body", {0, 0, 0});
        body->SetMass(2.0f);
        body->AddForce({6, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(body->Velocity().x, c.expectedVelocity, 1e-4f) << static_cast<int>(c.mode);
        // Destruction waits for the frame, so a step is needed before the next body takes the same
        // place; otherwise the two would overlap and push each other.
        engine::Object::Destroy(body->GetNode());
        Step();
    }
    RigidBody* spinner = Ball("spinner", {0, 0, 0});
    // A velocity change shows at once, without a step. Turning at 2 about z, the point one unit up
    // moves at (0, 0, 2) x (0, 1, 0) = (-2, 0, 0).
    spinner->AddRelativeTorque({0, 0, 2}, ForceMode::VelocityChange);
    spinner->SetAngularDrag(0);
    EXPECT_NEAR(spinner->AngularVelocity().z, 2.0f, 1e-5f);
    glm::vec3 rim = spinner->GetPointVelocity({0, 1, 0});
    EXPECT_NEAR(rim.x, -2.0f, 1e-4f) << "w x r at the rim";
}

TEST_F(BodyTest, AnExplosionPushesBodiesAwayWithFalloffAndLift) {
    Physics::SetGravity({0, 0, 0});
    RigidBody* near = Ball("near", {2, 0, 0});
    RigidBody* far = Ball("far", {4, 0, 0});
    RigidBody* outside = Ball("outside", {-9, 0, 0});
    // The radius is 5, so the bodies at distances 2 and 4 are inside it and the one at 9 is not.
    // The velocities are read without a step, as an impulse acts at once.
    for (RigidBody* body : {near, far, outside})
        body->AddExplosionForce(10.0f, {0, 0, 0}, 5.0f, 1.0f, ForceMode::Impulse);
    EXPECT_GT(near->Velocity().x, 0.0f);
    EXPECT_GT(near->Velocity().y, 0.0f) << "the upward modifier lifts";
    EXPECT_GT(glm::length(near->Velocity()), glm::length(far->Velocity()));
    EXPECT_GT(far->Velocity().x, 0.0f);
    EXPECT_EQ(outside->Velocity(), glm::vec3(0.0f));
}

TEST_F(BodyTest, MovePositionCarriesKinematicBodiesWithAPointVelocity) {
    RigidBody* platform = engine::Node::Create("platform")->AddComponent<RigidBody>();
    platform->GetNode()->AddComponent<engine::BoxCollider>()->SetSize({4, 0.5f, 4});
    platform->SetIsKinematic(true);
    // The platform's top is at 0.25 and the ball's radius is 0.5, so at 0.75 the rider just
    // touches it. Gravity is off for the rider, so only the platform can lift it.
    RigidBody* rider = Ball("rider", {0, 0.75f, 0});
    rider->SetUseGravity(false);
    for (int i = 1; i <= 10; ++i) {
        platform->MovePosition({0, 0.1f * i, 0});
        Step();
    }
    EXPECT_NEAR(platform->GetNode()->Position().y, 1.0f, 1e-4f);
    // A kinematic body gets its velocity from its moves: 0.1 per step of 1/60 s is 6 units per
    // second.
    EXPECT_NEAR(platform->GetPointVelocity({1, 0, 0}).y, 6.0f, 0.05f);
    EXPECT_GT(rider->GetNode()->Position().y, 1.2f) << "pushed up by the platform";
}

TEST_F(BodyTest, SleepAndWakeUp) {
    RigidBody* ball = Ball("ball", {0, 5, 0});
    ball->Sleep();
    EXPECT_TRUE(ball->IsSleeping());
    Step(10);
    EXPECT_EQ(ball->GetNode()->Position(), glm::vec3(0, 5, 0));
    ball->WakeUp();
    EXPECT_FALSE(ball->IsSleeping());
    Step(10);
    EXPECT_LT(ball->GetNode()->Position().y, 5.0f);
}

TEST_F(BodyTest, PhysicsStopsAtTimeScaleZeroAndTeleportsFollowTheNode) {
    RigidBody* ball = Ball("ball", {0, 5, 0});
    loop.SetTimeScale(0.0f);
    Step(10);
    EXPECT_EQ(ball->GetNode()->Position(), glm::vec3(0, 5, 0));
    loop.SetTimeScale(1.0f);
    // Moving the node must carry the body along. One step of falling takes far less than 0.1 off
    // the height, and the centre of mass, read from the body, has to agree with the node.
    ball->GetNode()->SetPosition({3, 20, 0});
    Step();
    EXPECT_NEAR(ball->GetNode()->Position().x, 3.0f, 1e-4f);
    EXPECT_GT(ball->GetNode()->Position().y, 19.9f);
    EXPECT_NEAR(ball->WorldCenterOfMass().y, ball->GetNode()->Position().y, 1e-4f);
}

TEST_F(BodyTest, DragSlowsAndCentreOfMassMoves) {
    Physics::SetGravity({0, 0, 0});
    RigidBody* body = Ball("body", {0, 0, 0});
    body->SetDrag(1.0f);
    body->SetVelocity({6, 0, 0});
    Step();
    // The drag divides the speed: 6 / (1 + 1/60) is 5.9016. Multiplying by 1 - 1/60 would give
    // 5.9, which the tolerance of 0.0001 tells apart.
    EXPECT_NEAR(body->Velocity().x, 6.0f / (1.0f + 1.0f / 60.0f), 1e-4f);
    body->SetCenterOfMass({0, 1, 0});
    EXPECT_NEAR(body->WorldCenterOfMass().y, 1.0f, 1e-4f);
    body->ResetCenterOfMass();
    EXPECT_NEAR(body->WorldCenterOfMass().y, 0.0f, 1e-4f);
}

// Bullet drops a body from the simulation for good once one step's sweep overflows its box limit; a
// body flung that fast stayed frozen in the air whatever came after.
TEST_F(BodyTest, AFlungBodyKeepsToTheSpeedLimitAndStaysSimulated) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    // The cases differ in where the speed arises: set outright, added to the present velocity, or
    // built up from a force during the step, when no setter is involved.
    struct Case {
        const char* how;
        void (*fling)(RigidBody&);
    };
    const Case cases[] = {
        {"SetVelocity",
         [](RigidBody& b) {
             b.SetVelocity({1e9f, 0, 0});
         }},
        {"velocity change",
         [](RigidBody& b) {
             b.AddForce({0, 0, 1e9f}, ForceMode::VelocityChange);
         }},
        {"force over a step",
         [](RigidBody& b) {
             b.AddForce({-1e15f, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        RigidBody* ball = Ball("ball", {0, 3, 0});
        Step();
        c.fling(*ball);
        Step();
        EXPECT_LE(glm::length(ball->Velocity()), RigidBody::kMaxSpeed * 1.0001f) << c.how;
        // The limit must not stop the body: covering 100 units in one step of 1/60 s takes about
        // 6000 units per second.
        EXPECT_GT(glm::length(ball->GetNode()->Position()), 100.0f) << c.how << ": it flew";
        // Both the place and the speed are reset, or the ball would fly off again before it could
        // fall.
        ball->GetNode()->SetPosition({0, 3, 0});
        ball->SetVelocity({0, 0, 0});
        Step(120);
        EXPECT_NEAR(ball->GetNode()->Position().y, 0.5f, 0.05f) << c.how << ": it fell onto the floor";
        EXPECT_NEAR(ball->GetNode()->Position().x, 0.0f, 0.05f) << c.how;
        engine::Object::Destroy(ball->GetNode());
        Step();
    }

    // A physics step so long that even the speed limit sweeps past Bullet's box limit: Bullet drops the
    // body for that step, and the world takes it back once it can move again.
    RigidBody* ball = Ball("ball", {0, 3, 0});
    ball->SetUseGravity(false);
    ball->SetVelocity({RigidBody::kMaxSpeed, 0, 0});
    // The longest frame allowed is raised above 400 s first, so that the frame is not cut short
    // and the single step of 400 s really runs.
    loop.SetMaximumDeltaTime(500.0f);
    loop.SetFixedStep(400.0f);
    loop.Step(400.0f);
    // Back to the normal step before the drop, which needs short steps to land on the floor.
    loop.SetFixedStep(1.0f / 60.0f);
    ball->GetNode()->SetPosition({0, 3, 0});
    ball->SetUseGravity(true);
    ball->SetVelocity({0, 0, 0});
    Step(120);
    EXPECT_NEAR(ball->GetNode()->Position().y, 0.5f, 0.05f) << "simulated again";
}

// A box of size 0 had no inside for Bullet (its margin turned it inside out) and fell through the floor;
// sizes are kept between 0.0001 and 100,000 per half extent, radius and half height.
TEST_F(BodyTest, ShapeSizesAreKeptWithinTheLimits) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    engine::Node* flat = engine::Node::Create("flat");
    flat->SetPosition({0, 1, 0});
    auto* box = flat->AddComponent<engine::BoxCollider>();
    box->SetSize({0, 0, 0});
    flat->AddComponent<RigidBody>();
    Step(120);
    EXPECT_NEAR(flat->Position().y, 0.0f, 0.01f) << "it rests on the floor";
    EXPECT_EQ(box->WorldShape().halfExtents, glm::vec3(1e-4f));

    // Made only after the flat box has settled, since a sphere of radius 100,000 at the origin
    // would swallow it. These two are never stepped; only their limited shapes are read.
    auto* huge = engine::Node::Create("huge")->AddComponent<engine::SphereCollider>();
    huge->SetRadius(1e9f);
    EXPECT_EQ(huge->WorldShape().radius, 1e5f);
    auto* thin = engine::Node::Create("thin")->AddComponent<engine::CapsuleCollider>();
    thin->SetRadius(0.0f);
    thin->SetHeight(1e12f);
    EXPECT_EQ(thin->WorldShape().radius, 1e-4f);
    // The limit holds for the half height, so the full height stops at twice 100,000.
    EXPECT_EQ(thin->WorldShape().height, 2e5f);
}

}  // namespace
}  // namespace physicstest
