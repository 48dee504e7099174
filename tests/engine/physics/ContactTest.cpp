/*
 * Tests which colliders meet and what their nodes are told about it: enter, stay and exit calls
 * for collisions and triggers, layer and pair filters, bounce, and destruction in the middle of a
 * callback. ContactLog components write each call into one shared log as "receiver.Event:other",
 * and the tests count those entries after stepping the loop. Some tests clear the log between
 * phases, so a count covers only what came after the last clear. Others read the number of pairs
 * or colliders in the world, which shows work that no callback would reveal.
 */
#include <array>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/LayerMask.h"

namespace physicstest {
namespace {

using engine::Physics;
using engine::RigidBody;

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, CollisionEnterStayExitReachBothNodesWithContactDetails) {
    engine::BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    floor->GetNode()->AddComponent<ContactLog>(&log);
    RigidBody* ball = Ball("ball", {0, 1.0f, 0});
    auto* ballLog = ball->GetNode()->AddComponent<ContactLog>(&log);
    Step(60);
    // The ball stays on the floor for most of the second, so a count of one shows that a lasting
    // contact enters only once and then reports stays.
    EXPECT_EQ(Count(log, "ball.CollisionEnter:floor"), 1);
    EXPECT_EQ(Count(log, "floor.CollisionEnter:ball"), 1);
    EXPECT_GT(Count(log, "ball.CollisionStay:floor"), 10);
    EXPECT_EQ(Count(log, "ball.CollisionExit:floor"), 0);
    const engine::Collision& c = ballLog->lastCollision;
    EXPECT_EQ(c.collider, floor);
    // The details are seen from the receiver: the ball's copy names the floor as the collider, and
    // the normal points towards the ball. The touch lies on the floor's top, at y 0.
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "points away from the floor";
    EXPECT_NEAR(c.point.y, 0.0f, 0.02f);

    // Cleared so that the counts below belong to the jump and the landing alone.
    log.clear();
    ball->SetVelocity({0, 8, 0});
    Step(5);
    EXPECT_EQ(Count(log, "ball.CollisionExit:floor"), 1);
    EXPECT_EQ(Count(log, "floor.CollisionExit:ball"), 1);

    // Falling back, the first touch reports the speed of the approach.
    Step(120);
    EXPECT_EQ(Count(log, "ball.CollisionEnter:floor"), 1);
}

TEST_F(ContactTest, AColliderTurnedTriggerEndsItsCollisionAndFallsThrough) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20})->GetNode()->AddComponent<ContactLog>(&log);
    RigidBody* ball = Ball("ball", {0, 0.5f, 0});
    Step(10);
    ASSERT_EQ(Count(log, "floor.CollisionEnter:ball"), 1);
    // Switching the flag turns one kind of contact into the other: the collision must exit before
    // the same pair enters as a trigger.
    ball->GetNode()->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    Step(60);
    EXPECT_EQ(Count(log, "floor.CollisionExit:ball"), 1);
    EXPECT_EQ(Count(log, "floor.TriggerEnter:ball"), 1);
    EXPECT_EQ(Count(log, "floor.TriggerExit:ball"), 1);
    // The floor's underside is at -1 and the radius is 0.5, so below -1.5 the ball has left the
    // floor and the trigger exit is due.
    EXPECT_LT(ball->GetNode()->Position().y, -2.0f);
}

TEST_F(ContactTest, RelativeVelocityIsTheOtherBodysMinusOwn) {
    Physics::SetGravity({0, 0, 0});
    RigidBody* a = Ball("a", {0, 0, 0});
    RigidBody* b = Ball("b", {2, 0, 0});
    auto* logA = a->GetNode()->AddComponent<ContactLog>(&log);
    a->SetVelocity({6, 0, 0});
    // The gap is 1 (centres 2 apart, radii 0.5) and closes by 0.1 a step, so the hit comes after
    // about ten steps. The loop stops at the first entry; 30 is only the cap.
    for (int i = 0; i < 30 && log.empty(); ++i) Step();
    ASSERT_EQ(log.front(), "a.CollisionEnter:b");
    // From a's side it is 0 - 6 = -6, the speed of the approach, although the hit has since
    // changed both velocities.
    EXPECT_NEAR(logA->lastCollision.relativeVelocity.x, -6.0f, 0.1f);
    EXPECT_EQ(logA->lastCollision.node, b->GetNode());
}

