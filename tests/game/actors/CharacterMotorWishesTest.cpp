/*
 * Checks how a character motor takes, holds, caps, refuses and forgets the wishes its driver gives
 * it. Wishes are made through the Input and Set methods before a step, and the step acts on them;
 * crouch, aim, zoom and a plain move then lapse unless asked again. Two things outlast their
 * frame: a move with a minimum duration, and an enemy slow, which runs on game time. Suspending
 * the world keeps pending wishes waiting until it runs again. Since 60 frames make a second,
 * durations are checked by counting frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseGun.h"
#include "game/core/GameHelper.h"
#include "game/data/StaticDatas.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {
namespace {

using CharacterMotorWishesTest = MotorFixture;

// Unit length along +Z, so the magnitude passed beside it carries the strength of the move.
const glm::vec3 kAhead{0.0f, 0.0f, 1.0f};

TEST_F(CharacterMotorWishesTest, OneFrameWishesAreGoneAfterThatFramesLateUpdate) {
    // A gun in the right hand, taken at Init, so the aim wish shows in "IsUsingWeapon".
    RegisterMover("Test/Gunner", controller, [](engine::Node& root) {
        engine::Node* item = engine::Node::Create("Rifle", &root);
        item->AddComponent<BaseGun>();
        auto* motor = root.GetComponent<CharacterMotor>();
        // The gun is put in the template's hand, before a character is spawned from it, because
        // the motor picks its weapon up at Init.
        motor->Weapon.RightItem = item;
    });
    CharacterMotor* motor = Spawn(glm::vec3(0.0f), "Test/Gunner");
    engine::Animator* animator = motor->Animator();
    int zoomed = 0, unzoomed = 0;
    motor->Zoomed.Add([&] { ++zoomed; });
    motor->Unzoomed.Add([&] { ++unzoomed; });
    Step(2);

    // Wishes come before the step that uses them. The flags read after it show what that frame
    // did, although the wishes themselves are already cleared.
    motor->InputCrouch();
    motor->InputAim();
    motor->InputZoom();
    Step();
    EXPECT_TRUE(motor->IsCrouching());
    EXPECT_TRUE(animator->GetBool("IsUsingWeapon"));
    EXPECT_EQ(zoomed, 1);

    // One step without wishes has to drop all three, and the zoom's end has to be reported exactly
    // once.
    Step();  // not asked again
    EXPECT_FALSE(motor->IsCrouching());
    EXPECT_FALSE(animator->GetBool("IsUsingWeapon"));
    EXPECT_FALSE(motor->IsZooming());
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(unzoomed, 1);

    // Asked every frame, the wish holds; one zoom edge each way.
    Frames(10, [&] {
        motor->InputCrouch();
        motor->InputZoom();
    });
    EXPECT_TRUE(motor->IsCrouching());
    // Ten frames of zooming add a single start. The end count stays at 1 because the zoom is still
    // held when the loop finishes.
    EXPECT_EQ(zoomed, 2);
    EXPECT_EQ(unzoomed, 1);
}

TEST_F(CharacterMotorWishesTest, AMoveIsHeldForItsMinimumDurationAgainstStops) {
    CharacterMotor* motor = Spawn();
    Step();
    motor->InputMovement(CharacterMovement(kAhead, 1.0f, 0.5f));
    int movingFrames = 0;
    for (int i = 0; i < 60; ++i) {
        // The first frame runs on the move itself; from the second on there is an explicit stop,
        // which the minimum duration has to outlast.
        if (i > 0) motor->InputMovement(CharacterMovement());  // the driver now asks to stop
        Step();
        // Adds 1 for a moving frame and 0 otherwise. Sixty frames leave room to catch a hold that
        // lasts too long.
        movingFrames += motor->IsMoving();
    }
    // 0.5 s at 60 frames a second.
    EXPECT_EQ(movingFrames, 30);

    // Without a minimum duration a stop is taken at once, and a move not repeated lasts one frame.
    motor->InputMovement(CharacterMovement(kAhead, 1.0f));
    Step();
    EXPECT_TRUE(motor->IsMoving());
    Step();
    EXPECT_FALSE(motor->IsMoving());
}

TEST_F(CharacterMotorWishesTest, MagnitudeCaps) {
    struct Case {
        const char* what;
        bool heavy, canRun, canSprint;
        float asked, stored;
    };
    // The lowest cap that applies wins: a heavy weapon or a ban on running gives 0.5 even where
    // sprinting is allowed, and a ban on sprinting alone gives 1.0.
    const Case cases[] = {
        {"heavy weapon", true, true, true, 1.5f, 0.5f},
        {"no sprint", false, true, false, 1.5f, 1.0f},
        {"no run", false, false, true, 1.5f, 0.5f},
        {"free", false, true, true, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied into the template's builder by value, so the builder does not depend on the
        // loop's case.
        const bool heavy = c.heavy;
        // Each case needs a path of its own, since the weapon's weight is fixed in the template
        // and not on the spawned character.
        const std::string path = std::string("Test/") + c.what;
        RegisterMover(path, controller, [heavy](engine::Node& root) {
            auto* motor = root.GetComponent<CharacterMotor>();
            motor->Weapon.RightItem = engine::Node::Create("Item", &root);
            motor->Weapon.IsHeavy = heavy;
        });
        CharacterMotor* motor = Spawn(glm::vec3(0.0f), path);
        motor->CanRun = c.canRun;
        motor->CanSprint = c.canSprint;
        motor->InputMovement(CharacterMovement(kAhead, c.asked));
        Step();
        EXPECT_FLOAT_EQ(motor->CurrentMovement().Magnitude, c.stored);
    }
}

TEST_F(CharacterMotorWishesTest, WalkModeChangesAreReportedOncePerChange) {
    CharacterMotor* motor = Spawn();
    Step();
    // The values sit on both sides of the borders: 0.74 still walks, 0.75 and 1.49 run, 1.5
    // sprints. Running therefore starts at 0.75 and sprinting at 1.5, both included.
    for (float magnitude : {0.74f, 0.75f, 1.49f, 1.5f}) {
        Frames(5, [&] { motor->InputMovement(CharacterMovement(kAhead, magnitude)); });
    }
    Frames(5, [&] { motor->InputMovement(CharacterMovement()); });
    // Comparing the whole list checks order and count together: 25 frames of input make four
    // calls, and going from 0.75 to 1.49 makes none.
    EXPECT_EQ(Recorder(motor)->calls, (std::vector<std::string>{"walk", "run", "sprint", "stop"}));
    EXPECT_EQ(motor->CurrentWalkMode(), WalkMode::None);
}

TEST_F(CharacterMotorWishesTest, WhileTheWorldIsSuspendedNoTimerAdvancesAndNoWishIsCleared) {
    CharacterMotor* motor = Spawn();
    Step();
    motor->EnterEnemySpeedSlow(0.5f);
    motor->InputMovement(CharacterMovement(kAhead, 1.0f, 0.5f));
    Step(6);  // 0.1 s of the hold used

    world->IsSuspended = true;
    motor->InputCrouch();
    // Suspended for a second longer than the slow lasts, so its time is well past; it still has to
    // be in force because the motor is not running to end it.
    Step(static_cast<int>(60 * (StaticDatas::EnemySpeedSlowDuration + 1.0f)));
    EXPECT_TRUE(motor->isBuffEnemySpeedSlow);
    EXPECT_FLOAT_EQ(motor->buffEnemySpeedFactor, 0.5f);

    world->IsSuspended = false;
    Step();
    EXPECT_TRUE(motor->IsCrouching()) << "the crouch wished while suspended is taken now";
    // The rest of the hold (0.4 s) plays out after the pause.
    int movingFrames = 1;
    // The count starts at 1 for the resuming step above. No move is asked for any more, so what is
    // left of the hold alone keeps the character going.
    for (int i = 0; i < 60 && motor->IsMoving(); ++i) {
        Step();
        movingFrames += motor->IsMoving();
    }
    // The hold was 30 frames and 6 were used before the pause, which leaves 24; one frame either
    // way is allowed for rounding.
    EXPECT_NEAR(movingFrames, 24, 1);
    // The slow's duration counts game time, which ran on: it ends at the next running frame.
    EXPECT_FALSE(motor->isBuffEnemySpeedSlow);
}

TEST_F(CharacterMotorWishesTest, TwoEnemySlowsStackUntilTheDurationAfterTheSecond) {
    CharacterMotor* motor = Spawn();
    motor->EnterEnemySpeedSlow(0.5f);
    Step(30);
    motor->EnterEnemySpeedSlow(0.5f);
    // The factors multiply: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(motor->buffEnemySpeedFactor, 0.25f);
    // Five frames short of the second slow's end, and about 25 past the point where the first
    // would have ended by itself. A factor still at 0.25 shows that the second slow restarted the
    // time for both.
    Step(static_cast<int>(60 * StaticDatas::EnemySpeedSlowDuration) - 5);
    EXPECT_FLOAT_EQ(motor->buffEnemySpeedFactor, 0.25f);
    // Now about five frames past the end: both slows go together, straight to 1.0 and not by way
    // of 0.5.
    Step(10);
    EXPECT_FLOAT_EQ(motor->buffEnemySpeedFactor, 1.0f);
    EXPECT_FALSE(motor->isBuffEnemySpeedSlow);
}

TEST_F(CharacterMotorWishesTest, TheBodyTurnsTowardItsTargetAndATargetOnTheCharacterIsNoNaN) {
    CharacterMotor* motor = Spawn();
    Step();
    engine::Node* node = motor->GetNode();
    const glm::vec3 right = node->Position() + glm::vec3(5.0f, 0.0f, 0.0f);
    // The target is 1.5 above the ground, which also checks that the body stays level. Leaning
    // toward it would give an x of 5 / 5.22, about 0.96, and miss the 0.99 below.
    Frames(120, [&] { motor->SetBodyTarget(right + glm::vec3(0.0f, 1.5f, 0.0f), 20.0f); });
    EXPECT_GT(glm::dot(node->Forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.99f);

    // A target on the character itself has no direction: the forward stands in for it.
    motor->SetAimTarget(node->Position());
    motor->SetBodyTarget(node->Position());
    EXPECT_TRUE(engine::IsFinite(motor->AimForward()));
    EXPECT_TRUE(engine::IsFinite(motor->BodyForward()));
    EXPECT_NEAR(glm::length(motor->AimForward()), 1.0f, 1e-4f);
    Step(10);
    EXPECT_TRUE(engine::IsFinite(node->Position()));
    EXPECT_TRUE(engine::IsFinite(node->Rotation()));
}

TEST_F(CharacterMotorWishesTest, NonFiniteWishesNeverReachTheBody) {
    CharacterMotor* motor = Spawn();
    Step();
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Repeated for 30 frames, one bad value per call or more. NaN survives further arithmetic, so
    // a single one getting into position, rotation or velocity would still show at the end.
    Frames(30, [&] {
        motor->InputMovement(CharacterMovement(glm::vec3(nan, 0.0f, 1.0f), 1.0f));
        motor->InputMovement(CharacterMovement(kAhead, inf));
        motor->SetBodyTarget(glm::vec3(inf, 0.0f, 0.0f), nan);
        motor->SetAimTarget(glm::vec3(nan));
        motor->InputJump(nan);
        motor->InputRoll(inf);
        motor->SetIgnoreFallTimer(nan);
        motor->EnterEnemySpeedSlow(nan);
    });
    engine::Node* node = motor->GetNode();
    EXPECT_TRUE(engine::IsFinite(node->Position()));
    EXPECT_TRUE(engine::IsFinite(node->Rotation()));
    EXPECT_TRUE(engine::IsFinite(motor->Body()->Velocity()));
    // Bad wishes are dropped, not clamped to something usable: an infinite magnitude does not
    // become a sprint, nor an infinite angle a roll.
    EXPECT_FALSE(motor->IsMoving());
    EXPECT_FALSE(motor->IsRolling());
    EXPECT_FLOAT_EQ(motor->buffEnemySpeedFactor, 1.0f);
}

}  // namespace
}  // namespace game::test
