#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"

namespace engine {
namespace {

// A 20 x 20 floor (top at y = 0, x and z in -10..10) with a wall along x = 0 from z = -10 to z = 5.
// Walking from (-5, 0, -5) to (5, 0, -5) has to go round the wall's end at z = 5.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Box("floor", {0, -0.5f, 0}, {20, 1, 20}, NavMesh::WalkableArea);
        Box("wall", {0, 1.5f, -2.5f}, {0.5f, 3, 15}, NavMesh::NotWalkableArea);
    }

    NavMeshSource* Box(const char* name, glm::vec3 position, glm::vec3 size, int area) {
        Node* node = Node::Create(name);
        node->SetPosition(position);
        auto* source = node->AddComponent<NavMeshSource>();
        source->SetSize(size);
        source->SetArea(area);
        return source;
    }

    NavMeshSurface* Bake() {
        surface = Node::Create("navmesh")->AddComponent<NavMeshSurface>();
        return surface;
    }

    NavMeshAgent* Agent(glm::vec3 position) {
        Node* node = Node::Create("agent");
        node->SetPosition(position);
        return node->AddComponent<NavMeshAgent>();
    }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) loop.Step();
    }

    FrameLoop loop;
    NavMeshSurface* surface = nullptr;
};

TEST_F(NavigationTest, PathGoesRoundTheWallAndIsPartialWhenTheGoalIsCutOff) {
    ASSERT_TRUE(Bake()->IsBuilt());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_NEAR(path.Corners().front().x, -5.0f, 0.05f);
    EXPECT_NEAR(path.Corners().back().x, 5.0f, 0.05f);
    for (size_t i = 1; i + 1 < path.Corners().size(); ++i) EXPECT_GT(path.Corners()[i].z, 5.0f);
    EXPECT_GT(path.Length(), 20.0f);

    // Close the gap at the wall's end: the right half is cut off, the path ends at the wall.
    Box("gate", {0, 1.5f, 7.5f}, {0.5f, 3, 5}, NavMesh::NotWalkableArea);
    ASSERT_TRUE(surface->Build());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.Corners().back().x, 0.0f);
}

TEST_F(NavigationTest, OffMeshPointsAndMissingMeshGiveAStatusNotACrash) {
    NavMeshPath path;
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::IsBuilt());
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::Raycast({0, 0, 0}, {1, 0, 1}, hit, NavMesh::AllAreas));

    Bake();
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {50, 0, 50}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.Corners().empty());
    EXPECT_FALSE(NavMesh::CalculatePath({50, 0, 50}, {-5, 0, -5}, NavMesh::AllAreas, path));
}

TEST_F(NavigationTest, SampleFindsTheNearestPointWithinTheRadiusOnTheMaskedAreas) {
    Box("mud", {-5, 0.0f, 5}, {4, 0.2f, 4}, 3);  // a raised patch of area 3 on the left half
    Bake();
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 3, -5}, hit, 4, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_NEAR(hit.distance, 3.0f, 0.15f);
    EXPECT_EQ(hit.mask, 1 << NavMesh::WalkableArea);
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 3, -5}, hit, 2, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);

    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0.5f, 5}, hit, 1, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0.5f, 5}, hit, 3, ~(1 << 3)));
    EXPECT_EQ(hit.mask, 1 << NavMesh::WalkableArea);
    EXPECT_GT(glm::distance(glm::vec2(hit.position.x, hit.position.z), glm::vec2(-5, 5)), 1.5f);
}

TEST_F(NavigationTest, RaycastStopsAtTheWallAndPassesInTheOpen) {
    Bake();
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::Raycast({-5, 0, -5}, {5, 0, -5}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -0.75f, 0.2f);  // the wall's face less the agent radius
    EXPECT_NEAR(hit.distance, 4.25f, 0.2f);
    EXPECT_LT(hit.normal.x, -0.9f);

    EXPECT_FALSE(NavMesh::Raycast({-5, 0, -5}, {-5, 0, 5}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.z, 5.0f, 1e-3f);
}

TEST_F(NavigationTest, AgentReachesItsGoalAndStopsAtItsStoppingDistance) {
    Bake();
    for (float stopping : {0.0f, 2.0f}) {
        SCOPED_TRACE(stopping);
        NavMeshAgent* agent = Agent({-5, 0, -5});
        agent->SetStoppingDistance(stopping);
        Steps(1);
        ASSERT_TRUE(agent->IsOnNavMesh());
        ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
        EXPECT_TRUE(agent->PathPending());
        Steps(2);
        EXPECT_FALSE(agent->PathPending());
        EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
        EXPECT_GT(agent->RemainingDistance(), 20.0f);
        EXPECT_GE(agent->Path().Corners().size(), 3u);
        Steps(60 * 15);
        EXPECT_TRUE(agent->HasPath());
        EXPECT_LE(agent->RemainingDistance(), stopping + 0.3f);
        const float toGoal = glm::distance(agent->GetNode()->Position(), glm::vec3(5, 0, -5));
        EXPECT_NEAR(toGoal, stopping, 0.3f);
        EXPECT_LT(glm::length(agent->Velocity()), 0.05f);
        EXPECT_GT(agent->GetNode()->Position().x, 0.0f);
        Object::Destroy(agent->GetNode());
        Steps(1);
    }
}

TEST_F(NavigationTest, AgentTowardACutOffGoalEndsPartialAndAnOffMeshAgentRefusesDestinations) {
    Box("gate", {0, 1.5f, 7.5f}, {0.5f, 3, 5}, NavMesh::NotWalkableArea);
    Bake();
    NavMeshAgent* agent = Agent({-5, 0, -5});
    NavMeshAgent* stray = Agent({40, 0, 40});
    Steps(1);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    Steps(60 * 8);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(agent->GetNode()->Position().x, 0.0f);

    LogCapture log;
    EXPECT_FALSE(stray->IsOnNavMesh());
    EXPECT_FALSE(stray->SetDestination({0, 0, 0}));
    EXPECT_TRUE(log.Contains("SetDestination needs an agent placed on a navmesh"));
    EXPECT_FALSE(stray->HasPath());
    EXPECT_EQ(stray->RemainingDistance(), 0.0f);
    EXPECT_FALSE(stray->Warp({60, 0, 60}));
    ASSERT_TRUE(stray->Warp({-5, 0.5f, 0}));
    EXPECT_TRUE(stray->IsOnNavMesh());
    EXPECT_NEAR(stray->GetNode()->Position().y, 0.0f, 0.15f);
    EXPECT_TRUE(stray->SetDestination({-5, 0, 5}));
}

TEST_F(NavigationTest, CarvedObstacleMakesThePathGoRoundAndLeavesWhenCarvingStops) {
    Bake();
    ASSERT_GT(surface->TileCount(), 1);
    Node* block = Node::Create("block");
    block->SetPosition({-5, 1, 0});
    auto* obstacle = block->AddComponent<NavMeshObstacle>();
    obstacle->SetSize({6, 2, 1});
    NavMeshPath path;

    Steps(1);  // carving off: the mesh stays as it was
    EXPECT_FALSE(obstacle->IsCarved());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);

    obstacle->SetCarving(true);
    Steps(1);
    EXPECT_TRUE(obstacle->IsCarved());
    EXPECT_GT(surface->TilesRebuilt(), 0);
    EXPECT_LT(surface->TilesRebuilt(), surface->TileCount());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.Corners().size(), 3u);
    const glm::vec3 turn = path.Corners()[1];
    EXPECT_TRUE(turn.x < -8.0f || turn.x > -2.0f) << turn.x;

    block->SetRotation(Quat::Euler(0, 90, 0));  // now long along z: the way past it is to the side
    Steps(1);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_GT(std::abs(path.Corners()[1].x + 5.0f), 0.9f);

    obstacle->SetCarving(false);
    Steps(1);
    EXPECT_FALSE(obstacle->IsCarved());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);
}