TEST_F(ContactTest, TriggerEnterAndExitFireOnceEach) {
    engine::BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
    zone->SetIsTrigger(true);
    zone->GetNode()->AddComponent<ContactLog>(&log);
    Physics::SetGravity({0, 0, 0});
    RigidBody* ball = Ball("ball", {-3, 0, 0}, 0.25f);
    ball->GetNode()->AddComponent<ContactLog>(&log);
    ball->SetVelocity({3, 0, 0});
    // The ball covers 7.5 units, from -3 to 4.5. It overlaps the zone while its centre is between
    // -1.25 and 1.25 (half size 1 plus radius 0.25), about 50 steps of 0.05, so it enters, stays
    // and leaves.
    Step(150);
    EXPECT_EQ(Count(log, "zone.TriggerEnter:ball"), 1);
    EXPECT_EQ(Count(log, "ball.TriggerEnter:zone"), 1);
    EXPECT_EQ(Count(log, "zone.TriggerExit:ball"), 1);
    EXPECT_EQ(Count(log, "ball.TriggerExit:zone"), 1);
    EXPECT_GT(Count(log, "zone.TriggerStay:ball"), 5);
    EXPECT_EQ(Count(log, "zone.CollisionEnter:ball"), 0);
    EXPECT_NEAR(ball->Velocity().x, 3.0f, 1e-3f) << "a trigger stops nothing";
}

TEST_F(ContactTest, KinematicAndStaticCollidersMeetOnlyThroughTriggers) {
    Box("wall", {0, 0, 5})->GetNode()->AddComponent<ContactLog>(&log);
    Box("zone", {0, 0, -5})->SetIsTrigger(true);
    RigidBody* bolt = Ball("bolt", {0, 0, 0}, 0.2f);
    bolt->SetIsKinematic(true);
    bolt->GetNode()->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    bolt->GetNode()->AddComponent<ContactLog>(&log);
    RigidBody* block = Ball("block", {0, 0, 2.5f}, 0.2f);
    block->SetIsKinematic(true);
    block->GetNode()->AddComponent<ContactLog>(&log);
    for (int i = 1; i <= 10; ++i) {
        // The bolt jumps 0.5 a step and meets the block only when the centres are closer than 0.4,
        // the sum of the radii. That is step 5 alone, at 2.5, exactly on the block.
        bolt->MovePosition({0, 0, 0.5f * i});
        Step();
    }
    EXPECT_EQ(Count(log, "bolt.TriggerEnter:wall"), 1) << "a kinematic trigger sees static geometry";
    EXPECT_EQ(Count(log, "wall.TriggerEnter:bolt"), 1);
    EXPECT_EQ(Count(log, "block.TriggerEnter:bolt"), 1) << "and other kinematic bodies";
    // Two solid kinematic or static colliders never report each other.
    block->MovePosition({0, 0, 4.6f});
    Step(2);
    EXPECT_EQ(Count(log, "block.CollisionEnter:wall"), 0);
}

