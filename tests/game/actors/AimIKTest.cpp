#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "tests/game/actors/AimIKFixture.h"

namespace game::test {
namespace {

using engine::HumanBodyBones;
using engine::Mathf;
using engine::Quat;

/// The local rotations of the bones the aim IK turns.
struct ArmPose {
    glm::quat bones[6];
};

class AimIKTest : public AimIKFixture {
protected:
    ArmPose Pose() const {
        ArmPose pose;
        const HumanBodyBones bones[6] = {HumanBodyBones::RightUpperArm, HumanBodyBones::RightHand,
                                         HumanBodyBones::LeftUpperArm,  HumanBodyBones::LeftLowerArm,
                                         HumanBodyBones::LeftHand,      HumanBodyBones::Neck};
        for (int i = 0; i < 6; ++i) pose.bones[i] = Bone(bones[i])->LocalRotation();
        return pose;
    }
    static float Difference(const ArmPose& a, const ArmPose& b) {
        float most = 0.0f;
        for (int i = 0; i < 6; ++i) most = std::max(most, Quat::Angle(a.bones[i], b.bones[i]));
        return most;
    }
    /// Degrees between the gun's aim reference and the line from the gun to the point.
    float GunError(glm::vec3 point) const {
        return Mathf::Angle(gun->Aim->Forward(), point - gun->GetNode()->Position());
    }
};

TEST_F(AimIKTest, AimingTurnsTheGunOntoTheAimAndTheSupportHandGripsIt) {
    ASSERT_NE(SpawnPlayer(), nullptr);
    ASSERT_NE(aim, nullptr) << "the player's template carries the aim IK";
    Step(10);
    EXPECT_TRUE(player->HasExternalAimIK) << "the motor leaves the upper body to the aim IK";
    const ArmPose idle = Pose();
    engine::Node* leftHand = Bone(HumanBodyBones::LeftHand);
    const glm::vec3 target{1.5f, 2.4f, 8.0f};
    const float before = GunError(target);
    ASSERT_GT(before, 10.0f);

    AimAt(target, 600);  // the arm's weight eases in at the frame time's rate
    EXPECT_TRUE(Manager().aimConditions);
    EXPECT_FALSE(Manager().IsAimBlocking);
    EXPECT_NEAR(Manager().rightRotationWeight, 1.0f, 0.01f);
    EXPECT_LT(GunError(target), 2.0f) << "from " << before << " degrees";
    // The support hand reaches for the grip: there, or with the arm at 0.999 of its length toward it.
    const glm::vec3 grip = gun->LeftHandDefault->Position();
    const float gap = glm::distance(Bone(HumanBodyBones::LeftUpperArm)->Position(), grip) - 0.999f * 0.54f;
    EXPECT_NEAR(glm::distance(leftHand->Position(), grip), std::max(gap, 0.0f), 0.01f);
    EXPECT_LT(Quat::Angle(leftHand->Rotation(), gun->LeftHandDefault->Rotation()), 1.0f);
    EXPECT_NEAR(glm::distance(Bone(HumanBodyBones::LeftUpperArm)->Position(),
                              Bone(HumanBodyBones::LeftLowerArm)->Position()),
                0.28f, 1e-3f)
        << "the left arm keeps its length";

    // The turns are laid on each frame's animated pose: looking on at the same point, nothing drifts.
    const glm::quat head = Bone(HumanBodyBones::Head)->Rotation();
    const glm::quat arm = Bone(HumanBodyBones::RightUpperArm)->Rotation();
    AimAt(target, 60);
    EXPECT_LT(Quat::Angle(head, Bone(HumanBodyBones::Head)->Rotation()), 0.05f);
    EXPECT_LT(Quat::Angle(arm, Bone(HumanBodyBones::RightUpperArm)->Rotation()), 0.05f);

    // Not aiming any more, the arms go back to the animation's pose (the support hand eases off).
    AimAt(target, 60, false);
    ArmPose arms = Pose();
    arms.bones[5] = idle.bones[5];  // the head track still looks at the aim target
    EXPECT_LT(Difference(arms, idle), 1e-3f);
}

TEST_F(AimIKTest, AnObstacleCloseToTheHeadBlocksTheAimButTheCharactersOwnBodyDoesNot) {
    ASSERT_NE(SpawnPlayer(), nullptr);
    const glm::vec3 target{0.0f, 1.6f, 10.0f};
    AimAt(target, 5);
    EXPECT_TRUE(Manager().aimConditions);
    EXPECT_FALSE(Manager().IsAimBlocking) << "the sweep starts inside the character's capsule";
    EXPECT_EQ(Manager().AimBlockPosition, Manager().AimPosition);

    Box("Wall", {0.0f, 1.5f, 0.9f}, {4.0f, 3.0f, 0.2f});
    AimAt(target, 2);
    EXPECT_TRUE(Manager().IsAimBlocking);
    const glm::vec3 muzzle = gun->Aim->Position();
    const glm::vec3 along = glm::normalize(muzzle - gun->GetNode()->Position());
    // Measured on the animated pose, before the arm turned toward the aim.
    EXPECT_LT(glm::distance(Manager().AimBlockPosition, muzzle + along * 0.5f), 0.01f);
}

TEST_F(AimIKTest, WithoutAGunOrWithAnAimThatIsNotANumberTheArmsKeepTheAnimation) {
    ASSERT_NE(SpawnPlayer(glm::vec3(0.0f), false), nullptr);
    Step(5);
    const ArmPose idle = Pose();
    AimAt({1.0f, 1.6f, 5.0f}, 30);
    EXPECT_FALSE(Manager().aimConditions) << "no gun, no aim point";
    ArmPose arms = Pose();
    arms.bones[5] = idle.bones[5];
    EXPECT_LT(Difference(arms, idle), 1e-4f);

    // An aim that is not a number: beside a twin without the aim IK, the arms keep the same animated pose.
    ASSERT_NE(SpawnPlayer({6.0f, 0.0f, 0.0f}), nullptr);
    CharacterMotor* twin = player;
    engine::Animator* twinRig = animator;
    aim->SetEnabled(false);
    ASSERT_NE(SpawnPlayer({3.0f, 0.0f, 0.0f}), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Manager().OnUpdateAimPosition = [this, nan] { Manager().AimPosition = glm::vec3(nan, 1.6f, 5.0f); };
    Frames(30, [&] {
        for (CharacterMotor* motor : {player, twin}) {
            motor->InputAim();
            motor->SetAimTarget(motor->GetNode()->Position() + glm::vec3(1.0f, 1.6f, 5.0f));
        }
    });
    EXPECT_FALSE(Manager().aimConditions);
    for (HumanBodyBones bone :
         {HumanBodyBones::RightUpperArm, HumanBodyBones::RightHand, HumanBodyBones::LeftUpperArm,
          HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand}) {
        EXPECT_TRUE(engine::IsFinite(Bone(bone)->Rotation())) << engine::HumanBoneName(bone);
        EXPECT_LT(Quat::Angle(Bone(bone)->LocalRotation(), twinRig->GetBoneTransform(bone)->LocalRotation()),
                  1e-3f)
            << engine::HumanBoneName(bone);
    }
    EXPECT_TRUE(engine::IsFinite(Bone(HumanBodyBones::Head)->Rotation()));
}

}  // namespace
}  // namespace game::test
