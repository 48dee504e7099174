// Taking, holding and leaving cover: the cover update, sticking to the cover, teleports and the zone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/actors/CharacterListeners.h"
#include "game/combat/Hit.h"
#include "game/core/GameHelper.h"
#include "tests/game/actors/MotorCoverFixture.h"

namespace game::test {
namespace {

using MotorCoverTest = MotorCoverFixture;

TEST_F(MotorCoverTest, AWishedCoverIsTakenAnnouncedAndHeldBehindItsRearLine) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    // The rear face lies at z = -0.2 and a body of radius 0.3 stands at z = -0.5, so this spawn at
    // z = -0.55 leaves a gap of 0.05. That is near enough to take the cover, yet more than the
    // 0.03 tolerance checked below, so the position check passes only if the motor really pulls
    // the body in.
    CharacterMotor* motor = Spawn(Behind(cover) + glm::vec3(0.0f, 0.0f, -0.05f));
    int entered = 0;
    motor->EnteredCover.Add([&](game::Cover* c) { entered += c == cover; });
    Step(2);
    EXPECT_FALSE(motor->IsInCover()) << "no cover without the wish";

    // Both inputs are given again before each of the two frames, so the count of one below also
    // shows that repeating the wish in a cover already held announces nothing new.
    Frames(2, [&] {
        motor->InputTakeCover();
        motor->InputImmediateCoverSearch();
    });
    ASSERT_TRUE(motor->IsInCover());
    EXPECT_EQ(motor->Cover(), cover);
    EXPECT_EQ(motor->Actor()->Cover(), cover) << "the actor heard OnEnterCover";
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(motor->IsInLowCover());
    EXPECT_FALSE(motor->IsInTallCover());

    // Held without asking again, and pulled onto the stand line a body radius behind the cover.
    Step(60);
    ASSERT_TRUE(motor->IsInCover());
    const glm::vec3 position = motor->GetNode()->Position();
    EXPECT_NEAR(position.z, -0.5f, 0.03f);
    EXPECT_NEAR(position.x, 0.0f, 0.03f);
    EXPECT_NEAR(glm::distance(position, motor->ClosestCoverPosition()), 0.0f, 0.03f);
    EXPECT_NEAR(position.y, 0.0f, 0.02f);
    EXPECT_TRUE(motor->IsGrounded()) << "the wall beside it is no slope";