TEST_F(ContactTest, TriggerPairsFormOnlyWhileSomeComponentListens) {
    // Kinematic triggers that nobody listens to (a living character's body parts) lying on the ground and in
    // each other: the world forms no pair of them, yet queries still find them.
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    // Builds a kinematic trigger sphere of radius 0.5. At height 0.3 it reaches 0.2 into the
    // ground, and the arm and the leg, 0.6 apart, overlap too, so three pairs would be possible.
    auto part = [&](const char* name, glm::vec3 position) {
        RigidBody* body = Ball(name, position, 0.5f);
        body->SetIsKinematic(true);
        body->GetNode()->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
        return body;
    };
    RigidBody* arm = part("arm", {0, 0.3f, 0});
    RigidBody* leg = part("leg", {0.6f, 0.3f, 0});
    Step(2);
    EXPECT_EQ(Physics::PairCount(), 0);
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, arm->GetNode()->GetComponent<engine::SphereCollider>());
    std::array<engine::Collider*, 4> found{};
    // The leg's centre is 0.25 away, so it is found. The arm's is about 0.65 away, beyond 0.5 +
    // 0.1, so it is not. The ground is reached because the small sphere goes down to -0.05.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.6f, 0.05f, 0}, 0.1f, found), 2) << "the leg and the ground";

    // A listener added later forms its node's pairs, and only those; removed, they go again.
    auto* listener = arm->GetNode()->AddComponent<ContactLog>(&log);
    Step(2);
    EXPECT_EQ(Count(log, "arm.TriggerEnter:ground"), 1);
    EXPECT_EQ(Count(log, "arm.TriggerEnter:leg"), 1);
    EXPECT_EQ(Physics::PairCount(), 2) << "the leg and the ground still form none";
    // Only the listening component is destroyed; the arm and its collider stay in place. The steps
    // after it let the destruction happen and the pairs go.
    engine::Object::Destroy(listener);
    Step(2);
    EXPECT_EQ(Physics::PairCount(), 0);

    // Solid pairs with a dynamic side push whoever listens: a ball with no listener rests on the ground, and
    // so does a part made a solid dynamic body (a ragdoll).
    RigidBody* ball = Ball("ball", {5, 0.5f, 0});
    // Solid and dynamic now, the leg starts 0.2 deep in the ground and has to be pushed out to
    // rest at 0.5.
    leg->GetNode()->GetComponent<engine::SphereCollider>()->SetIsTrigger(false);
    leg->SetIsKinematic(false);
    Step(60);
    EXPECT_NEAR(ball->GetNode()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(leg->GetNode()->Position().y, 0.5f, 0.05f);
    // The two pairs are the ball and the leg, each with the ground. The arm is still a trigger
    // without a listener and adds none, although the leg is beside it.
    EXPECT_EQ(Physics::PairCount(), 2);
}

TEST_F(ContactTest, AColliderDestroyedOrDisabledInsideATriggerGetsItsExitOnce) {
    engine::BoxCollider* zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone->SetIsTrigger(true);
    zone->GetNode()->AddComponent<ContactLog>(&log);
    RigidBody* doomed = Ball("doomed", {0, 0, 0});
    RigidBody* switched = Ball("switched", {1, 0, 0});
    for (RigidBody* body : {doomed, switched}) {
        body->SetUseGravity(false);
        body->GetNode()->AddComponent<ContactLog>(&log);
    }
    Step(2);
    ASSERT_EQ(Count(log, "zone.TriggerEnter:doomed"), 1);
    ASSERT_EQ(Count(log, "zone.TriggerEnter:switched"), 1);
    engine::Object::Destroy(doomed->GetNode());
    // Unlike a disabled collider, a destroyed one reports its exit only when the frame runs the
    // destruction, so the doomed ball is checked after the next steps.
    switched->GetNode()->GetComponent<engine::SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Count(log, "zone.TriggerExit:switched"), 1) << "disabling ends the contact at once";
    EXPECT_EQ(Count(log, "switched.TriggerExit:zone"), 1);
    Step(3);
    EXPECT_EQ(Count(log, "zone.TriggerExit:doomed"), 1);
    EXPECT_EQ(Count(log, "doomed.TriggerExit:zone"), 1);
    // Still one after more steps: the exit sent on disabling must not be sent again when the world
    // next compares its contacts.
    EXPECT_EQ(Count(log, "zone.TriggerExit:switched"), 1);

    // A trigger that destroys what enters it, from inside the callback.
    class Killer : public engine::ComponentOf<Killer> {
    public:
        void OnTriggerEnter(engine::Collider& other) override {
            // The contact ends twice over, by disabling and then by destruction, while its own
            // enter call is still running. It must still give a single exit and no stay.
            other.SetEnabled(false);
            engine::Object::Destroy(other.GetNode());
        }
    };
    zone->GetNode()->AddComponent<Killer>();
    log.clear();
    Ball("victim", {0, 0, 0})->GetNode()->AddComponent<ContactLog>(&log);
    Step(3);
    EXPECT_EQ(Count(log, "zone.TriggerEnter:victim"), 1);
    EXPECT_EQ(Count(log, "zone.TriggerExit:victim"), 1);
    EXPECT_EQ(Count(log, "zone.TriggerStay:victim"), 0);
}

