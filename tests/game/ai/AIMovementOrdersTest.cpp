/*
 * Gives an AI movement its orders, by direct call and by message, and checks the mode, the
 * direction, the motor's state and the reports sent back. An order sets the mode at once, while
 * walking, time limits and most reports come with the frames, so the tests give an order, step and
 * then look. The later tests cover the lookup by actor, reuse from the pool, a missing motor or a
 * dead character, and the loading of settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "tests/game/ai/AIMovementFixture.h"

namespace game::test {
namespace {

using Mode = AIMovement::Mode;

class AIMovementOrdersTest : public AIMovementFixture {};

TEST_F(AIMovementOrdersTest, EveryOneArgumentAndPlainOrderArrivesAsAMessage) {
    struct Case {
        const char* message;
        bool withPoint;
        Mode mode;
    };
    const Case cases[] = {
        {"ToWalkTo", true, Mode::toPosition},
        {"ToRunTo", true, Mode::toPosition},
        {"ToWalkInDirection", true, Mode::inDirection},
        {"ToRunInDirection", true, Mode::inDirection},
        {"ToSprintInDirection", true, Mode::inDirection},
        {"ToWalkFrom", true, Mode::fromPosition},
        {"ToRunFrom", true, Mode::fromPosition},
        {"ToSprintFrom", true, Mode::fromPosition},
        {"ToKeepSprintingFrom", true, Mode::fromPosition},
        {"ToCircle", true, Mode::circle},
        {"ToStopMoving", false, Mode::none},
    };
    AIMovement* movement = Walker(glm::vec3(0.0f));
    engine::Node* node = movement->GetNode();
    for (const Case& c : cases) {
        movement->ToRunInDirection(glm::vec3(0.0f, 0.0f, 1.0f));  // some other order in force
        // The order just given has the very mode these cases expect. Without stopping first they
        // would pass even if the message did nothing.
        if (c.mode == Mode::inDirection) movement->ToStopMoving();
        // The message has to be sent with the argument its handler takes: a point for most orders,
        // nothing for ToStopMoving.
        if (c.withPoint)
            node->SendMessage(c.message, glm::vec3(6.0f, 0.0f, 6.0f));
        else
            node->SendMessage(c.message);
        EXPECT_EQ(movement->CurrentMode(), c.mode) << c.message;
    }

    // The threat of a retreat follows "OnThreatPosition"; a move to a point ignores it.
    movement->ToWalkFrom(glm::vec3(5.0f, 0.0f, 0.0f));
    node->SendMessage("OnThreatPosition", glm::vec3(-5.0f, 0.0f, 0.0f));
    // The retreat works out its direction in the frame, so the new threat shows only after a step:
    // a threat at -x sends the walker toward +x.
    Step();
    EXPECT_NEAR(glm::dot(movement->CurrentMoveDirection(), glm::vec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-4f);
    movement->ToRunTo(glm::vec3(0.0f, 0.0f, 8.0f));
    node->SendMessage("OnThreatPosition", glm::vec3(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(movement->Destination(), glm::vec3(0.0f, 0.0f, 8.0f));

    // Crouching is asked of the motor every frame until the order is taken back.
    node->SendMessage("ToCrouch");
    Step(3);
    EXPECT_TRUE(MotorOf(movement)->IsCrouching());
    node->SendMessage("ToStopCrouching");
    Step(3);
    EXPECT_FALSE(MotorOf(movement)->IsCrouching());
}

TEST_F(AIMovementOrdersTest, AnUnrenewedDirectionMovesForAMomentAndStopsOnce) {
    AIMovement* movement = Walker(glm::vec3(0.0f));
    MovementReports* reports = Reports(movement);
    movement->ToRunInDirection(glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(reports->directions.size(), 1u);  // announced at once, even unchanged
    // Measured in game time, not frames, so the expected 0.3 s holds for other frame lengths. The
    // tolerance is one and a half frames.
    const float startTime = engine::Time::GameTime();
    const int frames = StepUntilStopped(movement, 120);
    const float elapsed = engine::Time::GameTime() - startTime;
    EXPECT_NEAR(elapsed, 0.3f, 1.5f * engine::Time::DeltaTime()) << frames << " frames";
    EXPECT_GT(At(movement).x, 0.0f);
    // Further frames without an order, to show that neither report is sent again.
    Step(30);
    EXPECT_EQ(reports->moving, 1);
    EXPECT_EQ(reports->stopping, 1);  // a stopped character does not repeat it
    EXPECT_FALSE(movement->IsMoving());

    // Renewed in time it goes on.
    for (int i = 0; i < 40; ++i) {
        // Each call starts the 0.3 s afresh. The walker had stopped, so this counts as a second
        // start, while the number of stops stays at 1.
        movement->ToWalkInDirection(glm::vec3(0.0f, 0.0f, 1.0f));
        Step();
    }
    EXPECT_EQ(movement->CurrentMode(), Mode::inDirection);
    EXPECT_EQ(reports->moving, 2);
    EXPECT_EQ(reports->stopping, 1);
}

TEST_F(AIMovementOrdersTest, AShortEscapeLastsThreeFramesAndASprintAwayCancelsIt) {
    AIMovement* movement = Walker(glm::vec3(0.0f));
    const glm::vec3 threat(0.0f, 0.0f, -5.0f);
    movement->ToKeepSprintingFrom(threat);
    Step(2);
    EXPECT_EQ(movement->CurrentMode(), Mode::fromPosition);
    EXPECT_TRUE(movement->IsMoving());
    Step();
    EXPECT_EQ(movement->CurrentMode(), Mode::none);
    // The order is over, but the last direction is still kept: away from a threat at -z, so toward
    // +z.
    EXPECT_NEAR(glm::dot(movement->CurrentMoveDirection(), glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-4f);

    movement->ToKeepSprintingFrom(threat);
    // The later order lifts the three-frame limit of the one before it, so the walker is still
    // retreating after ten frames.
    movement->ToSprintFrom(threat);
    Step(10);
    EXPECT_EQ(movement->CurrentMode(), Mode::fromPosition);
    EXPECT_EQ(Reports(movement)->moveFromFails, 0);
}

TEST_F(AIMovementOrdersTest, ASuspendedWorldKeepsTheOrderInForceUntilItResumes) {
    AIMovement* movement = Walker(glm::vec3(0.0f));
    world->IsSuspended = true;
    movement->ToRunInDirection(glm::vec3(1.0f, 0.0f, 0.0f));
    // Far more frames than the direction order lasts in a running world, yet it neither runs out
    // nor reports a start.
    Step(60);
    EXPECT_EQ(movement->CurrentMode(), Mode::inDirection);
    EXPECT_EQ(Reports(movement)->moving, 0);
    world->IsSuspended = false;
    Step();
    EXPECT_EQ(Reports(movement)->moving, 1);
    // Stopping before the cap of 60 shows that the order's time limit works again after the world
    // resumes.
    EXPECT_LT(StepUntilStopped(movement, 60), 60);
}

TEST_F(AIMovementOrdersTest, ASprintStartsWithARollOnlyWhenCoverOrThreatIsNear) {
    // `trigger` is the template's roll distance. A roll needs the point to be nearer than that,
    // and a cover must also not be as good as reached: 0.2 gives no roll, while a threat at 0
    // does.
    struct Case {
        const char* what;
        bool toCover;
        float distance;
        float trigger;
        bool rolls;
    };
    const Case cases[] = {
        {"a cover 1 away", true, 1.0f, 2.0f, true},
        {"a cover 0.2 away, as good as there", true, 0.2f, 2.0f, false},
        {"a cover 3 away", true, 3.0f, 2.0f, false},
        {"a cover 1 away for a template that never rolls", true, 1.0f, 0.0f, false},
        {"a threat 1 away", false, 1.0f, 2.0f, true},
        {"a threat on the spot", false, 0.0f, 2.0f, true},
        {"a threat 3 away", false, 3.0f, 2.0f, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        // Walkers stand 10 apart, so those of earlier cases stay well beyond the largest trigger
        // distance of 2.
        x += 10.0f;
        AIMovement* movement = Walker(glm::vec3(x, 0.0f, 0.0f));
        movement->RollTriggerDistance = c.trigger;
        // The walker is at the same x with z 0, so the distance of the case is exactly the gap
        // between the two.
        const glm::vec3 point(x, 0.0f, c.distance);
        if (c.toCover)
            movement->ToSprintToCover(point, glm::vec3(0.0f));
        else
            movement->ToSprintFrom(point);
        // Read without stepping a frame: the roll starts inside the order itself.
        EXPECT_EQ(MotorOf(movement)->IsRolling(), c.rolls) << c.what;
    }
}

TEST_F(AIMovementOrdersTest, ThePlayersObstacleIsOnWhileItStandsAndOffWhileItMoves) {
    // This template has no report recorder, so Reports cannot be used on these two characters.
    RegisterMover("Test/ObstacleWalker", controller, [](engine::Node& root) {
        root.AddComponent<engine::NavMeshObstacle>();
        root.AddComponent<AIMovement>();
    });
    CharacterMotor* playerMotor = Spawn(glm::vec3(0.0f), "Test/ObstacleWalker");
    CharacterMotor* enemyMotor = Spawn(glm::vec3(5.0f, 0.0f, 0.0f), "Test/ObstacleWalker");
    // The movement tells the player from others by this. Both characters get the same order below,
    // so it alone explains the different results.
    world->CurrentPlayer = playerMotor->Actor();
    auto* playerObstacle = playerMotor->GetNode()->GetComponent<engine::NavMeshObstacle>();
    auto* enemyObstacle = enemyMotor->GetNode()->GetComponent<engine::NavMeshObstacle>();
    auto* player = playerMotor->GetNode()->GetComponent<AIMovement>();
    auto* enemy = enemyMotor->GetNode()->GetComponent<AIMovement>();
    // Switched off by hand, so that the first frame has to be what turns it on.
    playerObstacle->SetEnabled(false);
    Step();
    EXPECT_TRUE(playerObstacle->Enabled());
    player->ToRunInDirection(glm::vec3(1.0f, 0.0f, 0.0f));
    enemy->ToRunInDirection(glm::vec3(1.0f, 0.0f, 0.0f));
    Step();
    EXPECT_FALSE(playerObstacle->Enabled());
    EXPECT_FALSE(enemyObstacle->Enabled());
    StepUntilStopped(player, 60);
    // One more frame after the stop, in which the obstacle is switched back on.
    Step();
    EXPECT_TRUE(playerObstacle->Enabled());
    EXPECT_FALSE(enemyObstacle->Enabled());  // only the player's stands in the crowd again
}

TEST_F(AIMovementOrdersTest, EachMovementRemovesOnlyItsOwnRegistration) {
    AIMovement* first = Walker(glm::vec3(0.0f));
    const Actor* actor = MotorOf(first)->Actor();
    // The lookup holds one movement per actor, and the first to be enabled keeps the place.
    EXPECT_EQ(AIMovement::GetMovement(actor), first);
    EXPECT_EQ(AIMovement::GetMovement(nullptr), nullptr);

    // A second movement of the same actor is not registered; taking it away keeps the first one.
    AIMovement* second = first->GetNode()->AddComponent<AIMovement>();
    EXPECT_EQ(AIMovement::GetMovement(actor), first);
    // Disabling gives up a place only if this movement holds it, so the first one is still found.
    second->SetEnabled(false);
    EXPECT_EQ(AIMovement::GetMovement(actor), first);

    first->SetEnabled(false);
    EXPECT_EQ(AIMovement::GetMovement(actor), nullptr);
    // The place is free now, and enabling again is what lets the second movement take it.
    second->SetEnabled(true);
    EXPECT_EQ(AIMovement::GetMovement(actor), second);
}

TEST_F(AIMovementOrdersTest, ACharacterBackFromThePoolStartsWithoutItsOldOrders) {
    AIMovement* movement = Walker(glm::vec3(0.0f));
    engine::Node* node = movement->GetNode();
    const Actor* actor = MotorOf(movement)->Actor();
    // Three separate kinds of state are left behind here: crouching, a destination and a step
    // aside. A reset that forgets one of them fails a check below.
    movement->ToCrouch();
    movement->ToRunTo(glm::vec3(0.0f, 0.0f, 8.0f));
    EXPECT_TRUE(movement->ToAvoidFrom(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 0.0f, 1.0f), 1.0f));
    Step();
    GamePoolManager::Instance().Despawn(node);
    Step();
    EXPECT_EQ(AIMovement::GetMovement(actor), nullptr);

    AIMovement* again = Walker(glm::vec3(3.0f, 0.0f, 0.0f));
    // If the pool handed out another instance, the checks after this would say nothing about
    // leftovers, so the test stops.
    ASSERT_EQ(again, movement);  // the same instance, reused
    EXPECT_EQ(AIMovement::GetMovement(MotorOf(again)->Actor()), again);
    EXPECT_EQ(again->CurrentMode(), Mode::none);
    EXPECT_FALSE(again->IsAvoidingMover());
    EXPECT_FALSE(MotorOf(again)->IsAvoiding);
    // The recorder comes back with the node and may keep its old counts, so the test compares with
    // the number at this moment, not with 0.
    const int stops = Reports(again)->stopping;
    Step(3);
    EXPECT_FALSE(MotorOf(again)->IsCrouching());
    EXPECT_EQ(Reports(again)->stopping, stops);
}

TEST_F(AIMovementOrdersTest, WithoutMotorOrActorOrdersAndFramesDoNothing) {
    engine::Node* bare = engine::Node::Create("Bare");
    // The node has neither motor nor actor. The orders have to be accepted without reaching for
    // them, and the mode must be none afterwards.
    AIMovement* movement = bare->AddComponent<AIMovement>();
    movement->ToRunTo(glm::vec3(3.0f, 0.0f, 0.0f));
    movement->ToSprintToCover(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f));
    movement->ToSprintFrom(glm::vec3(0.5f, 0.0f, 0.0f));
    movement->ToCircle(glm::vec3(0.0f, 0.0f, 3.0f));
    EXPECT_TRUE(movement->ToAvoidFrom(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));  // no navmesh
    Step(3);
    EXPECT_EQ(movement->CurrentMode(), Mode::none);
    EXPECT_EQ(bare->Position(), glm::vec3(0.0f));

    // A dead character stops and says so once.
    AIMovement* walker = Walker(glm::vec3(0.0f));
    walker->ToRunInDirection(glm::vec3(1.0f, 0.0f, 0.0f));
    Step();
    // The character dies while an order is in force. The first of the three frames ends the order;
    // the others must not report the stop again.
    MotorOf(walker)->IsAlive = false;
    Step(3);
    EXPECT_EQ(walker->CurrentMode(), Mode::none);
    EXPECT_EQ(Reports(walker)->stopping, 1);
    MotorOf(walker)->IsAlive = true;
}

TEST_F(AIMovementOrdersTest, NegativeSettingsKeepTheirDefaultsAndTheWarningNamesTemplateAndField) {
    // Loading needs no node: it sets the fields of a movement standing alone.
    AIMovement movement;
    engine::LogCapture capture;
    {
        // The scope supplies the template and component names that the warnings carry. It has to
        // be open during Load, and the capture before it has to exist already to catch the lines.
        engine::FieldReader::Scope scope("Avatars/Enemy_7", "AIMovement");
        movement.Load(nlohmann::json{{"RollTriggerDistance", -1.0},
                                     {"RollUnobstructedDistance", 5.0},
                                     {"CircleDelay", -2.0},
                                     {"ObstructionRadius", -0.5},
                                     {"maxDistanceToPath", 1.25},
                                     {"StoppingDistance", -0.1}});
    }
    // The negative values are dropped and not clamped: -1 leaves the default 2, and -0.5 leaves
    // 1.5. The two valid values, 5 and 1.25, are taken.
    EXPECT_FLOAT_EQ(movement.RollTriggerDistance, 2.0f);
    EXPECT_FLOAT_EQ(movement.RollUnobstructedDistance, 5.0f);
    EXPECT_FLOAT_EQ(movement.CircleDelay, 2.0f);
    EXPECT_FLOAT_EQ(movement.ObstructionRadius, 1.5f);
    EXPECT_FLOAT_EQ(movement.maxDistanceToPath, 1.25f);
    EXPECT_FLOAT_EQ(movement.StoppingDistance, 0.0f);
    // One warning for each of the four negative fields, none for the valid ones.
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 4u);
    for (const char* field :
         {"RollTriggerDistance", "CircleDelay", "ObstructionRadius", "StoppingDistance"}) {
        // Template and field must appear in the same line; finding them in two different warnings
        // is not enough.
        bool named = false;
        for (const engine::LogLine& line : capture.Lines())
            named |= line.text.find("Avatars/Enemy_7") != std::string::npos &&
                     line.text.find(field) != std::string::npos;
        EXPECT_TRUE(named) << field;
    }
}

TEST_F(AIMovementOrdersTest, ThePlayersTemplateKeepsItsOwnRollAndStoppingSettings) {
    std::ifstream file(std::string(REDOUBT_SOURCE_DIR) + "/assets/Avatars/Player_101.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json player = nlohmann::json::parse(file);
    // Will point into `player`, so that document has to stay alive and unchanged until Load is
    // done.
    const nlohmann::json* fields = nullptr;
    // A std::function, so that the lambda can call itself. It searches depth first and stops at
    // the first object of type "AIMovement", wherever it is nested in the template.
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
        if (fields) return;
        if (j.is_object()) {
            if (auto type = j.find("type"); type != j.end() && *type == "AIMovement") {
                fields = &j;
                return;
            }
        }
        // True for objects and arrays alike; iterating an object goes through its values, so nodes
        // and component lists are searched the same way.
        if (j.is_structured())
            for (const auto& child : j) find(child);
    };
    find(player);
    // Stops the test before the pointer is used if the template holds no AI movement.
    ASSERT_NE(fields, nullptr);
    AIMovement movement;
    movement.Load(*fields);
    // A trigger distance of 0 means the player's sprint to cover does not begin with a roll, as
    // the sprint cases above show; the default would be 2.
    EXPECT_FLOAT_EQ(movement.RollTriggerDistance, 0.0f);
    EXPECT_FLOAT_EQ(movement.RollUnobstructedDistance, 3.0f);
    EXPECT_FLOAT_EQ(movement.StoppingDistance, 0.15f);
    EXPECT_FLOAT_EQ(movement.CircleDelay, 2.0f);
}

}  // namespace
}  // namespace game::test
