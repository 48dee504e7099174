/*
 * Tests a puppet of rigid bodies that is driven onto the pose of an animated skeleton, and a
 * balancer that lets it fall when it is pushed too hard. One fixture builds a small soldier in
 * code; its tests move the skeleton or push the puppet, step the frame loop and measure how far
 * the bodies are from their nodes. Control runs from the balancer to the ragdoll: a lost balance
 * disconnects the puppet, which stays down until a test connects it again. A second fixture serves
 * a soldier read from a JSON template and a balancer that has no ragdoll.
 */
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/ActiveRagdoll.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RagdollBalancer.h"
#include "engine/template/NodeReader.h"

namespace physicstest {
namespace {

using engine::ActiveRagdoll;
using engine::Node;
using engine::RagdollBalancer;
using engine::RigidBody;
using M = engine::ConfigurableJointMotion;

/// A three-body soldier standing on a floor: an animated skeleton (Armature: Hips, Chest, Head, nodes
/// only, moved by the tests as an animation would) and a puppet of the same shape (Puppet: boxes held by
/// configurable joints at the bones' pivots), with the ragdoll and the balancer on the soldier's root.
class ActiveRagdollTest : public PhysicsTest {
protected:
    ActiveRagdollTest() {
        // The floor's top is at y 0 (centre -0.5, half height 0.5). The lowest body, the hips box,
        // ends at 0.9, so only the ragdoll's drive holds the puppet up.
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        soldier = Node::Create("Soldier");
        Node* armature = Node::Create("Armature", soldier);
        hips = Bone("Hips", armature, {0, 1, 0});
        chest = Bone("Chest", hips, {0, 1.1f, 0});
        head = Bone("Head", chest, {0, 1.6f, 0});

        Node* puppet = Node::Create("Puppet", soldier);
        // The boxes leave small gaps, so neighbours do not touch in the rest pose: the hips end at
        // 1.1, the chest spans 1.125 to 1.575 (1.1 + 0.25, give or take 0.225) and the head 1.63
        // to 1.87.
        hipsBody = Body("Hips", puppet, {0, 1, 0}, {0.3f, 0.2f, 0.2f}, 0.0f);
        chestBody = Body("Chest", hipsBody->GetNode(), {0, 1.1f, 0}, {0.3f, 0.45f, 0.2f}, 0.25f);
        headBody = Body("Head", chestBody->GetNode(), {0, 1.6f, 0}, {0.24f, 0.24f, 0.24f}, 0.15f);
        Join(chestBody, hipsBody);
        Join(headBody, chestBody);

        ragdoll = soldier->AddComponent<ActiveRagdoll>();
        // The hips go first because the first bone's body is the root unless another is set, and
        // the tests push and measure that body.
        ragdoll->AddBone(hipsBody, hips);
        ragdoll->AddBone(chestBody, chest);
        ragdoll->AddBone(headBody, head);
        balancer = soldier->AddComponent<RagdollBalancer>();
    }

    // The position is in world space, also for a child: the chest at 1.1 is 0.1 above the hips at
    // 1.
    static Node* Bone(const char* name, Node* parent, glm::vec3 position) {
        Node* node = Node::Create(name, parent);
        node->SetPosition(position);
        return node;
    }
    /// A box body on a bone's pivot, reaching up from it by lift.
    static RigidBody* Body(const char* name, Node* parent, glm::vec3 position, glm::vec3 size, float lift) {
        Node* node = Node::Create(name, parent);
        node->SetPosition(position);
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetCenter({0, lift, 0});
        return node->AddComponent<RigidBody>();
    }
    /// A waist or neck at the body's pivot: the ends locked together, a little bend about every axis.
    static void Join(RigidBody* body, RigidBody* parent) {
        auto* joint = body->GetNode()->AddComponent<engine::ConfigurableJoint>();
        joint->SetConnectedBody(parent);
        joint->SetXMotion(M::Locked);
        joint->SetYMotion(M::Locked);
        joint->SetZMotion(M::Locked);
        joint->SetAngularXMotion(M::Limited);
        joint->SetAngularYMotion(M::Limited);
        joint->SetAngularZMotion(M::Limited);
        // The limits are in degrees and wider than the poses the tests animate, which bend the
        // waist or turn the neck by at most 30.
        joint->SetAngularXLimits(-40, 40);
        joint->SetAngularYZLimits(40, 40);
    }