TEST_F(ContactTest, TheLayerMatrixAndIgnoredPairsKeepCollidersApart) {
    Physics::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, since the matrix has to hold the same answer both ways round;
    // the mask shows the same pair as a cleared bit.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_EQ(Physics::GetLayerCollisionMask(8) & (1u << 9), 0u);
    engine::BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20}, 9);
    RigidBody* ghost = Ball("ghost", {0, 1, 0});
    ghost->GetNode()->SetLayer(8);
    RigidBody* ignored = Ball("ignored", {5, 1, 0});
    Physics::IgnoreCollision(*ignored->GetNode()->GetComponent<engine::Collider>(), *floor);
    // A ball with no filter on the same floor, so the falls of the other two can be put down to
    // the filters.
    RigidBody* lands = Ball("lands", {-5, 1, 0});
    Step(60);
    EXPECT_LT(ghost->GetNode()->Position().y, -1.0f) << "layer 8 falls through layer 9";
    EXPECT_LT(ignored->GetNode()->Position().y, -1.0f);
    EXPECT_NEAR(lands->GetNode()->Position().y, 0.5f, 0.05f);

    // A resting body moved to an ignored layer falls; moved back, the floor holds it again. So does a
    // resting body told to ignore the floor.
    RigidBody* changer = Ball("changer", {-8, 0.5f, 0});
    RigidBody* rests = Ball("rests", {8, 0.5f, 0});
    Step(10);
    Physics::IgnoreCollision(*rests->GetNode()->GetComponent<engine::Collider>(), *floor);
    changer->GetNode()->SetLayer(8);
    // Only 0.2 s pass, so the changer has sunk into the floor but not gone through it, and the
    // floor can push it back up once its layer allows it.
    Step(12);
    EXPECT_LT(changer->GetNode()->Position().y, 0.4f);
    EXPECT_LT(rests->GetNode()->Position().y, 0.4f);
    changer->GetNode()->SetLayer(0);
    Step(60);
    EXPECT_NEAR(changer->GetNode()->Position().y, 0.5f, 0.05f);

    // Names work as well once the layers are named; an unknown name changes nothing.
    engine::LayerMask::SetLayerName(8, "Ghost");
    engine::LayerMask::SetLayerName(9, "Floor");
    Physics::IgnoreLayerCollision("Ghost", "Floor", false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    // Ignores the pair again, so that the failed call below, which asks for the opposite, would
    // show if it changed anything.
    Physics::IgnoreLayerCollision("Ghost", "Floor");
    {
        engine::LogCapture capture;
        Physics::IgnoreLayerCollision("Ghost", "Nowhere", false);
        EXPECT_TRUE(capture.Contains("no layer is named 'Nowhere'"));
    }
    // Layer names are shared beyond this test, so they are put back. The matrix goes by number and
    // keeps its setting.
    engine::LayerMask::ResetNames();
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));

    // Queries follow the mask, not the matrix.
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, 1u << 9));

    Physics::IgnoreLayerCollision(8, 9, false);
    Physics::IgnoreCollision(*ignored->GetNode()->GetComponent<engine::Collider>(), *floor, false);
    // Both have been falling since the start, so they need a new place and zero speed before they
    // can land.
    ghost->GetNode()->SetPosition({0, 1, 0});
    ghost->SetVelocity({0, 0, 0});
    ignored->GetNode()->SetPosition({5, 1, 0});
    ignored->SetVelocity({0, 0, 0});
    Step(60);
    EXPECT_NEAR(ghost->GetNode()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ignored->GetNode()->Position().y, 0.5f, 0.05f);
}

