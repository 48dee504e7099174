#include <gtest/gtest.h>

#include <string>

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CoverAimState.h"
#include "game/ai/Cover.h"
#include "tests/game/actors/MotorCoverFixture.h"
#include "tests/game/actors/MotorWeaponsFixture.h"

namespace game::test {
namespace {

/// Gunners beside covers: "Test/CoverRifleman" plays the cover controller with the weapons' "Gun" layer.
class MotorWeaponsCoverTest : public MotorCoverFixture {
protected:
    void SetUp() override {
        MotorCoverFixture::SetUp();
        nlohmann::json json = CoverController();
        json["layers"][1] = GunLayer();
        RegisterMover("Test/CoverRifleman", Controller(json, "Test/CoverWeapons"), AddGunnerParts);
    }

    CharacterMotor* Rifleman(glm::vec3 position) {
        CharacterMotor* motor = SpawnInCover(position, "Test/CoverRifleman");
        ArmGunner(motor);
        return motor;
    }
};

// The covers at z = 2 face +Z (toward the enemy, where the shots go); the rifleman stands behind it.
TEST_F(MotorWeaponsCoverTest, FireFromCoverWaitsForTheCoverAimAndTheAimEndsAfterTheLastShot) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f, 0.0f, 2.0f));
    CharacterMotor* motor = Rifleman(Behind(cover));
    ASSERT_TRUE(motor->IsInCover());
    const glm::vec3 target = motor->GetNode()->Position() + glm::vec3(0.0f, 1.4f, 20.0f);
    auto fire = [&] {
        motor->SetBodyTarget(target);
        motor->SetAimTarget(target);
        motor->InputFire();
    };
    // The aim steps out of the cover first (0.2 s): no shot until it aims.
    Frames(8, fire);
    EXPECT_EQ(motor->FiredCount, 0);
    EXPECT_NE(motor->CoverAim().Step, AimStep::Aiming);
    Frames(40, fire);
    EXPECT_EQ(motor->CoverAim().Step, AimStep::Aiming);
    EXPECT_GE(motor->FiredCount, 2);
    EXPECT_TRUE(motor->IsInCover());

    // Without fire the aim ends by itself after its wait.
    Step(60);
    EXPECT_EQ(motor->CoverAim().Step, AimStep::None);
    EXPECT_FALSE(motor->IsAimingGun());
}

struct RollCase {
    const char* name;
    bool tall;
    float angle;  // yaw of the roll
    bool rolls;
    bool staysInCover;
};

class MotorWeaponsCoverRollTest : public MotorWeaponsCoverTest,
                                  public ::testing::WithParamInterface<RollCase> {};

// A roll into the cover's front is refused; one away from it rolls, and leaves a tall cover.
TEST_P(MotorWeaponsCoverRollTest, ARollTowardTheCoverIsRefusedAndOneOutOfTallCoverLeavesIt) {
    const RollCase& c = GetParam();
    Cover* cover = c.tall ? TallCover("Cover", glm::vec3(0.0f, 0.0f, 2.0f))
                          : LowCover("Cover", glm::vec3(0.0f, 0.0f, 2.0f));
    CharacterMotor* motor = Rifleman(Behind(cover));
    ASSERT_TRUE(motor->IsInCover());
    motor->InputRoll(c.angle);
    EXPECT_EQ(motor->IsRolling(), c.rolls);
    EXPECT_EQ(motor->IsInCover(), c.staysInCover);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsCoverRollTest,
                         ::testing::Values(RollCase{"LowTowardTheFront", false, 10.0f, false, true},
                                           RollCase{"LowAway", false, 180.0f, true, true},
                                           RollCase{"TallTowardTheFront", true, -30.0f, false, true},
                                           RollCase{"TallAway", true, 180.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