    /// Largest distance between a puppet body and its animated node.
    float PoseError() const {
        // Compares the pivots, so the lift of the boxes does not count. It starts at 0, so a
        // ragdoll without bones would report a perfect pose.
        float error = 0.0f;
        for (const engine::RagdollBone& bone : ragdoll->Bones()) {
            error = std::max(error, glm::distance(bone.body->GetNode()->Position(), bone.target->Position()));
        }
        return error;
    }
    /// Largest angle, degrees, between a puppet body and its animated node.
    float TurnError() const {
        float error = 0.0f;
        for (const engine::RagdollBone& bone : ragdoll->Bones()) {
            float angle = engine::Quat::Angle(bone.body->GetNode()->Rotation(), bone.target->Rotation());
            error = std::max(error, angle);
        }
        return error;
    }
    /// Knocks the puppet's root sideways by a velocity change between two frames.
    void Push(float speed) { hipsBody->AddForce({speed, 0, 0}, engine::ForceMode::VelocityChange); }

    // Bare pointers to what the constructor made; the fixture itself frees none of them.
    Node* soldier = nullptr;
    Node* hips = nullptr;
    Node* chest = nullptr;
    Node* head = nullptr;
    RigidBody* hipsBody = nullptr;
    RigidBody* chestBody = nullptr;
    RigidBody* headBody = nullptr;
    ActiveRagdoll* ragdoll = nullptr;
    RagdollBalancer* balancer = nullptr;
};

TEST_F(ActiveRagdollTest, AConnectedPuppetTakesTheAnimatedPoseAgainstGravity) {
    // A second under gravity gives a weak drive time to show its sag.
    Step(60);
    EXPECT_LT(PoseError(), 0.01f) << "held up on the pose, not sagging";
    EXPECT_EQ(ragdoll->RootBody(), hipsBody) << "the first bone's body by default";
    EXPECT_EQ(ragdoll->GetAnimatedNode(chestBody->GetNode()), chest);
    EXPECT_EQ(ragdoll->GetAnimatedNode(hips), nullptr) << "a skeleton node is no puppet node";

    // The skeleton walks forward at 1.5 units per second while the waist bends forward and the head turns.
    for (int frame = 1; frame <= 60; ++frame) {
        // Each frame moves the hips by 0.025 (1.5 / 60), so the limit of 0.03 below allows little
        // more than one frame of lag. It is checked on every frame, since a lag in the middle
        // could be made up by the end.
        hips->SetPosition({0, 1, 1.5f * frame / 60.0f});
        chest->SetLocalRotation(engine::Quat::Euler(0.5f * frame, 0, 0));
        head->SetLocalRotation(engine::Quat::Euler(0, 0.5f * frame, 0));
        Step();
        ASSERT_LT(PoseError(), 0.03f) << "frame " << frame;
        ASSERT_LT(TurnError(), 2.0f) << "frame " << frame;
    }
    EXPECT_NEAR(hipsBody->GetNode()->Position().z, 1.5f, 0.03f);
    // The hips travel at 1.5 here, so a balancer that judged by plain speed would report about
    // that much instead of less than 0.2.
    EXPECT_LT(glm::length(balancer->BalanceVelocity()), 0.2f) << "following the pose is no push";
    EXPECT_TRUE(balancer->IsStanding());
}

TEST_F(ActiveRagdollTest, ADisconnectedPuppetFallsAndItsJointsHoldIt) {
    Step(10);
    ragdoll->SetConnected(false);
    Step(120);
    EXPECT_LT(hipsBody->GetNode()->Position().y, 0.4f) << "it lies on the floor";
    EXPECT_LT(headBody->GetNode()->Position().y, 1.0f);
    EXPECT_NEAR(hips->Position().y, 1.0f, 1e-5f) << "the skeleton stays as animated";
    EXPECT_NEAR(glm::distance(hipsBody->GetNode()->Position(), chestBody->GetNode()->Position()), 0.1f, 0.02f)
        << "the waist joint keeps the chest on the hips";
    // The hips alone give this: below 0.4 they are more than 0.6 from their node at 1.
    EXPECT_GT(PoseError(), 0.5f);
}

TEST_F(ActiveRagdollTest, ThePuppetOffIsKinematicOnThePose) {
    Step(5);
    // Switched off, the bodies follow the skeleton whether or not the ragdoll is connected, so the
    // moved and bent pose below must still be met within 0.001.
    ragdoll->SetRagdolled(false);
    for (const engine::RagdollBone& bone : ragdoll->Bones()) EXPECT_TRUE(bone.body->IsKinematic());
    ragdoll->SetConnected(false);  // nothing to let go: the animation alone places the bodies
    hips->SetPosition({2, 1, 0});
    chest->SetLocalRotation(engine::Quat::Euler(30, 0, 0));
    Step(2);
    EXPECT_LT(PoseError(), 1e-3f);
    // The jump of 2 units sideways must not count as a push, or moving a switched-off puppet would
    // cost it its balance.
    EXPECT_EQ(balancer->BalanceVelocity(), glm::vec3(0.0f));

    // The disconnection made while the puppet was off is kept and takes effect now: the bodies
    // turn dynamic with no drive to hold them.
    ragdoll->SetRagdolled(true);
    for (const engine::RagdollBone& bone : ragdoll->Bones()) EXPECT_FALSE(bone.body->IsKinematic());
    Step(60);
    EXPECT_LT(hipsBody->GetNode()->Position().y, 0.4f) << "physical again, and disconnected, it falls";
}

// One push against one threshold, and whether the puppet must fall. A push of 4 fells it at a
// threshold of 2 but not at 5, and a push of 1 does not fell it at 2.
struct PushCase {
    float threshold;
    float push;
    float frameSeconds;  // two physics steps in a frame of 1/30 s
    bool falls;
};

class BalancerPushTest : public ActiveRagdollTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(BalancerPushTest, APushAboveTheThresholdFellsThePuppetAfterTheFrameThatSawIt) {
    const PushCase& c = GetParam();
    balancer->SetBalanceVelocityThreshold(c.threshold);
    Step(30);
    Push(c.push);
    // Steps the loop directly because the frame length varies. At 1/30 s the push is followed by
    // two physics steps, and the balancer must still report it at its full size.
    loop.Step(c.frameSeconds);
    EXPECT_TRUE(balancer->IsStanding()) << "the frame of the push still stands";
    EXPECT_TRUE(ragdoll->IsConnected());
    // A fifth of the push is allowed either way, so 4 may read as 3.2 to 4.8, which is on the
    // right side of both thresholds, 2 and 5.
    EXPECT_NEAR(glm::length(balancer->BalanceVelocity()), c.push, 0.2f * c.push) << "what the push gave";
    // The balancer gives up standing and disconnects the ragdoll only in this second frame, so a
    // check after a single frame would see no fall.
    loop.Step(c.frameSeconds);
    EXPECT_EQ(balancer->IsStanding(), !c.falls);
    EXPECT_EQ(ragdoll->IsConnected(), !c.falls);
    Step(90);
    if (c.falls) {
        EXPECT_LT(hipsBody->GetNode()->Position().y, 0.5f);
        EXPECT_FALSE(balancer->IsStanding()) << "a puppet on the floor does not stand up by itself";
    } else {
        EXPECT_LT(PoseError(), 0.01f) << "the drive brought it back";
        EXPECT_TRUE(balancer->IsStanding());
    }
}

INSTANTIATE_TEST_SUITE_P(Pushes, BalancerPushTest,
                         ::testing::Values(PushCase{2, 1, 1 / 60.0f, false}, PushCase{2, 4, 1 / 60.0f, true},
                                           PushCase{2, 4, 1 / 30.0f, true},
                                           PushCase{5, 4, 1 / 60.0f, false}));

TEST_F(ActiveRagdollTest, AReconnectedPuppetRisesToThePoseAndStandsAgain) {
    Step(30);
    // A push of 6 is well over the default threshold of 2, so it is the balancer that disconnects
    // the ragdoll here, not the test.
    Push(6);
    Step(120);
    ASSERT_FALSE(ragdoll->IsConnected());
    ASSERT_LT(hipsBody->GetNode()->Position().y, 0.5f);

    ragdoll->SetConnected(true);
    Step();
    EXPECT_FALSE(balancer->IsStanding()) << "calm on the floor, but far from the pose";
    // Starts at 1 for the step above. The cap of 120 frames, two seconds, ends the loop if the
    // puppet never rises, and the check after it then fails.
    int frames = 1;
    while (!balancer->IsStanding() && frames < 120) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(balancer->IsStanding());
    // Standing comes back while the puppet is still closing in, so the error may be up to 0.1 here
    // but must be under 0.01 half a second later.
    EXPECT_LT(PoseError(), 0.1f);
    Step(30);
    EXPECT_LT(PoseError(), 0.01f);
    EXPECT_LT(TurnError(), 1.0f);
    // The rise itself moves the bodies; taken for a push, it would disconnect the puppet again.
    EXPECT_TRUE(ragdoll->IsConnected()) << "standing back up is no new fall";

    // Told it no longer stands (as game code may), a calm puppet on its pose stands again at once.
    balancer->SetStanding(false);
    Step();
    EXPECT_TRUE(balancer->IsStanding());
}

TEST_F(ActiveRagdollTest, NonFiniteValuesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A refused value leaves the old one in place, so the checks below expect the defaults 1, 10,
    // 720 and 2. A stored NaN would spread to every speed computed from it.
    ragdoll->SetPinWeight(nan);
    ragdoll->SetMaxPinSpeed(inf);
    ragdoll->SetMaxPinAngularSpeed(nan);
    balancer->SetBalanceVelocityThreshold(nan);
    balancer->SetStandDistance(-inf);  // negative is 0, and finite
    EXPECT_FLOAT_EQ(ragdoll->PinWeight(), 1.0f);
    EXPECT_FLOAT_EQ(ragdoll->MaxPinSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(ragdoll->MaxPinAngularSpeed(), 720.0f);
    EXPECT_FLOAT_EQ(balancer->BalanceVelocityThreshold(), 2.0f);
    EXPECT_FLOAT_EQ(balancer->StandDistance(), 0.0f);

    // A broken animated pose leaves the puppet where it was, unharmed.
    Step(10);
    // The head is a child of the chest, so its world position breaks too, while the pose of the
    // hips stays finite and still holds the puppet near y 1.
    chest->SetPosition({nan, 1.4f, 0});
    Step(10);
    for (const engine::RagdollBone& bone : ragdoll->Bones()) {
        EXPECT_TRUE(engine::IsFinite(bone.body->GetNode()->Position()));
        EXPECT_TRUE(engine::IsFinite(bone.body->Velocity()));
    }
    EXPECT_NEAR(hipsBody->GetNode()->Position().y, 1.0f, 0.02f);
    EXPECT_TRUE(engine::IsFinite(balancer->BalanceVelocity()));
}

// Registers the component types first, so that the reader can find the ones a template names by
// string.
class ActiveRagdollLoadTest : public PhysicsTest {
protected:
    ActiveRagdollLoadTest() { engine::Physics::RegisterComponents(); }
};

TEST_F(ActiveRagdollLoadTest, ATemplateRagdollMapsEachCopyOntoItsOwnSkeleton) {
    // Opened before the template is read, since the complaints about its bad entries are logged
    // during the read.
    engine::LogCapture capture;
    // The template mixes good and bad input. The chest is listed before the hips, so the hips can
    // become the root only through rootBody; the 7 is no bone and "fast" is no number. Positions
    // are relative to the parent here, so the chest at 0.1 stands at 1.1.
    auto description = nlohmann::json::parse(R"({
        "name": "Soldier",
        "components": [
            {"type": "ActiveRagdoll", "rootBody": "Soldier/Puppet/Hips", "pinWeight": 0.8, "maxPinSpeed": 12,
             "maxPinAngularSpeed": "fast",
             "bones": [{"body": "Soldier/Puppet/Hips/Chest", "target": "Soldier/Armature/Hips/Chest"},
                       7,
                       {"body": "Soldier/Puppet/Hips", "target": "Soldier/Armature/Hips"}]},
            {"type": "RagdollBalancer", "balanceVelocityThreshold": 3.5, "standDistance": 0.2}
        ],
        "children": [
            {"name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"name": "Armature", "children": [{"name": "Hips", "position": [0, 1, 0],
                "children": [{"name": "Chest", "position": [0, 0.1, 0]}]}]},
            {"name": "Puppet", "children": [{"name": "Hips", "position": [0, 1, 0], "components": [
                {"type": "BoxCollider", "size": [0.3, 0.2, 0.2]}, {"type": "RigidBody"}],
                "children": [{"name": "Chest", "position": [0, 0.1, 0], "components": [
                    {"type": "BoxCollider", "size": [0.3, 0.45, 0.2], "center": [0, 0.25, 0]}, {"type": "RigidBody"},
                    {"type": "ConfigurableJoint", "connectedBody": "Soldier/Puppet/Hips",
                     "xMotion": 0, "yMotion": 0, "zMotion": 0}]}]}]}
        ]
    })");
    std::unique_ptr<Node> prototype = engine::NodeReader::Read(description, "Soldier");
    ASSERT_TRUE(prototype);
    EXPECT_TRUE(capture.Contains("bones[1]")) << "a bone that is not an object is named and skipped";
    EXPECT_TRUE(capture.Contains("maxPinAngularSpeed"));
    auto* proto = prototype->GetComponent<ActiveRagdoll>();
    ASSERT_TRUE(proto);
    EXPECT_FLOAT_EQ(proto->PinWeight(), 0.8f);
    EXPECT_FLOAT_EQ(proto->MaxPinSpeed(), 12.0f);
    EXPECT_FLOAT_EQ(proto->MaxPinAngularSpeed(), 720.0f) << "a wrong type keeps the default";
    EXPECT_TRUE(proto->IsRagdolled());
    EXPECT_TRUE(proto->IsConnected());
    auto* protoBalancer = prototype->GetComponent<RagdollBalancer>();
    EXPECT_FLOAT_EQ(protoBalancer->BalanceVelocityThreshold(), 3.5f);
    EXPECT_FLOAT_EQ(protoBalancer->StandDistance(), 0.2f);