TEST_F(ContactTest, BouncinessCombinesByTheStrongerMode) {
    engine::BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    engine::PhysicMaterial bouncy;
    bouncy.bounciness = 1.0f;
    bouncy.bounceCombine = engine::PhysicMaterialCombine::Maximum;
    floor->SetMaterial(bouncy);
    RigidBody* ball = Ball("ball", {0, 3, 0});
    float highest = 0.0f;
    // The first second holds the drop and is left out of the measurement; otherwise the starting
    // height near 3 would count as the highest point.
    Step(60);
    for (int i = 0; i < 60; ++i) {
        Step();
        highest = std::max(highest, ball->GetNode()->Position().y);
    }
    EXPECT_GT(highest, 2.0f) << "the maximum of 0 and 1 bounces back";

    bouncy.bounceCombine = engine::PhysicMaterialCombine::Minimum;
    // The ball's own material is the same in both halves, so the floor's mode alone decides: the
    // minimum of 0 and 1 is 0, and the ball stays near its resting height of 0.5.
    floor->SetMaterial(bouncy);
    ball->GetNode()->SetPosition({0, 3, 0});
    ball->SetVelocity({0, 0, 0});
    Step(60);
    highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Step();
        highest = std::max(highest, ball->GetNode()->Position().y);
    }
    EXPECT_LT(highest, 0.7f);
}

namespace {

/// Destroys every body it is told of when the first one hits it, running the frame's destruction there
/// and then.
class Crusher : public engine::ComponentOf<Crusher> {
public:
    void OnCollisionEnter(const engine::Collision&) override {
        // The list is emptied before the destruction runs because its pointers are dead
        // afterwards. A later hit then finds nothing to destroy a second time.
        for (engine::Node* node : victims) engine::Object::Destroy(node);
        victims.clear();
        engine::FrameLoop::Current()->RunDestruction();
    }
    // Bare pointers, good only until the first hit.
    std::vector<engine::Node*> victims;
};

/// Asks for the frame's destruction when a contact ends.
class ExitDestroyer : public engine::ComponentOf<ExitDestroyer> {
public:
    // When the contact ends because its collider is being destroyed, this asks for a pass inside
    // the running one.
    void OnCollisionExit(const engine::Collision&) override {
        engine::FrameLoop::Current()->RunDestruction();
    }
};

}  // namespace

// The contacts still to be delivered held the destroyed colliders; the walk read them after they were
// freed. A destruction pass asked for while one runs is refused, and the running one finishes the work.
TEST_F(ContactTest, TheContactWalkSurvivesDestructionFromInsideACallback) {
    engine::BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    floor->GetNode()->AddComponent<ContactLog>(&log);
    auto* crusher = floor->GetNode()->AddComponent<Crusher>();
    // Handles turn false once their node is gone, which a bare pointer could not show.
    std::vector<engine::Handle<engine::Node>> balls;
    for (int i = 0; i < 4; ++i) {
        // At 0.49 with radius 0.5 each ball starts 0.01 inside the floor, so all four touch in the
        // same step and three contacts are still waiting when the first callback destroys the
        // balls.
        RigidBody* ball = Ball(Named("ball", i), {3.0f * i, 0.49f, 0});
        ball->GetNode()->AddComponent<ContactLog>(&log);
        crusher->victims.push_back(ball->GetNode());
        balls.emplace_back(ball->GetNode());
    }
    Step();
    int enters = 0, exits = 0;
    for (const std::string& entry : log) {
        // Matches only entries that begin with the floor's name and adds 1 for each, so what the
        // balls logged themselves is not counted.
        enters += entry.find("floor.CollisionEnter") == 0;
        exits += entry.find("floor.CollisionExit") == 0;
    }
    EXPECT_EQ(enters, 1) << "the rest were gone before their turn";
    // All four contacts existed in the world, so each ends with an exit, also the three whose
    // enter was never delivered.
    EXPECT_EQ(exits, 4);
    for (const auto& ball : balls) EXPECT_FALSE(ball);
    // Only the floor's collider is left.
    EXPECT_EQ(Physics::ColliderCount(), 1);

    // An exit callback of a collider being destroyed runs inside the destruction pass.
    RigidBody* last = Ball("last", {0, 0.49f, 0});
    last->GetNode()->AddComponent<ExitDestroyer>();
    Step();
    // Opened after the landing, so it records only what the destruction below logs.
    engine::LogCapture capture;
    engine::Object::Destroy(last->GetNode());
    Step();
    EXPECT_TRUE(capture.Contains("RunDestruction: already destroying", engine::LogLevel::Error));
    // The refused inner pass must not stop the outer one: the last ball's collider is gone as
    // well.
    EXPECT_EQ(Physics::ColliderCount(), 1);
}

}  // namespace
}  // namespace physicstest