    motor->InputLeaveCover();
    Step();
    EXPECT_FALSE(motor->IsInCover());
    EXPECT_EQ(motor->Actor()->Cover(), nullptr) << "the actor heard OnLeaveCover";
    // LastCover outlives the leave, while the actor's own cover is already null.
    EXPECT_EQ(motor->LastCover, cover);
}

TEST_F(MotorCoverTest, TooFarFromTheCoverOrPastItsEndTheCoverIsOnlyPotential) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    struct Case {
        const char* name;
        glm::vec3 at;
        bool takes;
    };
    // Only the first case meets every condition. The second leaves a gap of 0.3. The third stands
    // 2.2 from the middle of a cover that ends at 2.0. The fourth is 0.4 from the front face, a
    // gap of just 0.1 after the body radius, so it is the side and not the distance that rules it
    // out.
    const Case cases[] = {
        {"within EnterDistance", Behind(cover) + glm::vec3(0.0f, 0.0f, -0.1f), true},
        {"farther than EnterDistance", Behind(cover) + glm::vec3(0.0f, 0.0f, -0.3f), false},
        {"beyond the right end", Behind(cover, 2.2f), false},
        {"on the enemy's side", glm::vec3(0.0f, 0.0f, 0.6f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterMotor* motor = Spawn(c.at);
        Frames(2, [&] {
            motor->InputTakeCover();
            motor->InputImmediateCoverSearch();
        });
        EXPECT_EQ(motor->IsInCover(), c.takes);
        // All cases share the one cover, so each character goes back to the pool before the next
        // is spawned beside it.
        GamePoolManager::Instance().Despawn(motor->GetNode());
        Step();
    }
}

TEST_F(MotorCoverTest, ACoverWithoutItsBoxColliderIsReportedAndIsNoCover) {
    // The capture has to exist before the Cover is added, because the error is expected straight
    // after AddComponent, with no frame stepped.
    engine::LogCapture log;
    engine::Node* node = engine::Node::Create("Crate");
    node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
    node->SetPosition(glm::vec3(0.0f, 0.5f, 0.0f));
    // Layer and trigger flag match what MakeCover sets up, so the missing box is what disqualifies
    // this node.
    auto* sphere = node->AddComponent<engine::SphereCollider>();
    sphere->SetIsTrigger(true);
    node->AddComponent<Cover>();
    EXPECT_TRUE(log.Contains("Cover 'Crate' has no BoxCollider", engine::LogLevel::Error));
    EXPECT_EQ(Cover::Of(node), nullptr);
    Step();

    CharacterMotor* motor = Spawn(glm::vec3(0.0f, 0.0f, -0.9f));
    Frames(2, [&] {
        motor->InputTakeCover();
        motor->InputImmediateCoverSearch();
    });
    EXPECT_FALSE(motor->IsInCover());
}

TEST_F(MotorCoverTest, TeleportLandsOnTheOpenCornerAndTheNextCoverUpdateTakesTheCover) {
    struct Case {
        const char* name;
        bool openLeft;
        bool left;  // lands on the left stand point
    };
    // The right end is open in both cases. The first therefore also shows that the left corner is
    // preferred when both are open, and the second that a closed left end sends the character to
    // the right one.
    const Case cases[] = {{"open on the left", true, true}, {"closed on the left", false, false}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier covers are not destroyed, so the second one stands 20 units along x, well clear
        // of the first, which is only 4 wide.
        const glm::vec3 foot(20.0f * static_cast<float>(index++), 0.0f, 10.0f);
        Cover* cover = TallCover("Tall", foot, 30.0f, c.openLeft, true);
        Step();
        CharacterMotor* motor = Spawn(foot + glm::vec3(0.0f, 0.0f, -8.0f));
        MotorRecorder* recorder = Recorder(motor);
        Step();
        // Teleports recorded up to here are taken as the baseline, so the check below counts just
        // the one made by InputTeleportCover.
        const int teleports = recorder->Count("teleport");

        motor->InputTeleportCover(cover);
        const glm::vec3 target = c.left ? cover->LeftCornerPosition : cover->RightCornerPosition;
        // No frame runs between the call and this check: the node moves at once, while the cover
        // itself is taken only by the Step further down, without InputTakeCover.
        EXPECT_NEAR(glm::distance(motor->GetNode()->Position(), target), 0.0f, 1e-4f);
        EXPECT_EQ(recorder->Count("teleport"), teleports + 1);
        EXPECT_FALSE(motor->IsTeleportPoint) << "a teleport between covers ends on no teleport point";
        EXPECT_FALSE(motor->IsInCover());
        Step();
        EXPECT_EQ(motor->Cover(), cover) << "taken by the cover update of the next frame";
        GamePoolManager::Instance().Despawn(motor->GetNode());
        Step();
    }
}

TEST_F(MotorCoverTest, RootMotionIsIgnoredForATenthOfASecondAfterATeleportBetweenCovers) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = Spawn(glm::vec3(10.0f, 0.0f, -10.0f));
    // Walking to the right all along: outside cover and then along the cover.
    auto walk = [&] { motor->InputMovement(CharacterMovement(glm::vec3(1.0f, 0.0f, 0.0f), 1.0f)); };
    // Height is left out, so only movement along the ground counts as walking.
    auto speed = [&] {
        const glm::vec3 v = motor->Body()->Velocity();
        return glm::length(glm::vec3(v.x, 0.0f, v.z));
    };
    Frames(30, walk);
    ASSERT_GT(speed(), 0.5f) << "the walk moves the body";
    motor->InputTeleportCover(cover);
    const float start = GameHelper::GameTime();
    bool movedEarly = false;
    bool movedLater = false;
    for (int i = 0; i < 60; ++i) {
        walk();
        Step();
        const float since = GameHelper::GameTime() - start;
        // Any single moving frame in the early window sets the flag for good. The small margin
        // keeps a frame that falls right at 0.1 s out of this window, and frames between 0.1 and
        // 0.15 s, such as one at 0.12, are judged by neither check.
        if (since < 0.1f - 1e-4f) movedEarly |= speed() > 1e-3f;
        if (since > 0.15f) movedLater |= speed() > 0.5f;
    }
    EXPECT_EQ(motor->Cover(), cover);
    EXPECT_FALSE(movedEarly);
    EXPECT_TRUE(movedLater) << "then it slides along the cover";
}

// With a side offset stepped out at a tall cover's open corner, leaving the zone standing clears it;
// crouched behind the tall cover (low cover) the offset is kept.
TEST_F(MotorCoverTest, ZoneLeaveKeepsTheOffsetsInLowCoverAndClearsThemInTall) {
    for (bool crouched : {true, false}) {
        SCOPED_TRACE(crouched ? "low cover" : "tall cover");
        Cover* cover = TallCover("Tall", glm::vec3(0.0f));
        Step();
        // The cover's left end is at x = -2, so at x = -1.7 the body stands its own radius of 0.3
        // from the open corner.
        CharacterMotor* motor = SpawnInCover(Behind(cover, -1.7f), "Test/CoverGunner");
        ASSERT_EQ(motor->Cover(), cover);
        // From x = -1.7, z = -0.5 the straight line to this point meets the rear face at about x =
        // -1.82, still short of the end at -2, and 1.5 is below the top at 2.2. The wall blocks
        // the aim, so the character has to step out sideways.
        const glm::vec3 aim = motor->GetNode()->Position() + glm::vec3(-4.0f, 1.5f, 10.0f);
        auto aimPast = [&] {
            motor->SetBodyTarget(aim);
            motor->SetAimTarget(aim);
            motor->InputAim();
        };
        // The limit of 90 frames makes a step-out that never happens fail at the assertion below
        // instead of looping forever.
        for (int i = 0; i < 90 && motor->SideOffsetState() != CoverOffsetState::Using; ++i) {
            aimPast();
            Step();
        }
        ASSERT_EQ(motor->SideOffsetState(), CoverOffsetState::Using);
        Frames(15, aimPast);  // the move ends and the cover pose plays again
        ASSERT_EQ(motor->SideOffsetState(), CoverOffsetState::Using);
        if (crouched) {
            Frames(2, [&] {
                aimPast();
                motor->InputCrouch();
            });
            ASSERT_TRUE(motor->IsInLowCover());
            // The crouch is asked for again after the last frame, so the wish is present when
            // InputZoneLeave is called with no step in between.
            motor->InputCrouch();
        }
        motor->InputZoneLeave();
        EXPECT_FALSE(motor->IsInCover());
        EXPECT_EQ(motor->SideOffsetState(), crouched ? CoverOffsetState::Using : CoverOffsetState::None);
        GamePoolManager::Instance().Despawn(motor->GetNode());
        // The next round builds its cover on the same spot, so this one must be gone first.
        engine::Object::Destroy(cover->GetNode());
        Step();
    }
}

// Behind cover and not aiming the player is out of reach of bullets but not of area hits; aiming over the
// cover exposes it.
TEST_F(MotorCoverTest, ThePlayerBehindCoverIgnoresBulletsUnlessItAimsButNotAreaHits) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnInCover(Behind(cover), "Test/CoverGunner");
    MakePlayer(motor, cover);
    ASSERT_TRUE(motor->IsInCover());
    CharacterHealth* health = motor->Actor()->CharacterHealth();
    const float full = health->Health;
    Hit bullet;
    bullet.Damage = 10.0f;
    bullet.Position = motor->GetNode()->Position() + glm::vec3(0.0f, 1.0f, 0.0f);
    bullet.Normal = glm::vec3(0.0f, 0.0f, -1.0f);
    // OnHit is called directly and no shot is traced, so the wall's collider plays no part: it is
    // the hit handling itself that ignores the bullet.
    motor->OnHit(bullet);
    EXPECT_FLOAT_EQ(health->Health, full);

    // The aim point is 1.5 above the feet and the cover is 1 high, so the character aims over the
    // top.
    const glm::vec3 aim = motor->GetNode()->Position() + glm::vec3(0.0f, 1.5f, 10.0f);
    Frames(10, [&] {
        motor->SetAimTarget(aim);
        motor->InputAim();
    });
    // Aiming is renewed after the last step so that it still holds when the bullet is delivered
    // without another frame.
    motor->InputAim();
    ASSERT_TRUE(motor->IsAiming());
    motor->OnHit(bullet);
    EXPECT_FLOAT_EQ(health->Health, full - 10.0f);

    // Not aiming (the hit's reaction stops the aim), an area hit still counts.
    Step(2);
    ASSERT_FALSE(motor->IsAiming());
    ASSERT_TRUE(motor->IsInCover());
    // The blast differs from the bullet in this flag alone, so the flag explains why it hurts
    // where the first bullet did not.
    Hit blast = bullet;
    blast.IsAreaOfEffect = true;
    motor->OnHit(blast);
    // Two of the three hits cost 10 each: the bullet taken while aiming and the blast.
    EXPECT_FLOAT_EQ(health->Health, full - 20.0f);
}

}  // namespace
}  // namespace game::test