    Node* first = engine::Object::Instantiate(*prototype);
    Node* second = engine::Object::Instantiate(*prototype, {10, 0, 0}, engine::Quat::Identity());
    // The nodes are compared by address, so a copy whose references still led to the prototype or
    // to the other copy would fail here.
    for (Node* copy : {first, second}) {
        auto* ragdoll = copy->GetComponent<ActiveRagdoll>();
        Node* puppetHips = copy->Find("Puppet/Hips");
        ASSERT_EQ(ragdoll->RootBody(), puppetHips->GetComponent<RigidBody>()) << "the root set, not bone 0";
        EXPECT_EQ(ragdoll->GetAnimatedNode(puppetHips), copy->Find("Armature/Hips"));
        EXPECT_EQ(ragdoll->GetAnimatedNode(copy->Find("Puppet/Hips/Chest")),
                  copy->Find("Armature/Hips/Chest"));
        EXPECT_EQ(copy->GetComponent<RagdollBalancer>()->Ragdoll(), nullptr) << "found at the first step";
    }
    Step(30);
    for (Node* copy : {first, second}) {
        EXPECT_EQ(copy->GetComponent<RagdollBalancer>()->Ragdoll(), copy->GetComponent<ActiveRagdoll>());
        EXPECT_NEAR(
            glm::distance(copy->Find("Puppet/Hips")->Position(), copy->Find("Armature/Hips")->Position()),
            0.0f, 0.01f)
            << "each copy's puppet stands on its own skeleton";
    }
    second->GetComponent<ActiveRagdoll>()->SetConnected(false);
    Step(90);
    EXPECT_LT(second->Find("Puppet/Hips")->Position().y, 0.5f);
    EXPECT_NEAR(first->Find("Puppet/Hips")->Position().y, 1.0f, 0.01f) << "the other copy is untouched";
}

TEST_F(ActiveRagdollLoadTest, ABalancerWithoutARagdollSaysSoAndDoesNothing) {
    engine::LogCapture capture;
    Node* lonely = Node::Create("Lonely");
    auto* balancer = lonely->AddComponent<RagdollBalancer>();
    // The balancer looks for its ragdoll when it is stepped, not when it is added, so some frames
    // have to run before the log is read.
    Step(3);
    EXPECT_TRUE(capture.Contains("RagdollBalancer on 'Lonely': the node has no ActiveRagdoll"));
    EXPECT_TRUE(balancer->IsStanding());
}

}  // namespace
}  // namespace physicstest
