/*
 * Drives a character motor through simulated frames and checks the movement that comes out:
 * walking, slopes, falls and landings, rolls, footsteps, crouching and head aiming. A test spawns
 * a character through the fixture, gives it a wish or an awkward starting place, advances time,
 * then reads the motor, its body and its animator. Step lets frames pass with no new input, while
 * Frames repeats a wish for each frame, which a motion meant to last needs. The timings count 60
 * frames to the second. Events are checked through counting callbacks, and through the fixture's
 * recorder where calls by name matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {
namespace {

using CharacterMotorLocomotionTest = MotorFixture;

TEST_F(CharacterMotorLocomotionTest, WalkingMovesByRootMotionAndStandingStaysOnTheGround) {
    CharacterMotor* motor = Spawn();
    engine::Node* node = motor->GetNode();
    // Half a second without input first, so that a slow sink or sideways creep would add up enough
    // to show before the walk begins.
    Step(30);
    EXPECT_TRUE(motor->IsGrounded());
    EXPECT_NEAR(node->Position().y, 0.0f, 0.02f) << "standing still neither sinks nor floats";
    EXPECT_NEAR(node->Position().z, 0.0f, 0.02f);

    Frames(120, [&] { motor->InputMovement(CharacterMovement(glm::vec3(0, 0, 1), 1.0f)); });
    // Two seconds at 1.5 units/s would give 3 units; asking for half of that leaves room for the
    // walk to get going.
    EXPECT_GT(node->Position().z, 1.5f) << "two seconds of a 1.5 units/s walk";
    EXPECT_NEAR(node->Position().y, 0.0f, 0.05f);
    EXPECT_TRUE(motor->IsGrounded());
    EXPECT_FALSE(motor->IsFalling());
}

TEST_F(CharacterMotorLocomotionTest, UpASlopePastMaxSlopeStopsAndDownhillIsNotSlowed) {
    struct Case {
        float slope;
        float maxSlope;
        // Climbing speed fades linearly from full at 26 degrees to zero at MaxSlope. For 45
        // degrees with a limit of 60 that is 2 * (1 - 19/34), about 0.88.
        float uphill;  // speed going straight up the slope (speed 2 on the level)
    };
    const Case cases[] = {
        {70.0f, 60.0f, 0.0f}, {45.0f, 60.0f, 2.0f * (1.0f - (45.0f - 26.0f) / (60.0f - 26.0f))},
        {30.0f, 26.0f, 0.0f},  // MaxSlope at the climb cap: stops, never divides by zero
        {30.0f, 10.0f, 0.0f}, {15.0f, 60.0f, 2.0f},  // not a slope yet (20 degrees and less): level movement
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope);
        SCOPED_TRACE(c.maxSlope);
        // A ramp rising toward +Z, far from the others, the character on its face.
        const glm::vec3 at(50.0f * static_cast<float>(++index), 0.0f, 0.0f);
        // The pitch is negated because a positive one would lower the +Z end. Ramps are 4 wide and
        // 50 apart, so neighbouring cases cannot touch.
        Box("Ramp", at, glm::vec3(4.0f, 0.2f, 40.0f), engine::Quat::Euler(-c.slope, 0.0f, 0.0f));
        // Half the 0.2 thickness, measured straight up instead of along the tilted normal: at 45
        // degrees 0.1 becomes about 0.141. Without the division a steep case would start the
        // character inside the ramp.
        const float lift = 0.1f / std::cos(glm::radians(c.slope));  // the top face lies 0.1 above the centre
        for (float direction : {1.0f, -1.0f}) {
            CharacterMotor* motor = Spawn(at + glm::vec3(0.0f, lift, 0.0f));
            motor->useSphereDetectSlope = false;
            motor->MaxSlope = c.maxSlope;
            // Sets the level speed that the uphill column is worked out from, so the expected
            // figures do not depend on an animation's pace.
            motor->Actor()->CurrentSpeedWithoutAnim = 2.0f;
            const glm::vec3 start = motor->GetNode()->Position();
            motor->InputMovement(CharacterMovement(glm::vec3(0.0f, 0.0f, direction), 1.0f));
            Step();
            const glm::vec3 velocity = motor->Body()->Velocity();
            // Stops the test here if the fade divided by zero, as it could in the case of 30
            // degrees with a limit of 26, where the range from 26 to MaxSlope is empty.
            ASSERT_TRUE(engine::IsFinite(velocity));
            if (c.slope > 20.0f) {
                EXPECT_TRUE(motor->IsOnSlope());
                EXPECT_NEAR(motor->Slope(), c.slope, 0.5f);
            }
            if (direction > 0.0f) {
                // The full length is compared, not the horizontal part: on a slope the speed is
                // kept along the surface, so part of it goes into y.
                EXPECT_NEAR(glm::length(velocity), c.uphill, 0.02f) << "uphill";
                if (c.uphill > 0.0f && c.slope > 20.0f) {
                    EXPECT_GT(velocity.y, 0.0f);
                }
            } else {
                EXPECT_NEAR(glm::length(velocity), 2.0f, 0.02f) << "downhill keeps its speed";
                if (c.slope > 20.0f) {
                    EXPECT_LT(velocity.y, 0.0f);
                }
            }
            // Both directions start from the same point, so the uphill character has to go before
            // the downhill one is spawned there.
            GamePoolManager::Instance().Despawn(motor->GetNode());
            (void)start;
        }
    }
}

TEST_F(CharacterMotorLocomotionTest, ShortDropsRaiseNoLandingLongFallsOne) {
    struct Case {
        float height;
        int landings;
    };
    // The border between a silent drop and a reported landing lies somewhere between 0.6 and 1.5;
    // the cases keep clear of it on both sides.
    const Case cases[] = {{0.6f, 0}, {1.5f, 1}, {3.0f, 1}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CharacterMotor* motor = Spawn(glm::vec3(10.0f * static_cast<float>(++index), c.height, 0.0f));
        int landed = 0;
        motor->Landed.Add([&] { ++landed; });
        // Two seconds, long enough for the 3 unit drop to end and for a wrongly repeated landing
        // to be counted.
        Step(120);
        EXPECT_TRUE(motor->IsGrounded());
        EXPECT_NEAR(motor->GetNode()->Position().y, 0.0f, 0.05f);
        // A landing is told in two ways, to the recorder and through the Landed event. Both have
        // to agree, and the short drop has to be silent in both.
        EXPECT_EQ(Recorder(motor)->Count("land"), c.landings);
        EXPECT_EQ(landed, c.landings);
        EXPECT_FALSE(motor->IsFalling());
    }
}

TEST_F(CharacterMotorLocomotionTest, ALongFallStartsFallingAndTheIgnoreTimerHoldsItUp) {
    CharacterMotor* motor = Spawn(glm::vec3(0.0f, 6.0f, 0.0f));
    bool fell = false;
    // Leaves at the first falling frame, so the animator flag below is read while the character is
    // still in the air and not after it has landed.
    for (int i = 0; i < 60 && !fell; ++i) {
        Step();
        fell = motor->IsFalling();
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(motor->Animator()->GetBool("IsFalling"));

    // With the fall timer off the character counts as grounded in the air and does not fall.
    CharacterMotor* held = Spawn(glm::vec3(5.0f, 6.0f, 0.0f));
    // Five seconds far outlast the 30 frames stepped next, so the timer cannot run out during the
    // check.
    held->SetIgnoreFallTimer(5.0f);
    Step(30);
    EXPECT_TRUE(held->IsGrounded());
    EXPECT_FALSE(held->IsFalling());
}

TEST_F(CharacterMotorLocomotionTest, ARollWaitsUntilTheBodyFacesWithin60DegreesAndItsStateEndsIt) {
    CharacterMotor* motor = Spawn();
    Step(5);
    motor->InputRoll(90.0f);  // a quarter turn to the right
    Step();
    // The roll counts as begun from the wish on, although the animation has not started: the body
    // is still about 90 degrees off, more than the 60 allowed.
    EXPECT_TRUE(motor->IsRolling());
    EXPECT_FALSE(motor->Animator()->GetCurrentAnimatorStateInfo(0).IsName("Roll"));
    bool started = false;
    float yawAtStart = 0.0f;
    for (int i = 0; i < 120 && !started; ++i) {
        Step();
        // A transition counts as the start too, since the state's own name may show up only some
        // frames later, when the body has turned further. The yaw is taken in the same pass and so
        // belongs to the starting frame.
        started = motor->Animator()->GetCurrentAnimatorStateInfo(0).IsName("Roll") ||
                  motor->Animator()->IsInTransition(0);
        const glm::vec3 f = motor->GetNode()->Forward();
        yawAtStart = std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
    }
    ASSERT_TRUE(started);
    // DeltaAngle gives the shortest signed difference. A body that had turned to yaw 40 would be
    // 50 degrees off and pass; one at yaw 20 would be 70 off and fail.
    EXPECT_LT(std::abs(engine::Mathf::DeltaAngle(yawAtStart, 90.0f)), 60.0f);
    Step(60);  // the roll state (0.5 s) ends itself
    EXPECT_FALSE(motor->IsRolling());
    EXPECT_TRUE(motor->Animator()->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(CharacterMotorLocomotionTest, AFootComingDownIsAStep) {
    // This template has feet as direct children of the root, so on level ground at height 0 a
    // foot's local y is also its height above the ground.
    RegisterMover("Test/Walker", controller, [](engine::Node& root) {
        engine::Node::Create("LeftFoot", &root);
        engine::Node::Create("RightFoot", &root);
    });
    CharacterMotor* motor = Spawn(glm::vec3(0.0f), "Test/Walker");
    int stepped = 0;
    motor->Stepped.Add([&] { ++stepped; });
    engine::Node* foot = motor->GetNode()->Find("LeftFoot");
    Step(30);  // grounded for a while
    // One lift to 0.3 and one descent. The repeated 0.02 at the end shows that a foot resting on
    // the ground is not counted again, and the right foot, never moved, adds nothing.
    for (float height : {0.05f, 0.1f, 0.25f, 0.3f, 0.2f, 0.1f, 0.02f, 0.02f}) {
        foot->SetLocalPosition(glm::vec3(0.0f, height, 0.0f));
        Step();
    }
    EXPECT_EQ(stepped, 1);
    EXPECT_EQ(Recorder(motor)->Count("step"), 1);
}

TEST_F(CharacterMotorLocomotionTest, CrouchingLowersTheCapsuleAndTellsTheHeight) {
    CharacterMotor* motor = Spawn();
    std::vector<float> heights;
    motor->CurrentHeightChanged.Add([&](float h) { heights.push_back(h); });
    Frames(60, [&] { motor->InputCrouch(); });
    EXPECT_NEAR(motor->CurrentHeight(), motor->CrouchHeight, 1e-3f);
    // Lowering the centre by half the lost height keeps the capsule's bottom at 0. With a crouch
    // height of 1.2, for example, the centre is 1 - 0.8 / 2 = 0.6, half the height.
    EXPECT_NEAR(motor->Collider()->Center().y, 1.0f - (2.0f - motor->CrouchHeight) / 2.0f, 1e-3f);
    ASSERT_FALSE(heights.empty());
    EXPECT_FLOAT_EQ(heights.back(), motor->CrouchHeight);
    // No crouch is asked for in these frames, so the character stands up by itself.
    Step(60);
    EXPECT_NEAR(motor->CurrentHeight(), 2.0f, 1e-3f);
    EXPECT_NEAR(motor->Actor()->Height(), 2.0f, 0.05f);
}

TEST_F(CharacterMotorLocomotionTest, TheHeadLooksAtTheAimTargetOnlyWhereACameraSeesTheCharacter) {
    RegisterMover("Test/Headed", controller, [](engine::Node& root) {
        engine::Node* head = engine::Node::Create("Head", &root);
        head->SetLocalPosition(glm::vec3(0.0f, 1.7f, 0.0f));
        auto* renderer = root.AddComponent<engine::MeshRenderer>();
        // Visibility is judged by a renderer's bounds, so the bare template needs a box of about a
        // character's size.
        renderer->SetLocalBounds(
            engine::Bounds::FromMinMax(glm::vec3(-0.3f, 0.0f, -0.3f), glm::vec3(0.3f, 2.0f, 0.3f)));
    });
    engine::Node* eye = engine::Node::Create("Camera");
    eye->SetTag("MainCamera");
    eye->SetPosition(glm::vec3(0.0f, 1.5f, -6.0f));
    eye->AddComponent<engine::Camera>();
    CharacterMotor* seen = Spawn(glm::vec3(0.0f), "Test/Headed");
    CharacterMotor* unseen = Spawn(glm::vec3(0.0f, 0.0f, -20.0f), "Test/Headed");  // behind the camera
    // The targets lie at head height and straight to the right, so turning toward them is a pure
    // yaw.
    Frames(40, [&] {
        seen->SetAimTarget(seen->GetNode()->Position() + glm::vec3(5.0f, 1.7f, 0.0f));
        unseen->SetAimTarget(unseen->GetNode()->Position() + glm::vec3(5.0f, 1.7f, 0.0f));
    });
    // The head checks mean something only if the camera sees one character and not the other, so a
    // wrong setup ends the test here.
    ASSERT_TRUE(seen->Animator()->IsVisible());
    ASSERT_FALSE(unseen->Animator()->IsVisible());
    // For a level forward, x above 0.5 means a turn of more than 30 degrees to the right.
    EXPECT_GT(seen->GetNode()->Find("Head")->Forward().x, 0.5f)
        << "the head turned to the target on the right";
    EXPECT_NEAR(unseen->GetNode()->Find("Head")->Forward().x, 0.0f, 1e-4f) << "no IK for an unseen character";
}

}  // namespace
}  // namespace game::test
