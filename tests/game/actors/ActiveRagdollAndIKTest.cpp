/*
 * Runs the ragdoll and foot IK component frame by frame in a headless application and compares its
 * results with hand-computed geometry. RagdollFeetTest builds a bare skeleton with one puppet
 * body, so that foot weights, ground normals, root height and falling can be checked without an
 * actor. RagdollSoldierTest spawns a complete soldier from the pool and follows the chain from
 * push to faint, release, lying and getting up. In both, state changes only while frames are
 * stepped or a method is called, so the number of steps before a check matters.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/LayerMask.h"
#include "game/actors/ActorRagdollAndIK.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {
namespace {

using engine::AvatarIKGoal;
using engine::Node;
using engine::Quat;

// Every expected time and speed in this file is counted in frames of this length.
constexpr float kStep = 1.0f / 60.0f;

/// A legged skeleton with a one-body puppet, no actor (the faint rule stays out of it): the root at the
/// origin, hips at 1, feet at 0.2 (0.1 left and right of the middle), the puppet's hips pinned on the
/// skeleton's, the legs posed by the controller every frame so the foot IK starts afresh.
class RagdollFeetTest : public ::testing::Test {
protected:
    // The foot height follows from the chain of local offsets: 1 - 0.05 - 0.45 - 0.3 = 0.2. The
    // components are added in order of need: the bone is registered once its body exists, and the
    // balancer comes before ActorRagdollAndIK, which looks for one when it is enabled and logs an
    // error if there is none.
    RagdollFeetTest() {
        dummy = Node::Create("Dummy");
        Node* hips = Node::Create("Hips", Node::Create("Armature", dummy));
        hips->SetPosition({0, 1, 0});
        for (const char* side : {"Left", "Right"}) {
            const float x = side[0] == 'L' ? -0.1f : 0.1f;
            Node* upper = Node::Create(std::string(side) + "UpperLeg", hips);
            upper->SetLocalPosition({x, -0.05f, 0});
            Node* lower = Node::Create(std::string(side) + "LowerLeg", upper);
            lower->SetLocalPosition({0, -0.45f, 0});
            Node::Create(std::string(side) + "Foot", lower)->SetLocalPosition({0, -0.3f, 0});
        }
        Node* puppetHips = Node::Create("Hips", Node::Create("Puppet", dummy));
        // The same place as the skeleton's hips, so the pinned body starts with no offset to pull
        // out.
        puppetHips->SetPosition({0, 1, 0});
        puppetHips->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.2f, 0.2f});
        body = puppetHips->AddComponent<engine::RigidBody>();

        animator = dummy->AddComponent<engine::Animator>();
        animator->SetController(Controller());
        ragdoll = dummy->AddComponent<engine::ActiveRagdoll>();
        ragdoll->AddBone(body, hips);
        dummy->AddComponent<engine::RagdollBalancer>();
        feet = dummy->AddComponent<ActorRagdollAndIK>();
    }

    // The layer asks for an IK pass, without which no foot goals would be worked out. The pose
    // names only the four upper and lower leg bones and gives them zero rotation, which keeps the
    // legs straight down and the animated feet at 0.2.
    static std::shared_ptr<const engine::AnimatorController> Controller() {
        nlohmann::json pose;
        for (const char* bone : {"LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"})
            pose[bone] = {{"rotation", {0, 0, 0}}};
        const nlohmann::json json = {
            {"parameters", nlohmann::json::array()},
            {"layers",
             {{{"name", "Base"},
               {"ikPass", true},
               {"defaultState", "Idle"},
               {"states", {{{"name", "Idle"}, {"length", 1}, {"loop", true}, {"pose", pose}}}}}}}};
        std::string error;
        auto controller = engine::AnimatorController::Parse(json, "Test/Legs", error);
        EXPECT_TRUE(controller) << error;
        return controller;
    }

    /// A static box on the "Ground" layer whose top is at `top`, centred at (x, z).
    static Node* Ground(float x, float z, float top, glm::vec3 size,
                        glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        Node* node = Node::Create("Ground");
        node->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        // The box turns about its centre, so `top` is exact only without a rotation. Tilted by 20
        // degrees with a height of 1, the face over the centre lies 0.5 / cos 20 = 0.532 above it,
        // 0.032 higher than `top`.
        node->SetPositionAndRotation({x, top - size.y / 2, z}, rotation);
        node->AddComponent<engine::BoxCollider>()->SetSize(size);
        return node;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }

    // Constructed before the constructor's body runs, so the application exists when the first
    // node is created. The pointers below do not own what they point to.
    ScratchApp scratch;
    Node* dummy = nullptr;
    engine::RigidBody* body = nullptr;
    engine::Animator* animator = nullptr;
    engine::ActiveRagdoll* ragdoll = nullptr;
    ActorRagdollAndIK* feet = nullptr;
};

struct FootCase {
    const char* name;
    float belowSole;  // how far the ground lies below the animated sole (0.2 - 0.11)
    // One minus the depth over a fading distance of 0.05, kept between 0 and 1: 0.03 below gives 1
    // - 0.6 = 0.4.
    float weight;
};

class FootWeightTest : public RagdollFeetTest, public ::testing::WithParamInterface<FootCase> {};

TEST_P(FootWeightTest, TheFootWeightFadesOverTheWeightDistance) {
    const FootCase& c = GetParam();
    // The expected ankle positions take the root to stay at the origin, even where the ground lies
    // far below it.
    feet->IsCheckGround = false;
    // The sole is 0.11 under the ankle at 0.2, so at 0.09. Ground 0.03 below that has its top at
    // 0.06.
    const float top = 0.2f - 0.11f - c.belowSole;
    Ground(0, 0, top, {4, 1, 4});
    Step(3);
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
        EXPECT_NEAR(animator->GetIKPositionWeight(goal), c.weight, 1e-4f);
        const float x = goal == AvatarIKGoal::LeftFoot ? -0.1f : 0.1f;
        // The goal is placed on the ground even where the weight is 0: the weight alone decides
        // how much of it is applied.
        EXPECT_LT(glm::distance(animator->GetIKPosition(goal), glm::vec3(x, top + 0.11f, 0)), 0.01f)
            << "the ankle 0.11 above the ground point";
    }
    EXPECT_TRUE(feet->_leftFootHit.Success);
    EXPECT_NEAR(feet->_leftFootHit.Position.y, top, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, FootWeightTest,
                         ::testing::Values(FootCase{"Above", -0.02f, 1.0f}, FootCase{"Level", 0.0f, 1.0f},
                                           FootCase{"ABitBelow", 0.03f, 0.4f},
                                           FootCase{"AtTheEdge", 0.05f, 0.0f},
                                           FootCase{"FarBelow", 0.2f, 0.0f}),
                         [](const ::testing::TestParamInfo<FootCase>& info) {
                             // The name becomes part of the test's name, where only letters,
                             // digits and underscores may stand; hence case names without spaces.
                             return std::string(info.param.name);
                         });

TEST_F(RagdollFeetTest, OnASlopeTheFootTakesTheGroundsNormalWhicheverWayTheCharacterFaces) {
    feet->IsCheckGround = false;
    // The slope rises along x, and the turn by 90 degrees makes the character face along it rather
    // than across. A foot rotation worked out in the character's own axes instead of the world's
    // would fail here.
    dummy->SetRotation(Quat::Euler(0, 90, 0));
    const glm::quat tilt = Quat::AngleAxis(20, {0, 0, 1});
    Ground(0, 0, 0.05f, {4, 1, 4}, tilt);
    Step(3);
    const glm::vec3 normal = tilt * glm::vec3(0, 1, 0);
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
        const glm::quat rotation = animator->GetIKRotation(goal);
        // Rounding can put the dot product of two unit vectors just above 1, where acos gives NaN;
        // the minimum keeps it in range.
        EXPECT_LT(glm::degrees(std::acos(std::min(1.0f, glm::dot(Quat::Up(rotation), normal)))), 0.5f);
        EXPECT_LT(std::abs(glm::dot(Quat::Forward(rotation), normal)), 1e-3f)
            << "the foot lies along the slope";
    }
}

struct GroundCase {
    const char* name;
    float leftTop;  // ground under each foot (0: the floor)
    float rightTop;
    // The higher of the lowest contact and the highest contact less 0.4. A step at 0.6 gives 0.2;
    // one at 0.3 would give -0.1, so the floor's 0 holds; with both feet at 0.5 the floor under
    // the body still counts as the lowest, which gives 0.1.
    float target;  // where the root settles
};

class RootHeightTest : public RagdollFeetTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(RootHeightTest, TheRootFollowsTheContactsThroughTheUpperLimitAtItsSpeed) {
    const GroundCase& c = GetParam();
    Ground(0, 0, 0, {4, 1, 4});
    // The boxes reach from 0.05 to 0.55 on either side. They cover the foot at 0.1 but leave a gap
    // in the middle, so the root's own ray still meets the floor.
    if (c.leftTop > 0) Ground(-0.3f, 0, c.leftTop, {0.5f, 1.0f, 0.5f});
    if (c.rightTop > 0) Ground(0.3f, 0, c.rightTop, {0.5f, 1.0f, 0.5f});
    Step();  // the first IK pass finds the feet's ground
    float height = dummy->Position().y;
    // The root has not moved yet: the contacts found in this frame are used from the next one on.
    ASSERT_FLOAT_EQ(height, 0.0f);
    // Ray hits on a box come within a few millimetres of its face.
    constexpr float kRayTolerance = 0.01f;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        const float now = dummy->Position().y;
        // A full frame's rise is 4 / 60 = 0.067. Towards 0.2 two full rises lead to 0.133, and the
        // third frame must arrive and stay; towards 0.1 the second frame already arrives.
        // Overshooting fails the second branch.
        if (height + 4.0f * kStep < c.target - kRayTolerance) {
            ASSERT_NEAR(now - height, 4.0f * kStep, 1e-5f) << "rising at full speed, frame " << frame;
        } else {
            ASSERT_NEAR(now, c.target, kRayTolerance) << "frame " << frame;
        }
        height = now;
    }
    EXPECT_EQ(feet->_groundTime, 0.0f) << "connected";
}

// The root's own ray finds the floor at 0 under the body; each foot finds its own ground. The root stands
// at most 0.4 below the highest contact, and never below the lowest.
INSTANTIATE_TEST_SUITE_P(
    Contacts, RootHeightTest,
    ::testing::Values(GroundCase{"Floor", 0, 0, 0}, GroundCase{"RightStep", 0, 0.6f, 0.2f},
                      GroundCase{"LowStep", 0, 0.3f, 0}, GroundCase{"BothUp", 0.5f, 0.5f, 0.1f}),
    [](const ::testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.name); });

TEST_F(RagdollFeetTest, WithNoGroundTheRootFallsUnderGravityAndCountsNoGroundTime) {
    // Lets the puppet go by hand: the ragdoll is disconnected and the balancer no longer stands,
    // with no push needed.
    feet->ToPuppet();
    EXPECT_FALSE(ragdoll->IsConnected());
    EXPECT_FALSE(dummy->GetComponent<engine::RagdollBalancer>()->IsStanding());
    float y = 0.0f;
    float v = 0.0f;
    for (int frame = 1; frame <= 120; ++frame) {
        Step();
        // The velocity is updated before the position, in the same order as the root's own fall;
        // the other order would drift by one frame's speed. The tolerance grows with the frames
        // because rounding adds up.
        v += engine::Physics::Gravity().y * kStep;
        y += v * kStep;
        ASSERT_NEAR(dummy->Position().y, y, 1e-3f * frame) << "frame " << frame;
        ASSERT_EQ(feet->_groundTime, 0.0f);
    }
    // 120 frames are two seconds of gravity.
    EXPECT_NEAR(feet->_velocity.y, -9.81f * 2.0f, 1e-3f);
    EXPECT_FALSE(feet->HitGround(dummy->Position() + glm::vec3(0, 0.5f, 0), {0, -10, 0}));
}

TEST_F(RagdollFeetTest, TheGroundRayPassesOverTheCharacterAndTakesTheNearestHit) {
    // The ray starts at 1.5 and meets the puppet's box at 1.1 first, then the step at 0.3, then
    // the floor at 0.
    Ground(0, 0, 0, {4, 1, 4});
    Ground(0, 0, 0.3f, {0.4f, 0.2f, 0.4f});
    // From above the puppet's hips, straight down through them.
    ASSERT_TRUE(feet->HitGround({0, 1.5f, 0}, {0, -2, 0}));
    EXPECT_NEAR(feet->hitResult.point.y, 0.3f, 1e-4f)
        << "the puppet is skipped, the step is nearer than the floor";
    // A length of 1 ends at 0.5, above the step, although it has passed through the puppet. A
    // direction of zero length hits nothing.
    EXPECT_FALSE(feet->HitGround({0, 1.5f, 0}, {0, -1, 0})) << "the ray is as long as its direction";
    EXPECT_FALSE(feet->HitGround({0, 1.5f, 0}, {0, 0, 0}));
}

TEST_F(RagdollFeetTest, WithoutABalancerEnablingSaysSoAndNothingRuns) {
    // Set up before the components are added, since the error is logged while the last one is
    // being added.
    engine::LogCapture capture;
    Node* lone = Node::Create("Lone");
    lone->AddComponent<engine::Animator>();
    lone->AddComponent<engine::ActiveRagdoll>();
    auto* component = lone->AddComponent<ActorRagdollAndIK>();
    EXPECT_TRUE(capture.Contains("No balancer defined on the actor", engine::LogLevel::Error));
    Step(3);
    EXPECT_EQ(lone->Position(), glm::vec3(0.0f)) << "no ground following without a balancer";
    EXPECT_FALSE(component->_leftFootHit.Success);
}

// --- the shipped test soldier, an actor with a motor -----------------------------------------------------

class RagdollSoldierTest : public MotorFixture {
protected:
    void SetUp() override {
        // The component types are registered before the base set-up and before a soldier is
        // spawned from its template.
        GameplayComponentTypes::Register();
        MotorFixture::SetUp();
    }

    // A failed ASSERT leaves only this function, not the test that called it. The group is set
    // before Init, and the component pointers are read after it.
    void SpawnSoldier(glm::vec3 position) {
        Node* node = GamePoolManager::Instance().Spawn("Avatars/Tests/ActiveRagdollSoldier", position,
                                                       glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        ASSERT_NE(node, nullptr);
        actor = node->GetComponent<Actor>();
        actor->GroupId = 2;
        actor->Init(PlainRecord());
        ragdoll = node->GetComponent<engine::ActiveRagdoll>();
        balancer = node->GetComponent<engine::RagdollBalancer>();
        feet = node->GetComponent<ActorRagdollAndIK>();
        ASSERT_NE(feet, nullptr);
        hips = ragdoll->RootBody();
        ASSERT_NE(hips, nullptr);
    }

    /// Steps until the condition holds (at most `frames`); returns the frames stepped.
    int StepUntil(const std::function<bool()>& condition, int frames) {
        int stepped = 0;
        // The condition is tested before each step, so one that already holds returns 0. A return
        // of `frames` can also mean that it never held, which callers check afterwards.
        while (!condition() && stepped < frames) {
            Step();
            ++stepped;
        }
        return stepped;
    }

    Actor* actor = nullptr;
    engine::ActiveRagdoll* ragdoll = nullptr;
    engine::RagdollBalancer* balancer = nullptr;
    ActorRagdollAndIK* feet = nullptr;
    engine::RigidBody* hips = nullptr;
};

TEST_F(RagdollSoldierTest, APushFaintsTheSoldierWhoGetsUpAfterLyingFourSecondsAndStandsAgain) {
    engine::LogCapture capture;
    SpawnSoldier(glm::vec3(0.0f));
    // One second to settle before the standing pose is measured.
    Step(60);
    ASSERT_TRUE(balancer->IsStanding());
    ASSERT_TRUE(ragdoll->IsConnected());
    EXPECT_LT(
        glm::distance(hips->GetNode()->Position(), ragdoll->GetAnimatedNode(hips->GetNode())->Position()),
        0.02f)
        << "the puppet stands on the skeleton, the motor's capsule around it";
    EXPECT_FALSE(actor->IsFaint);

    // VelocityChange ignores the mass: the hips gain 6 units a second sideways at once.
    hips->AddForce({6, 0, 0}, engine::ForceMode::VelocityChange);
    Step();
    EXPECT_TRUE(actor->IsFaint) << "the frame that saw the push";
    // Faint and release are checked one frame apart: the first frame marks the actor, and by the
    // end of the second the puppet is no longer connected.
    Step();
    EXPECT_FALSE(ragdoll->IsConnected()) << "the balancer let go";
    const int lying = StepUntil([&] { return actor->IsGetUp; }, 600);
    // Four seconds are 240 frames, with three frames of slack for those stepped before counting
    // began. If the soldier never got up, the count would stop at 600, ten seconds, and fail here.
    EXPECT_NEAR(lying * kStep, 4.0f, 3 * kStep);
    EXPECT_TRUE(ragdoll->IsConnected());
    EXPECT_TRUE(actor->IsFaint) << "still faint while getting up";

    // If getting up took longer than these five seconds, IsGetUp would still be set and the check
    // below would fail.
    StepUntil([&] { return !actor->IsGetUp; }, 300);
    EXPECT_TRUE(balancer->IsStanding());
    EXPECT_FALSE(actor->IsFaint);
    EXPECT_FALSE(actor->IsGetUp);
    Step(30);
    EXPECT_FALSE(actor->IsFaint) << "standing up is no new faint";
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0);
}

TEST_F(RagdollSoldierTest, ADeadSoldiersPuppetIsLetGo) {
    SpawnSoldier(glm::vec3(0.0f));
    Step(10);
    actor->Motor()->ForceDead();
    Step();
    EXPECT_FALSE(ragdoll->IsConnected());
    Step(120);
    EXPECT_FALSE(actor->IsGetUp) << "a dead soldier does not get up";
    EXPECT_FALSE(ragdoll->IsConnected());
}

TEST_F(RagdollSoldierTest, AFaintSoldierWhosePuppetStaysConnectedDoesNotGetUp) {
    SpawnSoldier(glm::vec3(0.0f));
    Step(10);
    actor->ToFaint();
    // Five seconds, longer than the four a released body lies before it gets up, so the wait alone
    // is not what is missing.
    Step(300);
    EXPECT_TRUE(ragdoll->IsConnected());
    EXPECT_TRUE(actor->IsFaint);
    EXPECT_FALSE(actor->IsGetUp) << "getting up starts from a body that was let go";
}

TEST_F(RagdollSoldierTest, ASoldierWithNoGroundUnderItNeverGetsUp) {
    SpawnSoldier({500.0f, 0.0f, 0.0f});  // past the fixture's ground
    actor->ToFaint();
    feet->ToPuppet();
    // Six seconds. The time on the ground must stay at 0 in every frame, since it is what would
    // bring the soldier to its feet.
    for (int frame = 0; frame < 360; ++frame) {
        Step();
        ASSERT_EQ(feet->_groundTime, 0.0f);
    }
    EXPECT_FALSE(actor->IsGetUp);
    EXPECT_FALSE(ragdoll->IsConnected());
    // Six seconds of gravity give about -58.9, so -50 is passed only if the fall was never
    // interrupted.
    EXPECT_LT(feet->_velocity.y, -50.0f) << "still falling faster";
}

}  // namespace
}  // namespace game::test
