#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "game/ai/Cover.h"
#include "game/data/ActorInfo.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

/// The task fixture with covers built as the scenes build them (a trigger box on the "Cover" layer over a
/// solid wall), a player who takes them, and a drone whose record runs at 6.
class DroneMoveTest : public TaskFixture {
protected:
    static Cover* MakeCover(glm::vec3 foot, float height, float yaw = 0.0f) {
        const glm::vec3 size(4.0f, height, 0.4f);
        engine::Node* node = engine::Node::Create("Cover");
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPositionAndRotation(foot + glm::vec3(0.0f, height * 0.5f, 0.0f),
                                     engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        engine::Node* wall = engine::Node::Create("Wall", node);
        wall->SetLayer(0);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return node->AddComponent<Cover>();
    }

    /// The world's player standing `along` from the middle of the cover's rear line toward its right,
    /// in the cover.
    CharacterMotor* PlayerInCover(Cover* cover, float along = 0.0f) {
        glm::vec3 at =
            cover->ClosestPointTo(cover->GetNode()->Position(), 0.0f, 0.3f) + cover->Right() * along;
        at.y = 0.0f;
        CharacterMotor* player = Player(at);
        for (int i = 0; i < 3; ++i) {
            player->InputTakeCover();
            player->InputImmediateCoverSearch();
            Step();
        }
        EXPECT_TRUE(player->IsInCover());
        return player;
    }

    CharacterMotor* Drone(glm::vec3 at) {
        CharacterMotor* drone = Agent(at);
        auto info = std::make_shared<ActorInfo>(*drone->Actor()->Info);
        info->SpeedWithoutAnim = 6.0f;
        drone->Actor()->Info = info;
        drone->Actor()->GroupId = 1;
        drone->Actor()->Side = 1;
        return drone;
    }

    static glm::vec3 Destination(CharacterMotor* motor) {
        return motor->GetNode()->GetComponent<AIMovement>()->Destination();
    }
    static float Speed(CharacterMotor* motor) { return motor->Actor()->CurrentSpeedWithoutAnim; }
};

TEST_F(DroneMoveTest, APlayerInLowCoverSendsItOneAndAHalfInFrontOfTheCoversMiddle) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.0f, 5.0f), 1.0f);
    PlayerInCover(cover);
    ASSERT_FALSE(world->CurrentPlayer->Motor()->IsInTallCover());
    CharacterMotor* drone = Drone(glm::vec3(3.0f, 0.0f, 3.0f));
    const float before = Speed(drone);
    RunTask(drone, "DroneMove", nlohmann::json::object());
    Frame();
    const glm::vec3 goal = cover->GetNode()->Position() + cover->Forward() * 1.5f;
    EXPECT_LT(glm::distance(Destination(drone), goal), 0.05f);
    // In cover the speed blends a fifth of the way toward the record's.
    EXPECT_NEAR(Speed(drone), before + (6.0f - before) * 0.2f, 1e-4f);
    EXPECT_EQ(Ends(drone), "");
}

TEST_F(DroneMoveTest, AtATallCoversCornerItWaitsBesideTheCornerInFront) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.0f, 5.0f), 2.2f);
    for (const float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side < 0.0f ? "left" : "right");
        CharacterMotor* player = PlayerInCover(cover, side * 1.6f);
        ASSERT_TRUE(player->IsInTallCover());
        ASSERT_TRUE(side < 0.0f ? player->IsNearLeftCorner() : player->IsNearRightCorner());
        CharacterMotor* drone = Drone(glm::vec3(0.0f, 0.0f, 2.0f));
        RunTask(drone, "DroneMove", nlohmann::json::object());
        Frame();
        const glm::vec3 goal = side < 0.0f ? cover->LeftCorner(0.0f) + cover->Left() + cover->Forward()
                                           : cover->RightCorner(0.0f) + cover->Right() + cover->Forward();
        EXPECT_LT(glm::distance(Destination(drone), goal), 0.05f);
        engine::Object::Destroy(player->GetNode());
        engine::Object::Destroy(drone->GetNode());
        Step();
    }
}

TEST_F(DroneMoveTest, ADroneLeftFartherThanTheJumpIsPlacedAtItsGoalAndTheRunFails) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.0f, 5.0f), 1.0f);
    PlayerInCover(cover);
    CharacterMotor* drone = Drone(glm::vec3(0.0f, 0.0f, -4.0f));  // 6.5 from the goal
    RunTask(drone, "DroneMove", nlohmann::json::object());
    Frame();
    EXPECT_EQ(Ends(drone), "F");
    const glm::vec3 goal = cover->GetNode()->Position() + cover->Forward() * 1.5f;
    EXPECT_LT(glm::distance(drone->GetNode()->Position(), goal), 0.05f);
    EXPECT_EQ(Recorder(drone)->Count("teleport"), 1);
}

