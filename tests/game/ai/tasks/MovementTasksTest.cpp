/*
 * Checks the movement tasks of the AI graphs by running one task at a time on an agent and
 * watching where it heads, where it stands and how its runs end. A test fills the world's point
 * lists, starts the task with RunTask, advances time with Frame and reads Ends, a string that
 * gains "S" or "F" as runs finish. RestartBehaviour begins the next run on the same owner, so
 * tests that restart in a loop see the order or bag a task carries from run to run. The points,
 * groups and anchors live in the shared world and have to be set before the run that reads them.
 * The fixture adds a wave number that tests change mid-run.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/ai/TaskRegistry.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/Util.h"
#include "game/ai/tasks/ActorPatrol.h"
#include "game/ai/tasks/ActorTeleport.h"
#include "game/ai/tasks/CloseToTarget.h"
#include "game/ai/tasks/SetAngleYOffset.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

/// The task fixture with point tables and a wave of its own.
class MovementTasksTest : public TaskFixture {
protected:
    // The base fixture is set up first. The lambda captures the fixture itself, not the number, so
    // a test that assigns to wave changes what the next query returns without installing the
    // source again.
    void SetUp() override {
        TaskFixture::SetUp();
        GameDataManager::CurrentSubLevelSource = [this] { return wave; };
    }
    // The source is static and holds a pointer to this fixture, which dies after the test.
    // Clearing it here keeps a later caller from reading a wave in a destroyed object.
    void TearDown() override {
        GameDataManager::CurrentSubLevelSource = nullptr;
        TaskFixture::TearDown();
    }

    static engine::Handle<engine::Node> Point(glm::vec3 position) {
        engine::Node* node = engine::Node::Create("Point");
        node->SetPosition(position);
        return engine::Handle<engine::Node>(node);
    }
    // The order of the positions becomes the order of the list, so an index into the vector a test
    // passes also names the same point in the world's list. Aimed relies on this.
    static NodeList Points(const std::vector<glm::vec3>& positions) {
        NodeList points;
        for (glm::vec3 p : positions) points.push_back(Point(p));
        return points;
    }
    // Works only for a motor whose node carries an AIMovement, because the result of GetComponent
    // is used unchecked. Motors made with Agent have one; the plain mover from Spawn does not.
    static glm::vec3 Destination(CharacterMotor* motor) {
        return motor->GetNode()->GetComponent<AIMovement>()->Destination();
    }
    /// The index of the point nearest to where the agent is headed (or stands), -1 when none is near.
    static int Aimed(const std::vector<glm::vec3>& points, glm::vec3 at) {
        // Returns the first point within 0.2, which is also the nearest as long as the points lie
        // well apart. The lists checked with it here have more than 14 between any two points, so
        // at most one can match.
        for (size_t i = 0; i < points.size(); ++i)
            if (Flat(points[i], at) < 0.2f) return static_cast<int>(i);
        return -1;
    }

    // Starts at 0 in every test, since gtest builds a new fixture for each one.
    int wave = 0;
};

// Neighbours are about 14.1 apart and opposite points 20, far beyond the 0.2 that Aimed allows, so
// a position never matches two indices.
const std::vector<glm::vec3> kSquare = {
    {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, {-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}};

// ---- ActorPatrol --------------------------------------------------------------------------------------

TEST_F(MovementTasksTest, ProgressivePatrolStartsAtPointTwoAndGoesRound) {
    world->EnemyPatrolPoints = Points(kSquare);
    CharacterMotor* agent = Agent();
    engine::GraphOwner* owner = RunTask(agent, "ActorPatrol", {{"patrolMode", 0}});
    std::vector<int> visited;
    // One frame is enough for the task to order its destination, and the restart comes long before
    // the agent arrives. The index therefore advances per run, not per arrival: 2, 3, then round
    // to 0, 1 and 2. Runs cut short by a restart add nothing to Ends.
    for (int run = 0; run < 5; ++run) {
        Frame();
        visited.push_back(Aimed(kSquare, Destination(agent)));
        owner->RestartBehaviour();
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 0, 1, 2}));
    EXPECT_EQ(Ends(agent), "");
}

TEST_F(MovementTasksTest, RandomPatrolDrawsEveryPointOnceABag) {
    world->EnemyPatrolPoints = Points(kSquare);
    CharacterMotor* agent = Agent();
    engine::GraphOwner* owner = RunTask(agent, "ActorPatrol", nlohmann::json::object());  // Random by default
    std::vector<int> counts(4, 0);
    // Eight runs over four points empty the bag exactly twice, so the counts are 2 each whatever
    // order is drawn. A number of runs that is not a multiple of four would leave the counts to
    // chance.
    for (int run = 0; run < 8; ++run) {
        Frame();
        const int index = Aimed(kSquare, Destination(agent));
        // Stops the test when the destination matches no point; otherwise -1 cast to size_t would
        // index far outside counts.
        ASSERT_GE(index, 0);
        ++counts[static_cast<size_t>(index)];
        owner->RestartBehaviour();
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(MovementTasksTest, ALonePointStaysOnlyWhenTheNavmeshReachesIt) {
    Navmesh();
    struct Case {
        glm::vec3 point;
        const char* ends;
    };
    // With a single point there is nowhere else to go round to. The ground point keeps the run
    // going, while the one ten units up cannot be reached on the navmesh and ends the run with a
    // failure.
    for (const Case& c : {Case{{4.0f, 0.0f, 4.0f}, ""}, Case{{4.0f, 10.0f, 4.0f}, "F"}}) {
        SCOPED_TRACE(c.ends);
        world->EnemyPatrolPoints = Points({c.point});
        CharacterMotor* agent = Agent();
        RunTask(agent, "ActorPatrol", {{"patrolMode", 0}});
        Frame();
        EXPECT_EQ(Ends(agent), c.ends);
    }
}

TEST_F(MovementTasksTest, KeepModeCirclesWithoutEverSucceeding) {
    world->EnemyPatrolPoints = Points(kSquare);
    CharacterMotor* agent = Agent(kSquare[2]);  // standing on the first point chosen
    // The mode comes from a blackboard variable of the mode's own type.
    RunTask(agent, "ActorPatrol", {{"patrolMode", {{"link", "Mode"}}}, {"keepDistance", 0.5}},
            {{"Mode", {{"type", "ActorPatrol.PatrolMode"}, {"value", 2}}}});
    // The agent already stands on point 2, so it counts as arrived at once. Within three frames
    // the task has moved on to point 3 by itself, with no restart and no "S", which is what sets
    // this mode apart.
    Frame(3);
    EXPECT_EQ(Ends(agent), "");
    EXPECT_EQ(Aimed(kSquare, Destination(agent)), 3);
}

TEST_F(MovementTasksTest, KeepModeSucceedsAtStartOnATeleportPoint) {
    world->EnemyPatrolPoints = Points(kSquare);
    CharacterMotor* agent = Agent();
    // The flag makes the keep mode place the agent on its first point and succeed instead of
    // walking. The task clears the flag as it uses it, so a later run would not be sent there the
    // same way.
    agent->IsTeleportPoint = true;
    RunTask(agent, "ActorPatrol", {{"patrolMode", 2}});
    Frame(2);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_EQ(Aimed(kSquare, agent->GetNode()->Position()), 2);  // placed on the point
    EXPECT_FALSE(agent->IsTeleportPoint);
}

TEST_F(MovementTasksTest, APointOnAnotherHeightIsReachedByTeleportAndFailsTheRun) {
    for (bool boss : {false, true}) {
        SCOPED_TRACE(boss ? "boss" : "soldier");
        const glm::vec3 high(5.0f, 1.0f, 0.0f);
        // The patrol starts from index 2, and with only two points that wraps round to 0, the high
        // one. The agent's height differs from it by 1.
        world->EnemyPatrolPoints = Points({high, {-5.0f, 0.0f, 0.0f}});  // the first run takes point 0
        CharacterMotor* agent = Agent();
        if (boss) {
            // The record is held through a shared pointer, so setting IsBoss in place would reach
            // any other actor holding the same one. The copy keeps the change to this agent.
            auto info = std::make_shared<ActorInfo>(*agent->Actor()->Info);
            info->IsBoss = true;
            agent->Actor()->Info = info;
        }
        RunTask(agent, "ActorPatrol", {{"patrolMode", 0}});
        Frame(2);
        EXPECT_EQ(Ends(agent), "F");
        // Both kinds fail the run, but only the soldier is moved. The distance check after it uses
        // glm::distance, which includes height, so it also proves that the soldier was lifted to y
        // 1.
        EXPECT_EQ(Recorder(agent)->Count("teleport"), boss ? 0 : 1);
        if (!boss) {
            EXPECT_LT(glm::distance(agent->GetNode()->Position(), high), 0.05f);
        }
    }
}

TEST_F(MovementTasksTest, ANewWaveFailsARunningPatrolAndRebuildsItsPoints) {
    world->EnemyPatrolPoints = Points(kSquare);
    CharacterMotor* agent = Agent();
    engine::GraphOwner* owner = RunTask(agent, "ActorPatrol", {{"patrolMode", 0}});
    Frame(2);
    EXPECT_EQ(Ends(agent), "");
    // The patrol was started under wave 0 and is still running. The changed number alone makes it
    // fail on the next frame.
    wave = 1;
    Frame();
    EXPECT_EQ(Ends(agent), "F");
    // The next run starts on the rebuilt list, from point 2 again.
    owner->RestartBehaviour();
    Frame();
    // Index 2 shows that the progress was reset with the list; had it carried on, the second run
    // would aim at point 3. Ends still holds the single "F" because the rebuilt patrol has taken
    // in the new wave.
    EXPECT_EQ(Aimed(kSquare, Destination(agent)), 2);
    EXPECT_EQ(Ends(agent), "F");
}

TEST_F(MovementTasksTest, BossPatrolsKeepTheirPointsAndPatrolOnAfterANewWave) {
    world->BossPatrolPoints = Points(kSquare);
    // These points lie away from the square, so a boss patrol that wrongly used the common list
    // would give -1 from Aimed instead of an index.
    world->EnemyPatrolPoints = Points({{30.0f, 0.0f, 30.0f}, {-30.0f, 0.0f, 30.0f}});
    CharacterMotor* agent = Agent();
    engine::GraphOwner* owner = RunTask(agent, "ActorPatrol", {{"patrolMode", 0}, {"IsBoss", true}});
    Frame();
    EXPECT_EQ(Aimed(kSquare, Destination(agent)), 2);
    wave = 1;
    Frame();
    EXPECT_EQ(Ends(agent), "F");
    // The run after the wave change walks on over the boss points instead of failing again.
    owner->RestartBehaviour();
    Frame(3);
    EXPECT_EQ(Ends(agent), "F");
    // The boss patrol goes on from 2 to 3, unlike the common patrol, which returns to 2 after a
    // new wave.
    EXPECT_EQ(Aimed(kSquare, Destination(agent)), 3);
}

TEST_F(MovementTasksTest, GroupPatrolFollowsTheGroupIndexAndFailsOnAMissingGroup) {
    const std::vector<glm::vec3> groupB = {{0.0f, 0.0f, 20.0f}, {20.0f, 0.0f, 20.0f}};
    world->BossPatrolGroupPoints = {Points(kSquare), Points(groupB)};
    struct Case {
        int group;
        const char* ends;
    };
    // Two groups exist, so 1 is the last valid index, 2 is just past the end and -1 lies before
    // the start. Both bad indices must fail the run instead of reading outside the list. Group 1
    // has two points, so the first run takes its point 0.
    for (const Case& c : {Case{1, ""}, Case{2, "F"}, Case{-1, "F"}}) {
        SCOPED_TRACE(c.group);
        CharacterMotor* agent = Agent();
        RunTask(agent, "ActorPatrol",
                {{"patrolMode", 0}, {"IsGroupPoints", true}, {"GroupIndex", {{"link", "Group"}}}},
                {{"Group", {{"type", "int"}, {"value", c.group}}}});
        Frame();
        EXPECT_EQ(Ends(agent), c.ends);
        if (c.group == 1) {
            EXPECT_EQ(Aimed(groupB, Destination(agent)), 0);
        }
    }
}

TEST_F(MovementTasksTest, AGonePointWarnsAndFails) {
    NodeList points = Points(kSquare);
    world->EnemyPatrolPoints = points;
    CharacterMotor* agent = Agent();
    // The capture has to exist before the task runs, or the warning would be missed.
    engine::LogCapture log;
    // Point 2 is the one the first progressive run picks, so the gone handle is met at once. The
    // list keeps its four entries; only the node behind the third is gone.
    engine::Object::Destroy(points[2].Get());
    Step();
    RunTask(agent, "ActorPatrol", {{"patrolMode", 0}});
    Frame();
    EXPECT_EQ(Ends(agent), "F");
    EXPECT_TRUE(log.Contains("[Execution] List game object is null on Patrol Action Task."));
}

TEST_F(MovementTasksTest, ChangePatrolGroupCyclesTheGroups) {
    // Three empty groups are enough, as the task depends on the number of groups and not on their
    // points. From 0 the index goes to 1, 2, back to 0 and then 1.
    world->BossPatrolGroupPoints.resize(3);
    CharacterMotor* agent = Agent();
    engine::GraphOwner* owner = RunTask(agent, "ChangePatrolGroup", {{"GroupIndex", {{"link", "Group"}}}},
                                        {{"Group", {{"type", "int"}, {"value", 0}}}});
    std::vector<int> seen;
    for (int run = 0; run < 4; ++run) {
        Frame();
        // The fallback -9 is never an expected index, so a missing variable cannot pass for a
        // result.
        seen.push_back(agent->CommonBlackboard->GetValue<int>("Group", -9));
        owner->RestartBehaviour();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    world->BossPatrolGroupPoints.clear();  // no groups: the index just counts up
    // The last restart in the loop left a run to be carried out, and this frame performs it: 1
    // becomes 2. With no groups there is no count to wrap around, so the index is left unwrapped.
    Frame();
    EXPECT_EQ(agent->CommonBlackboard->GetValue<int>("Group", -9), 2);
}

TEST_F(MovementTasksTest, PresetPatrolPointsAndTheFoundPlayerRebuild) {
    // The preset spawn point's own points, the point itself, then the common ones: the first progressive
    // run takes point 2 of that list, the preset point.
    world->PatrolPoints[7] = Points({{10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}});
    world->PatrolPoints[8] = Points({{30.0f, 0.0f, 30.0f}});
    world->PresetPointDic[7] = Point({-10.0f, 0.0f, 0.0f});
    world->EnemyPatrolPoints = Points({{0.0f, 0.0f, -10.0f}});
    CharacterMotor* agent = Agent();
    // The id ties the agent to both PatrolPoints[7] and PresetPointDic[7]. List 8 belongs to
    // another spawn point and joins the patrol only after the player is found.
    agent->Actor()->SpawnPresetPointId = 7;
    engine::GraphOwner* owner = RunTask(agent, "ActorPatrol",
                                        {{"patrolMode", 0},
                                         {"UsePresetPatrolPoints", true},
                                         {"AddPresetPoint", true},
                                         {"AddNormalPatrolPoints", true}});
    Frame();
    EXPECT_LT(Flat(Destination(agent), {-10.0f, 0.0f, 0.0f}), 0.01f);
    // Once the enemies found the player the patrol spans every preset list and the common points:
    // {10,0,0}, {0,0,10}, {30,0,30}, {0,0,-10}, again from point 2.
    world->SetHasFoundPlayer(true);
    // Without a rebuild this run would go on to index 3 of the old list, {0,0,-10}. Aiming at
    // {30,0,30} shows that the list was replaced and the progress started over.
    owner->RestartBehaviour();
    Frame();
    EXPECT_LT(Flat(Destination(agent), {30.0f, 0.0f, 30.0f}), 0.01f);
    owner->RestartBehaviour();
    Frame();
    EXPECT_LT(Flat(Destination(agent), {0.0f, 0.0f, -10.0f}), 0.01f);
    EXPECT_EQ(Ends(agent), "");
}

TEST_F(MovementTasksTest, ModeSettingsTakeANumberWithinTheirRange) {
    // Wraps the setting in the smallest tree that can be validated, a single root task, and
    // returns the problems found. An empty list means the value was accepted.
    auto problems = [](const char* type, const char* setting, int value) {
        nlohmann::json graph = {{"kind", "BehaviourTree"},
                                {"root", {{"type", type}, {"settings", {{setting, value}}}}}};
        return engine::GraphLibrary::Validate(graph, "Test/Modes");
    };
    EXPECT_TRUE(problems("ActorPatrol", "patrolMode", 2).empty());
    EXPECT_TRUE(problems("ActorTeleport", "teleportMode", 0).empty());
    const auto patrol = problems("ActorPatrol", "patrolMode", 3);
    // Has to be an ASSERT, because the next check reads patrol[0], which does not exist in an
    // empty list.
    ASSERT_EQ(patrol.size(), 1u);
    EXPECT_NE(patrol[0].find("setting \"patrolMode\": bad value 3 (out of range 0 to 2)"), std::string::npos)
        << patrol[0];
    const auto teleport = problems("ActorTeleport", "teleportMode", -1);
    ASSERT_EQ(teleport.size(), 1u);
    EXPECT_NE(teleport[0].find("bad value -1 (out of range 0 to 1)"), std::string::npos) << teleport[0];

    // The bad value is dropped for the default, Random.
    world->EnemyPatrolPoints = Points(kSquare);
    CharacterMotor* agent = Agent();
    engine::GraphOwner* owner = RunTask(agent, "ActorPatrol", {{"patrolMode", 9}});
    std::vector<int> counts(4, 0);
    // Four runs over four points are exactly one bag, so each point is drawn once in whatever
    // order.
    for (int run = 0; run < 4; ++run) {
        Frame();
        const int index = Aimed(kSquare, Destination(agent));
        ASSERT_GE(index, 0);
        ++counts[static_cast<size_t>(index)];
        owner->RestartBehaviour();
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1}));
}

// ---- ActorTeleport ------------------------------------------------------------------------------------

TEST_F(MovementTasksTest, TeleportGoesToTheNextPointInOrder) {
    world->EnemyTeleportPoints = Points(kSquare);
    CharacterMotor* agent = Agent({3.0f, 0.0f, 3.0f});
    engine::GraphOwner* owner = RunTask(agent, "ActorTeleport", {{"teleportMode", 0}});
    std::vector<int> visited;
    // The teleport order starts at point 0, unlike the patrol, which starts at 2. Two frames let a
    // run finish, so here the agent's own position is compared, not a destination, and each run
    // adds an "S".
    for (int run = 0; run < 3; ++run) {
        Frame(2);
        visited.push_back(Aimed(kSquare, agent->GetNode()->Position()));
        owner->RestartBehaviour();
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Ends(agent), "SSS");
}

TEST_F(MovementTasksTest, TeleportBagIsRefilledForAShorterList) {
    world->EnemyTeleportPoints = Points({{10.0f, 0.0f, 0.0f},
                                         {0.0f, 0.0f, 10.0f},
                                         {-10.0f, 0.0f, 0.0f},
                                         {0.0f, 0.0f, -10.0f},
                                         {10.0f, 0.0f, 10.0f}});
    CharacterMotor* agent = Agent({3.0f, 0.0f, 3.0f});
    engine::GraphOwner* owner = RunTask(agent, "ActorTeleport", nlohmann::json::object());  // Random
    Frame(2);
    // One of five indices has been drawn, so four remain in the bag. At least two of those are 2
    // or higher and would lie past the end of the two-point list set next; the task has to refill
    // the bag for the new length.
    owner->RestartBehaviour();
    const std::vector<glm::vec3> two = {{20.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}};
    world->EnemyTeleportPoints = Points(two);
    for (int run = 0; run < 6; ++run) {
        Frame(2);
        EXPECT_GE(Aimed(two, agent->GetNode()->Position()), 0) << "run " << run;
        owner->RestartBehaviour();
    }
    // One run on the long list and six on the short one make seven successes.
    EXPECT_EQ(Ends(agent), "SSSSSSS");
}

TEST_F(MovementTasksTest, TeleportWithoutPointsFails) {
    CharacterMotor* agent = Agent();
    RunTask(agent, "ActorTeleport", {{"UsePatrolPoints", true}});
    Frame();
    EXPECT_EQ(Ends(agent), "F");
}

// ---- CloseToTarget ------------------------------------------------------------------------------------

TEST_F(MovementTasksTest, CloseToTargetGivesUpWithSuccessAfterItsDuration) {
    CharacterMotor* agent = Agent();
    // The target is 60 away, too far to reach in half a second, so the later "S" can only come
    // from the duration running out. The final check, still more than 50 apart, confirms that the
    // agent never arrived.
    CharacterMotor* player = Player({0.0f, 0.0f, 60.0f});
    SetTarget(agent, player);
    RunTask(agent, "CloseToTarget",
            {{"TargetMotor", {{"link", "Target"}}}, {"UseDuration", true}, {"Duration", 0.5}});
    Frame();
    EXPECT_EQ(Ends(agent), "");
    EXPECT_LT(Flat(Destination(agent), player->GetNode()->Position()), 0.01f);
    Frame(40);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_GT(Flat(agent->GetNode()->Position(), player->GetNode()->Position()), 50.0f);
}

TEST_F(MovementTasksTest, CloseToTargetEndsOnArrivalAndFailsOnALostTarget) {
    CharacterMotor* agent = Agent();
    // At 1.5 the target is already inside the keepDistance of 2, so the run succeeds on its first
    // frame without walking. Moved to 30 away, the same target keeps the second run going until it
    // dies, which turns that run into a failure.
    CharacterMotor* player = Player({0.0f, 0.0f, 1.5f});
    SetTarget(agent, player);
    engine::GraphOwner* owner =
        RunTask(agent, "CloseToTarget", {{"TargetMotor", {{"link", "Target"}}}, {"keepDistance", 2.0}});
    Frame();
    EXPECT_EQ(Ends(agent), "S");
    player->GetNode()->SetPosition({0.0f, 0.0f, 30.0f});
    owner->RestartBehaviour();
    Frame();
    EXPECT_EQ(Ends(agent), "S");
    player->IsAlive = false;
    Frame();
    EXPECT_EQ(Ends(agent), "SF");
}

TEST_F(MovementTasksTest, CloseToTargetWaitsForAClearLineWhenAsked) {
    for (bool untile : {false, true}) {
        SCOPED_TRACE(untile);
        // The second case is set up 20 farther along z because the agent, player and wall of the
        // first are still in the scene.
        const float z = untile ? 20.0f : 0.0f;
        CharacterMotor* agent = Agent({0.0f, 0.0f, z});
        CharacterMotor* player = Player({0.0f, 0.0f, z + 3.0f});
        // The wall stands halfway between the two, who are 3 apart and so within the keepDistance
        // of 5. Distance alone would end the run; with UntileRaycast set, the blocked line holds
        // it open.
        Box("Wall", {0.0f, 1.0f, z + 1.5f}, {4.0f, 4.0f, 0.2f});
        SetTarget(agent, player);
        RunTask(agent, "CloseToTarget",
                {{"TargetMotor", {{"link", "Target"}}}, {"keepDistance", 5.0}, {"UntileRaycast", untile}});
        Frame(3);
        EXPECT_EQ(Ends(agent), untile ? "" : "S");
    }
}

TEST_F(MovementTasksTest, Labels) {
    CharacterMotor* agent = Agent();
    CharacterMotor* player = Player({0.0f, 0.0f, 5.0f});
    player->GetNode()->SetName("Hero");

    ActorPatrol patrol;
    EXPECT_EQ(patrol.Label(), "Random Patrol");
    ActorTeleport teleport;
    EXPECT_EQ(teleport.Label(), "Random Teleport");

    CloseToTarget close;
    EXPECT_EQ(close.Label(), "Close To Target");
    nlohmann::json settings = {{"TargetMotor", {{"link", "Target"}}}};
    std::vector<std::string> problems;
    // Fields is called twice on the same task: first over the JSON settings, which gives the link
    // to "Target", then over the blackboard, which ties that link to the actual variable.
    engine::TaskFields reading(&settings, &problems, "");
    close.Fields(reading);
    engine::TaskFields binding(agent->CommonBlackboard.Get(), &problems, "");
    close.Fields(binding);
    EXPECT_EQ(close.Label(), "Close To Target");  // empty
    // The target is set after binding, and the label changes without another call to Fields, so
    // the label reads the variable as it is at that moment.
    SetTarget(agent, player);
    EXPECT_EQ(close.Label(), "Close To Hero");
    EXPECT_TRUE(problems.empty());

    SetAngleYOffset turn;
    // The angle is a plain value and not a link, so reading the settings is enough and no pass
    // over the blackboard is needed.
    nlohmann::json angle = {{"AngleYOffset", 22.5}};
    engine::TaskFields readAngle(&angle, &problems, "");
    turn.Fields(readAngle);
    EXPECT_EQ(turn.Label(), "Set Angle Y Offset 22.5");
}

// ---- small tasks --------------------------------------------------------------------------------------

TEST_F(MovementTasksTest, TasksThatMoveFailWithoutAnAIMovement) {
    // Filled so that an empty list cannot be the reason why ActorPatrol fails.
    world->EnemyPatrolPoints = Points(kSquare);
    for (const char* type :
         {"ActorPatrol", "CloseToTarget", "StopMove", "ForceStopMove", "DisableMovement"}) {
        SCOPED_TRACE(type);
        CharacterMotor* mover = Spawn({2.0f, 0.0f, 2.0f});  // the plain mover has no AI movement
        CharacterMotor* player = Player({0.0f, 0.0f, 20.0f});
        SetTarget(mover, player);
        RunTask(mover, type, nlohmann::json::object());
        Frame();
        EXPECT_EQ(Ends(mover), "F");
    }
}

TEST_F(MovementTasksTest, StopAndDisableMovement) {
    for (const char* type : {"StopMove", "ForceStopMove"}) {
        SCOPED_TRACE(type);
        CharacterMotor* agent = Agent();
        AIMovement* movement = agent->GetNode()->GetComponent<AIMovement>();
        // Gives the task a run in progress to stop; without it, a mode of none afterwards would
        // prove nothing.
        movement->ToRunTo({0.0f, 0.0f, 30.0f});
        Frame();
        RunTask(agent, type, nlohmann::json::object());
        Frame();
        EXPECT_EQ(Ends(agent), "S");
        EXPECT_EQ(movement->CurrentMode(), AIMovement::Mode::none);
    }
    CharacterMotor* agent = Agent({5.0f, 0.0f, 0.0f});
    auto* obstacle = agent->GetNode()->AddComponent<engine::NavMeshObstacle>();
    // Switched off first, so that finding it enabled later shows the task's work. Afterwards the
    // agent no longer steers itself: its body is kinematic and the carving obstacle marks its
    // place in the navmesh.
    obstacle->SetEnabled(false);
    RunTask(agent, "DisableMovement", nlohmann::json::object());
    Frame();
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_FALSE(agent->GetNode()->GetComponent<AIMovement>()->Enabled());
    EXPECT_TRUE(agent->Body()->IsKinematic());
    EXPECT_TRUE(obstacle->Enabled());
    EXPECT_TRUE(obstacle->Carving());
}

TEST_F(MovementTasksTest, GetPathPointAppendsAtEveryRun) {
    engine::Handle<engine::Node> gate = Point({3.0f, 0.0f, 3.0f});
    world->Anchors["Gate"] = gate;
    CharacterMotor* agent = Agent();
    // Declares the blackboard variable the task writes to. It lives outside the task, so its
    // contents survive the restart.
    nlohmann::json list = {{"List", {{"type", "NodeList"}}}};
    engine::GraphOwner* owner = RunTask(
        agent, "GetPathPoint",
        {{"PathPointNames", nlohmann::json::array({"Gate", "Roof"})}, {"targetList", {{"link", "List"}}}},
        list);
    Frame();
    owner->RestartBehaviour();
    Frame();
    EXPECT_EQ(Ends(agent), "SS");
    const NodeList points = agent->CommonBlackboard->GetValue<NodeList>("List");
    ASSERT_EQ(points.size(), 4u);
    for (size_t i = 0; i < points.size(); ++i)  // "Roof" is no anchor: the world's own object stands in
        EXPECT_EQ(points[i].Get(), i % 2 == 0 ? gate.Get() : world->GetNode()) << i;

    CharacterMotor* other = Agent();
    // With no names given there is nothing to look up, and the run fails.
    RunTask(other, "GetPathPoint", {{"targetList", {{"link", "List"}}}}, list);
    Frame();
    EXPECT_EQ(Ends(other), "F");
}

TEST_F(MovementTasksTest, TeleportCoverFailsWithoutAFreeCover) {
    CharacterMotor* agent = Agent();
    RunTask(agent, "TeleportCover", nlohmann::json::object());
    Frame();
    EXPECT_EQ(Ends(agent), "F");
}

TEST_F(MovementTasksTest, CrouchHoldsForItsDuration) {
    CharacterMotor* agent = Agent();
    // Equal bounds fix the duration at 0.3, so the frame counts decide the result: two frames fall
    // short of it, and thirty more go past it.
    RunTask(agent, "Crouch", {{"DurationMin", 0.3}, {"DurationMax", 0.3}});
    Frame(2);
    EXPECT_EQ(Ends(agent), "");
    EXPECT_TRUE(agent->IsCrouching());
    Frame(30);
    EXPECT_EQ(Ends(agent), "S");
}

TEST_F(MovementTasksTest, TakeDodgeEndsWithTheRoll) {
    CharacterMotor* agent = Agent();
    RunTask(agent, "TakeDodge", nlohmann::json::object());
    Frame();
    EXPECT_TRUE(agent->IsRolling());
    EXPECT_EQ(Ends(agent), "");
    // The roll has to finish first; the run succeeds when it is over, not when it begins.
    Frame(60);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_FALSE(agent->IsRolling());
}

TEST_F(MovementTasksTest, SetAngleYOffsetTurnsTheFireBaseOrTheOwnNode) {
    // The graph is ticked by hand: the motor's late update would steer its own node back to its body
    // target. Without a "Fire_Base" node the actor's fire base is its own node.
    for (bool useFireBase : {false, true}) {
        SCOPED_TRACE(useFireBase);
        CharacterMotor* agent = Agent();
        engine::GraphOwner* owner =
            RunTask(agent, "SetAngleYOffset", {{"AngleYOffset", 30.0}, {"UseFireBase", useFireBase}});
        owner->Tick();
        owner->RestartBehaviour();
        owner->Tick();
        EXPECT_EQ(Ends(agent), "SS");
        // Two runs of 30 give 60, so the offset is added to the current angle and does not set it.
        EXPECT_NEAR(agent->GetNode()->LocalEulerAngles().y, 60.0f, 0.01f);
    }
    CharacterMotor* agent = Agent();
    engine::Node* fireBase = engine::Node::Create("Turret", agent->GetNode());
    // The node is named "Turret", so it is assigned as the fire base by hand. Now the child turns
    // and the agent's own node stays at 0.
    agent->Actor()->FireBase = engine::Handle<engine::Node>(fireBase);
    RunTask(agent, "SetAngleYOffset", {{"AngleYOffset", -45.0}, {"UseFireBase", true}})->Tick();
    EXPECT_EQ(Ends(agent), "S");
    // An Euler angle of -45 may be read back as 315, so the angle is brought into signed range
    // before it is compared.
    EXPECT_NEAR(Util::ClampAngle(fireBase->LocalEulerAngles().y), -45.0f, 0.01f);
    EXPECT_NEAR(Util::ClampAngle(agent->GetNode()->LocalEulerAngles().y), 0.0f, 0.01f);
}

}  // namespace
}  // namespace game::test
