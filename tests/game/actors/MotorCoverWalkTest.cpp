// Walking in cover: out of it, back into it, onto a neighbouring cover, and the side an AI character
// faces as it walks along its cover.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "tests/game/actors/MotorCoverFixture.h"

namespace game::test {
namespace {

class MotorCoverWalkTest : public MotorCoverFixture {
protected:
    /// A low cover turned by yaw whose right end lies at `end` (on the ground).
    static Cover* LowCoverEndingAt(const std::string& name, glm::vec3 end, float yaw) {
        const glm::quat turn = engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f));
        const glm::vec3 right = turn * glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
        return LowCover(name, end - right * 2.0f + forward * 0.2f, yaw);
    }

    void Walk(CharacterMotor* motor, glm::vec3 direction, int frames) {
        Frames(frames, [&] { motor->InputMovement(CharacterMovement(direction, 1.0f)); });
    }
};

TEST_F(MotorCoverWalkTest, ThePlayerNeverWalksOutOfItsAssignedCoverButWalksBackOutOfAnother) {
    for (bool assigned : {true, false}) {
        SCOPED_TRACE(assigned ? "its assigned cover" : "another cover");
        Cover* cover = LowCover("Low", glm::vec3(0.0f));
        Cover* other = LowCover("Other", glm::vec3(30.0f, 0.0f, 0.0f));
        Step();
        CharacterMotor* motor = SpawnInCover(Behind(cover));
        ASSERT_EQ(motor->Cover(), cover);
        MakePlayer(motor, assigned ? cover : other);
        Walk(motor, glm::vec3(0.0f, 0.0f, -1.0f), 30);
        if (assigned) {
            EXPECT_EQ(motor->Cover(), cover);
        } else {
            EXPECT_FALSE(motor->IsInCover());
            EXPECT_LT(motor->GetNode()->Position().z, -0.8f) << "it walks away from the cover";
        }
        world->CurrentPlayer.Reset();
        GamePoolManager::Instance().Despawn(motor->GetNode());
        engine::Object::Destroy(cover->GetNode());
        engine::Object::Destroy(other->GetNode());
        Step();
    }
}

TEST_F(MotorCoverWalkTest, AnAICharacterWalksOutBackwardsAndWalksBackInWithoutBeingAsked) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover));
    ASSERT_EQ(motor->Cover(), cover);
    Walk(motor, glm::vec3(0.0f, 0.0f, -1.0f), 1);
    EXPECT_FALSE(motor->IsInCover()) << "walking back out of the front field leaves the cover";
    Walk(motor, glm::vec3(0.0f, 0.0f, -1.0f), 10);
    EXPECT_FALSE(motor->IsInCover());

    // Turning round at once (its driver ends the walk away), the cover is taken again as the character
    // walks into it, with no wish to take cover.
    motor->InputReadyEnterCover();
    bool back = false;
    for (int i = 0; i < 60 && !back; ++i) {
        Walk(motor, glm::vec3(0.0f, 0.0f, 1.0f), 1);
        back = motor->Cover() == cover;
    }
    EXPECT_TRUE(back);
    EXPECT_LT(motor->GetNode()->Position().z, -0.2f) << "behind the cover, not through it";
}

TEST_F(MotorCoverWalkTest, AnAICharacterAimingPastACornerWithoutNeighbourWalksOut) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming" : "not aiming");
        Cover* cover = LowCover("Low", glm::vec3(0.0f));
        Step();
        CharacterMotor* motor = SpawnInCover(Behind(cover, -1.6f), "Test/CoverGunner");
        ASSERT_EQ(motor->Cover(), cover);
        ASSERT_TRUE(motor->IsNearLeftCorner());
        Frames(1, [&] {
            if (aiming) motor->InputAim();
            motor->InputMovement(CharacterMovement(glm::vec3(-1.0f, 0.0f, 0.0f), 1.0f));
        });
        EXPECT_EQ(motor->IsInCover(), !aiming);
        GamePoolManager::Instance().Despawn(motor->GetNode());
        engine::Object::Destroy(cover->GetNode());
        Step();
    }
}

// The edge case of the cover walk: the left neighbour turns 30 degrees from the cover, the character
// stands at the joint within its body radius of it and walks along the neighbour to its left.
TEST_F(MotorCoverWalkTest, AnAICharacterWalkingOntoItsLeftNeighbourMovesIntoIt) {
    Cover* main = LowCover("Main", glm::vec3(0.0f));
    const glm::vec3 joint(-2.0f, 0.0f, -0.2f);
    Cover* left = LowCoverEndingAt("Left", joint, 30.0f);
    // The neighbour has a neighbour of its own on its left.
    const glm::vec3 farEnd = left->ClosestPointTo(left->GetNode()->Position() + left->Left() * 99.0f);
    Cover* further = LowCoverEndingAt("Further", glm::vec3(farEnd.x, 0.0f, farEnd.z), 30.0f);
    Step();
    ASSERT_EQ(main->LeftAdjacent, left);
    ASSERT_EQ(left->RightAdjacent, main);
    ASSERT_EQ(left->LeftAdjacent, further);

    CharacterMotor* motor = SpawnInCover(Behind(main, -1.9f));
    ASSERT_EQ(motor->Cover(), main);
    ASSERT_EQ(motor->LeftCover(), left);
    motor->GetNode()->SetPosition(glm::vec3(-2.05f, 0.0f, -0.45f));
    Walk(motor, left->Left(), 1);
    EXPECT_EQ(motor->Cover(), left);
    EXPECT_EQ(motor->RightCover(), main);
    EXPECT_EQ(motor->LeftCover(), nullptr) << "right after the move no left neighbour is held";
}

TEST_F(MotorCoverWalkTest, AnAICharacterTurnsToTheSideItWalksToAndWaitsTheDirectionChangeDelay) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover));
    ASSERT_EQ(motor->Cover(), cover);
    Step(30);  // the delay set by the take has run out
    ASSERT_EQ(motor->CoverDirection(), 1);
    const float x = motor->GetNode()->Position().x;

    Walk(motor, glm::vec3(-1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(motor->CoverDirection(), -1);
    Walk(motor, glm::vec3(-1.0f, 0.0f, 0.0f), 10);
    EXPECT_NEAR(motor->GetNode()->Position().x, x, 0.02f) << "no step while the delay runs";
    EXPECT_EQ(motor->MovementInput(), 0.0f);
    Walk(motor, glm::vec3(-1.0f, 0.0f, 0.0f), 40);
    EXPECT_LT(motor->GetNode()->Position().x, x - 0.3f) << "then it walks along the cover";
    EXPECT_EQ(motor->Cover(), cover);
    EXPECT_NEAR(motor->GetNode()->Position().z, -0.5f, 0.05f) << "along it, not off it";
}

}  // namespace
}  // namespace game::test