TEST_F(DroneMoveTest, ArrivingSucceedsBesideACoverAndFailsInTheOpen) {
    // In the open, the goal is where the player stood when the graph started; the player has stepped 2
    // aside since, too little for a new goal.
    CharacterMotor* player = Player(glm::vec3(0.0f));
    CharacterMotor* open = Drone(glm::vec3(0.0f, 0.0f, 0.05f));
    RunTask(open, "DroneMove", nlohmann::json::object());
    player->GetNode()->SetPosition(glm::vec3(2.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(Ends(open), "F");
    engine::Object::Destroy(player->GetNode());
    Step();

    Cover* cover = MakeCover(glm::vec3(0.0f, 0.0f, 5.0f), 1.0f);
    PlayerInCover(cover);
    const glm::vec3 goal = cover->GetNode()->Position() + cover->Forward() * 1.5f;
    CharacterMotor* beside = Drone(goal);
    RunTask(beside, "DroneMove", nlohmann::json::object());
    Frame();
    EXPECT_EQ(Ends(beside), "S");
}

TEST_F(DroneMoveTest, InTheOpenItKeepsItsLastGoalWithinTheRememberedDistance) {
    Navmesh();
    CharacterMotor* player = Player(glm::vec3(0.0f));
    CharacterMotor* drone = Drone(glm::vec3(0.0f, 0.0f, -5.0f));
    RunTask(drone, "DroneMove", nlohmann::json::object());
    // Farther than 3 from the player: the goal is taken afresh at the player, and the speed heads for
    // five times the distance to it.
    player->GetNode()->SetPosition(glm::vec3(1.0f, 0.0f, 0.0f));
    const float before = Speed(drone);
    Frame();
    EXPECT_LT(Flat(Destination(drone), glm::vec3(1.0f, 0.0f, 0.0f)), 0.05f);
    const float d = glm::distance(drone->GetNode()->Position(), Destination(drone));
    EXPECT_NEAR(Speed(drone), before + (d * 5.0f - before) * 0.2f, 0.2f);
    // The player steps away, but the drone is nearer to it than at the last order (about 5.1): it keeps
    // the goal it has.
    player->GetNode()->SetPosition(glm::vec3(-1.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_LT(Flat(Destination(drone), glm::vec3(1.0f, 0.0f, 0.0f)), 0.05f);
    EXPECT_EQ(Ends(drone), "");
}

TEST_F(DroneMoveTest, TheRememberedDistanceNeverFallsBelowMaxDistance) {
    Navmesh();
    CharacterMotor* player = Player(glm::vec3(0.0f));
    CharacterMotor* drone = Drone(glm::vec3(0.0f, 0.0f, -1.0f));  // the first goal: where the player stood
    RunTask(drone, "DroneMove", nlohmann::json::object());
    Frame();
    EXPECT_LT(Flat(Destination(drone), glm::vec3(0.0f)), 0.05f);
    // 2.9 from the player: closer than 3, so no new goal although the drone was only 1 away at the order.
    player->GetNode()->SetPosition(drone->GetNode()->Position() + glm::vec3(2.9f, 0.0f, 0.0f));
    Frame();
    EXPECT_LT(Flat(Destination(drone), glm::vec3(0.0f)), 0.05f);
    // 3.5 away: a new goal at the player.
    const glm::vec3 far = drone->GetNode()->Position() + glm::vec3(3.5f, 0.0f, 0.0f);
    player->GetNode()->SetPosition(far);
    Frame();
    EXPECT_LT(Flat(Destination(drone), far), 0.1f);
}

TEST_F(DroneMoveTest, SmallGoalShiftsDoNotReorderAMovingDrone) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.0f, 5.0f), 1.0f);
    CharacterMotor* player = PlayerInCover(cover);
    (void)player;
    CharacterMotor* drone = Drone(glm::vec3(3.0f, 0.0f, 2.0f));
    RunTask(drone, "DroneMove", nlohmann::json::object());
    Frame(3);
    ASSERT_TRUE(drone->IsMoving());
    const glm::vec3 first = Destination(drone);
    cover->GetNode()->SetPosition(cover->GetNode()->Position() + glm::vec3(0.3f, 0.0f, 0.0f));
    Frame();
    EXPECT_LT(glm::distance(Destination(drone), first), 1e-4f) << "0.3 is below TargetChange";
    cover->GetNode()->SetPosition(cover->GetNode()->Position() + glm::vec3(0.7f, 0.0f, 0.0f));
    Frame();
    EXPECT_NEAR(Destination(drone).x - first.x, 1.0f, 0.05f);
}

TEST_F(DroneMoveTest, WithoutALivingPlayerItFails) {
    CharacterMotor* drone = Drone(glm::vec3(0.0f));
    RunTask(drone, "DroneMove", nlohmann::json::object());
    Frame();
    EXPECT_EQ(Ends(drone), "F") << "no player";

    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 4.0f));
    CharacterMotor* second = Drone(glm::vec3(0.0f));
    RunTask(second, "DroneMove", nlohmann::json::object());
    player->IsAlive = false;
    Frame();
    EXPECT_EQ(Ends(second), "F") << "a dead player";
}

}  // namespace
}  // namespace game::test
