// Facing and aiming in cover: the angle the body takes, the side it stands on, the corners, the cover
// offsets stepped out at an open corner, and aiming over low cover.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/core/GameHelper.h"
#include "tests/game/actors/MotorCoverFixture.h"

namespace game::test {
namespace {

using engine::Mathf;

class MotorCoverAimTest : public MotorCoverFixture {
protected:
    float Yaw(const CharacterMotor* motor) const {
        const glm::vec3 f = motor->GetNode()->Forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }

    /// Aims at the point `distance` ahead along the yaw, at head height.
    static void AimAt(CharacterMotor* motor, float yaw, float distance = 10.0f) {
        const float r = yaw * Mathf::Deg2Rad;
        const glm::vec3 target = motor->GetNode()->Position() +
                                 glm::vec3(std::sin(r), 0.0f, std::cos(r)) * distance +
                                 glm::vec3(0.0f, 1.5f, 0.0f);
        motor->SetBodyTarget(target);
        motor->SetAimTarget(target);
        motor->InputAim();
    }

    /// Aims past the tall cover's left corner until the side offset is in use.
    bool StepOutLeft(CharacterMotor* motor) {
        for (int i = 0; i < 90 && motor->SideOffsetState() != CoverOffsetState::Using; ++i) {
            AimAt(motor, -25.0f);
            Step();
        }
        return motor->SideOffsetState() == CoverOffsetState::Using;
    }
};

TEST_F(MotorCoverAimTest, NotAimingTheBodyFacesAlongLowCoverAndTurnsItsBackToTallCover) {
    struct Case {
        const char* name;
        bool tall;
        float yaw;  // wanted body yaw, the cover turned by 40 degrees and the character standing right
    };
    const Case cases[] = {{"low cover", false, 40.0f + 90.0f}, {"tall cover", true, 40.0f + 180.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover* cover =
            c.tall ? TallCover("Tall", glm::vec3(0.0f), 40.0f) : LowCover("Low", glm::vec3(0.0f), 40.0f);
        Step();
        CharacterMotor* motor = SpawnInCover(Behind(cover), "Test/CoverMover", 40.0f);
        ASSERT_EQ(motor->Cover(), cover);
        ASSERT_EQ(motor->CoverDirection(), 1);
        Step(180);
        EXPECT_NEAR(Mathf::DeltaAngle(Yaw(motor), c.yaw), 0.0f, 3.0f);
        EXPECT_EQ(motor->Cover(), cover);
        GamePoolManager::Instance().Despawn(motor->GetNode());
        engine::Object::Destroy(cover->GetNode());
        Step();
    }
}

TEST_F(MotorCoverAimTest, AtACornerTheSideIsTheCornersAwayFromThemItFollowsTheAim) {
    struct Case {
        const char* name;
        float along;   // from the middle of the rear line
        float aimYaw;  // relative to the cover's forward
        int direction;
    };
    const Case cases[] = {
        {"at the left corner aiming right", -1.6f, 60.0f, -1},
        {"at the left corner aiming left", -1.6f, -60.0f, -1},
        {"at the right corner aiming left", 1.6f, -60.0f, 1},
        {"in the middle aiming right", 0.0f, 60.0f, 1},
        {"in the middle aiming left", 0.0f, -60.0f, -1},
        {"in the middle aiming a little left", 0.0f, -10.0f, 1},  // low cover turns left past 20 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover* cover = LowCover("Low", glm::vec3(0.0f));
        Step();
        CharacterMotor* motor = SpawnInCover(Behind(cover, c.along), "Test/CoverGunner");
        ASSERT_EQ(motor->Cover(), cover);
        Step(30);
        // Facing the other way first, so the aim has something to change.
        const int start = -c.direction;
        Frames(5, [&] {
            if (start < 0)
                motor->InputStandLeft();
            else
                motor->InputStandRight();
        });
        ASSERT_EQ(motor->CoverDirection(), start);
        Frames(5, [&] { AimAt(motor, c.aimYaw); });
        if (c.along == 0.0f && c.aimYaw == -10.0f) {
            EXPECT_EQ(motor->CoverDirection(), start) << "a small turn to the left keeps the side";
        } else {
            EXPECT_EQ(motor->CoverDirection(), c.direction);
        }
        GamePoolManager::Instance().Despawn(motor->GetNode());
        engine::Object::Destroy(cover->GetNode());
        Step();
    }
}

TEST_F(MotorCoverAimTest, NearALeftCornerIsWithinTheTriggerDistanceAndHalfTheBodyRadius) {
    // CornerAimTriggerDistance 0.6 and radius 0.4: near within 0.8 of the corner point.
    RegisterMover("Test/Wide", coverController, [](engine::Node& root) {
        auto* capsule = root.GetComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.4f);
    });
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    for (float distance : {0.78f, 0.82f}) {
        SCOPED_TRACE(distance);
        // The stand line is 0.4 behind the rear line: along it, distance d from the left end.
        const float along = std::sqrt(distance * distance - 0.4f * 0.4f);
        CharacterMotor* motor =
            SpawnInCover(Behind(cover, -2.0f + along) + glm::vec3(0.0f, 0.0f, -0.1f), "Test/Wide");
        ASSERT_EQ(motor->Cover(), cover);
        Step(30);
        EXPECT_NEAR(glm::distance(motor->GetNode()->Position(), cover->LeftCorner(0.0f)), distance, 0.01f);
        EXPECT_EQ(motor->IsNearLeftCorner(), distance <= 0.8f);
        EXPECT_FALSE(motor->IsNearRightCorner());
        GamePoolManager::Instance().Despawn(motor->GetNode());
        Step();
    }
}

TEST_F(MotorCoverAimTest, AimingAtATallCoversOpenCornerStepsOutAndStoppingStepsBack) {
    Cover* cover = TallCover("Tall", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover, -1.7f), "Test/CoverGunner");
    ASSERT_EQ(motor->Cover(), cover);
    ASSERT_TRUE(motor->IsByAnOpenLeftCorner());