TEST_F(NavigationTest, AgentsSteerAroundAnObstacleThatDoesNotCarve) {
    Bake();
    Node* post = Node::Create("post");
    post->SetPosition({-5, 1, 0});
    auto* obstacle = post->AddComponent<NavMeshObstacle>();
    obstacle->SetShape(NavMeshObstacle::Shape::Capsule);
    obstacle->SetRadius(0.5f);
    NavMeshAgent* agent = Agent({-5, 0, -5});
    Steps(1);
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    float closest = 100.0f;
    for (int i = 0; i < 60 * 6; ++i) {
        Steps(1);
        const glm::vec3 at = agent->GetNode()->Position();
        closest = std::min(closest, glm::distance(glm::vec2(at.x, at.z), glm::vec2(-5, 0)));
    }
    EXPECT_GT(closest, 0.8f);  // the two radii are 1 together
    EXPECT_NEAR(agent->GetNode()->Position().z, 5.0f, 0.3f);
    EXPECT_FALSE(obstacle->IsCarved());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);
}

TEST(NavigationColliders, StaticSolidCollidersAreWalkableAndMovingOrTriggerOnesAreNot) {
    FrameLoop loop;
    auto box = [](const char* name, glm::vec3 position, glm::vec3 size) {
        Node* node = Node::Create(name);
        node->SetPosition(position);
        node->AddComponent<BoxCollider>()->SetSize(size);
        return node;
    };
    box("floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* wall = box("wall", {0, 1.5f, -2.5f}, {0.5f, 3, 15})->AddComponent<NavMeshSource>();
    wall->SetUseColliders(true);
    wall->SetArea(NavMesh::NotWalkableArea);
    box("crate", {-5, 0.5f, 0}, {6, 1, 1})->AddComponent<RigidBody>();  // moved by physics: not mesh
    box("zone", {-5, 0.5f, 3}, {6, 1, 1})->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* surface = Node::Create("navmesh")->AddComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->IsBuilt());

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_GT(path.Corners()[1].z, 5.0f);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);

    LogCapture log;
    surface->Settings().useColliders = false;  // only the wall's source is left, and it is not walkable
    EXPECT_FALSE(surface->Build());
    EXPECT_TRUE(log.Contains("NavMesh build: no walkable source", LogLevel::Error));
    // The failed rebuild keeps the mesh the agents were walking.
    EXPECT_TRUE(NavMesh::IsBuilt());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, ComponentsLoadTheirFieldsFromTemplates) {
    NavMesh::RegisterComponentTypes();
    Node* node = Node::Create("loaded");
    auto* agent = static_cast<NavMeshAgent*>(ComponentRegistry::AddFromJson(
        *node, {{"type", "NavMeshAgent"}, {"speed", 5}, {"stoppingDistance", -1}, {"updateRotation", false}},
        "t"));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Speed(), 5.0f);
    EXPECT_EQ(agent->StoppingDistance(), 0.0f);
    EXPECT_FALSE(agent->UpdateRotation());
    auto* obstacle = static_cast<NavMeshObstacle*>(ComponentRegistry::AddFromJson(
        *node, {{"type", "NavMeshObstacle"}, {"shape", 1}, {"radius", 2}, {"carving", true}}, "t"));
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->GetShape(), NavMeshObstacle::Shape::Capsule);
    EXPECT_TRUE(obstacle->Carving());
    auto* copy = Object::Instantiate(*agent);
    EXPECT_EQ(copy->Speed(), 5.0f);
    EXPECT_FALSE(copy->UpdateRotation());
}

}  // namespace
}  // namespace engine