    // The step out: "CornerAim" with direction +1 starts the move, the offset enters and ends in use.
    AimAt(motor, -25.0f);
    Step();
    EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::Entering);
    EXPECT_TRUE(motor->IsMovingToCoverOffset());
    EXPECT_EQ(motor->Animator()->GetInteger("CoverOffsetDirection"), 1);
    ASSERT_TRUE(StepOutLeft(motor));
    EXPECT_TRUE(motor->IsInCoverOffset());
    EXPECT_EQ(motor->CoverAim().Step, AimStep::Aiming) << "a used offset in tall cover aims at once";
    // Placed beside the corner: the closest cover position moved left by 1 + half the radius + 0.1.
    const glm::vec3 closest = cover->ClosestPointTo(motor->GetNode()->Position(), 0.0f, 0.3f);
    EXPECT_NEAR(glm::distance(motor->GetNode()->Position(), closest + cover->Left() * 1.25f), 0.0f, 0.02f);
    EXPECT_LT(motor->GetNode()->Position().x, -2.0f) << "past the corner, free to aim";
    Frames(20, [&] { AimAt(motor, -25.0f); });
    EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::Using) << "held while aiming";
    EXPECT_EQ(motor->Cover(), cover);

    // Stopping the aim steps back once the cover aim has ended; once back, for a quarter of a second it
    // still counts as moving to an offset.
    for (int i = 0; i < 10 && motor->SideOffsetState() == CoverOffsetState::Using; ++i) Step();
    EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::Exiting);
    EXPECT_EQ(motor->Animator()->GetInteger("CoverOffsetDirection"), -1);
    int frames = 0;
    while (motor->SideOffsetState() != CoverOffsetState::None && frames++ < 60) Step();
    ASSERT_EQ(motor->SideOffsetState(), CoverOffsetState::None);
    const float back = GameHelper::GameTime();
    EXPECT_TRUE(motor->IsMovingToCoverOffset());
    while (GameHelper::GameTime() - back < 0.2f) Step();
    EXPECT_TRUE(motor->IsMovingToCoverOffset()) << "0.2 s after";
    while (GameHelper::GameTime() - back < 0.27f) Step();
    EXPECT_FALSE(motor->IsMovingToCoverOffset()) << "0.27 s after";
    EXPECT_NEAR(motor->GetNode()->Position().x, -2.0f, 0.02f) << "back behind the cover's end";
    Step(240);
    EXPECT_EQ(motor->Cover(), cover) << "and it holds the cover there";
}

TEST_F(MotorCoverAimTest, NoOffsetAtAClosedCornerOrInLowCover) {
    struct Case {
        const char* name;
        bool tall;
        bool openLeft;
    };
    for (const Case& c : {Case{"closed corner", true, false}, Case{"low cover", false, true}}) {
        SCOPED_TRACE(c.name);
        Cover* cover = c.tall ? TallCover("Tall", glm::vec3(0.0f), 0.0f, c.openLeft)
                              : LowCover("Low", glm::vec3(0.0f), 0.0f, c.openLeft);
        Step();
        CharacterMotor* motor = SpawnInCover(Behind(cover, -1.7f), "Test/CoverGunner");
        ASSERT_EQ(motor->Cover(), cover);
        EXPECT_FALSE(StepOutLeft(motor));
        EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::None);
        GamePoolManager::Instance().Despawn(motor->GetNode());
        engine::Object::Destroy(cover->GetNode());
        Step();
    }
}

TEST_F(MotorCoverAimTest, ClearingTheOffsetsLogsTheSideStateAndZeroesThem) {
    Cover* cover = TallCover("Tall", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover, -1.7f), "Test/CoverGunner");
    ASSERT_TRUE(StepOutLeft(motor));
    engine::LogCapture log;
    motor->InputClearCoverOffset();
    EXPECT_TRUE(log.Contains("InputLeaveCover:Using"));
    EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::None);
    EXPECT_EQ(motor->BackOffsetState(), CoverOffsetState::None);
    EXPECT_FALSE(motor->IsInAnySideOffset());
}

TEST_F(MotorCoverAimTest, AimingOverLowCoverInItsFrontAndNotOnceTheZoneIsDone) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover), "Test/CoverGunner");
    ASSERT_EQ(motor->Cover(), cover);
    Frames(10, [&] { AimAt(motor, 20.0f); });
    EXPECT_TRUE(motor->IsAimingThroughCoverPlane()) << "within the front field";
    Frames(10, [&] { AimAt(motor, 150.0f); });
    EXPECT_FALSE(motor->IsAimingThroughCoverPlane()) << "aiming back over the shoulder";

    world->IsZoneCompleted = true;
    Frames(10, [&] { AimAt(motor, 20.0f); });
    EXPECT_FALSE(motor->IsAimingThroughCoverPlane()) << "the completed zone changes nothing";
    world->IsZoneCompleted = false;
    Frames(2, [&] { AimAt(motor, 20.0f); });
    EXPECT_TRUE(motor->IsAimingThroughCoverPlane());
}

}  // namespace
}  // namespace game::test
