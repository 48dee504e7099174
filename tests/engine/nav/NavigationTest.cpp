/*
 * Runs navigation from geometry to walking agents: box sources or static colliders are baked into
 * a navmesh that the static NavMesh functions query for paths, nearest points and rays, while
 * agents walk on it and obstacles carve it or are steered around. The surface builds when its
 * component becomes active, so the boxes must exist before Bake, and later changes to them need
 * Build. Agents and obstacles act in loop.Step(), so the tests advance frames before they read
 * results. Other tests feed in non-finite, huge and oversized input, which must be refused,
 * clamped or reported.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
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

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A 20 x 20 floor (top at y = 0, x and z in -10..10) with a wall along x = 0 from z = -10 to z = 5.
// Walking from (-5, 0, -5) to (5, 0, -5) has to go round the wall's end at z = 5.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Boxes are given by centre and full size: a centre at y = -0.5 with height 1 puts the
        // floor's top at 0, and the wall's centre z = -2.5 with length 15 spans -10 to 5. Nothing
        // is baked here, so a test can add boxes first.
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
        // Adding the component to an active node builds the mesh at once from the sources present.
        // The pointer is kept for tests that rebuild or change settings.
        surface = Node::Create("navmesh")->AddComponent<NavMeshSurface>();
        return surface;
    }

    NavMeshAgent* Agent(glm::vec3 position) {
        Node* node = Node::Create("agent");
        node->SetPosition(position);
        // The tests step once after this before giving a destination, so that the agent has been
        // placed on the mesh.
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
    // A straight path has two corners, its start and end, so three or more prove a bend.
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_NEAR(path.Corners().front().x, -5.0f, 0.05f);
    EXPECT_NEAR(path.Corners().back().x, 5.0f, 0.05f);
    // The inner corners are the bends; they lie past the wall's end at z = 5 because the mesh
    // keeps the agent radius away from the wall.
    for (size_t i = 1; i + 1 < path.Corners().size(); ++i) EXPECT_GT(path.Corners()[i].z, 5.0f);
    // The way by (0, 5) is about 11.2 + 11.2 = 22.4 long, against 10 straight through the wall.
    EXPECT_GT(path.Length(), 20.0f);

    // Close the gap at the wall's end: the right half is cut off, the path ends at the wall.
    Box("gate", {0, 1.5f, 7.5f}, {0.5f, 3, 5}, NavMesh::NotWalkableArea);
    // The gate spans z = 5 to 10 and fills the gap, but the baked mesh does not change until this
    // rebuild.
    ASSERT_TRUE(surface->Build());
    // A partial path also returns true, so callers must read the status to learn whether the goal
    // is reached.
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
    // True means that the ray is blocked, so a missing mesh answers as blocked, not as open
    // ground.
    EXPECT_TRUE(NavMesh::Raycast({0, 0, 0}, {1, 0, 1}, hit, NavMesh::AllAreas));

    Bake();
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {50, 0, 50}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    // A failed query leaves no corners from an earlier path.
    EXPECT_TRUE(path.Corners().empty());
    EXPECT_FALSE(NavMesh::CalculatePath({50, 0, 50}, {-5, 0, -5}, NavMesh::AllAreas, path));
}

TEST_F(NavigationTest, SampleFindsTheNearestPointWithinTheRadiusOnTheMaskedAreas) {
    Box("mud", {-5, 0.0f, 5}, {4, 0.2f, 4}, 3);  // a raised patch of area 3 on the left half
    Bake();
    NavMeshHit hit;
    // The point is 3 above the floor: a radius of 4 reaches it, and the radius of 2 below does
    // not.
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 3, -5}, hit, 4, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_NEAR(hit.distance, 3.0f, 0.15f);
    // The mask holds one bit, that of the area found, and not the mask that was asked for.
    EXPECT_EQ(hit.mask, 1 << NavMesh::WalkableArea);
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 3, -5}, hit, 2, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);

    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0.5f, 5}, hit, 1, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    // With area 3 masked out, the nearest point lies outside the patch. Its edge is 2 from its
    // centre, and the check asks for 1.5 to leave room for the mesh's coarse cells.
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0.5f, 5}, hit, 3, ~(1 << 3)));
    EXPECT_EQ(hit.mask, 1 << NavMesh::WalkableArea);
    EXPECT_GT(glm::distance(glm::vec2(hit.position.x, hit.position.z), glm::vec2(-5, 5)), 1.5f);
}

TEST_F(NavigationTest, RaycastStopsAtTheWallAndPassesInTheOpen) {
    Bake();
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::Raycast({-5, 0, -5}, {5, 0, -5}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    // Half the wall's thickness, 0.25, and the agent radius, 0.5, put the mesh edge at x = -0.75,
    // which is 4.25 from the start. The normal points back towards the start.
    EXPECT_NEAR(hit.position.x, -0.75f, 0.2f);  // the wall's face less the agent radius
    EXPECT_NEAR(hit.distance, 4.25f, 0.2f);
    EXPECT_LT(hit.normal.x, -0.9f);

    EXPECT_FALSE(NavMesh::Raycast({-5, 0, -5}, {-5, 0, 5}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    // A ray that meets nothing reports its end point as the position.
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
        // SetDestination only queues the request; the path is worked out in a later step, so
        // status and remaining distance are read after the frames below.
        EXPECT_TRUE(agent->PathPending());
        Steps(2);
        EXPECT_FALSE(agent->PathPending());
        EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
        EXPECT_GT(agent->RemainingDistance(), 20.0f);
        EXPECT_GE(agent->Path().Corners().size(), 3u);
        // Fifteen seconds of frames, ample for the walk of about 22 units.
        Steps(60 * 15);
        // Arriving does not clear the path.
        EXPECT_TRUE(agent->HasPath());
        EXPECT_LE(agent->RemainingDistance(), stopping + 0.3f);
        const float toGoal = glm::distance(agent->GetNode()->Position(), glm::vec3(5, 0, -5));
        // The agent halts the stopping distance short of the goal: at the goal for 0, about 2 away
        // for 2. The check on x below shows that it went round the wall and did not stop behind
        // it.
        EXPECT_NEAR(toGoal, stopping, 0.3f);
        EXPECT_LT(glm::length(agent->Velocity()), 0.05f);
        EXPECT_GT(agent->GetNode()->Position().x, 0.0f);
        // Removed and stepped so that the second agent does not start on top of the first one.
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
    // The partial path counts as a path: the agent walks to its end and stays on the left side.
    Steps(60 * 8);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(agent->GetNode()->Position().x, 0.0f);

    LogCapture log;
    // A goal off the mesh is refused at once, unlike the cut-off goal above, which lies on the
    // mesh but cannot be reached.
    EXPECT_FALSE(agent->SetDestination({50, 0, 50}));
    EXPECT_TRUE(log.Contains("SetDestination target (50, 0, 50) is not near the navmesh", LogLevel::Warning));
    EXPECT_FALSE(stray->IsOnNavMesh());
    EXPECT_FALSE(stray->SetDestination({0, 0, 0}));
    EXPECT_TRUE(log.Contains("SetDestination needs an agent placed on a navmesh"));
    EXPECT_FALSE(stray->HasPath());
    EXPECT_EQ(stray->RemainingDistance(), 0.0f);
    EXPECT_FALSE(stray->Warp({60, 0, 60}));
    // Warp snaps to the mesh, here from y = 0.5 down to about 0, and puts the stray agent on it
    // without a step, so it can take a destination straight away.
    ASSERT_TRUE(stray->Warp({-5, 0.5f, 0}));
    EXPECT_TRUE(stray->IsOnNavMesh());
    EXPECT_NEAR(stray->GetNode()->Position().y, 0.0f, 0.15f);
    EXPECT_TRUE(stray->SetDestination({-5, 0, 5}));
}

TEST_F(NavigationTest, CarvedObstacleMakesThePathGoRoundAndLeavesWhenCarvingStops) {
    Bake();
    // With a single tile, the later check that fewer tiles were rebuilt than exist could not hold.
    ASSERT_GT(surface->TileCount(), 1);
    Node* block = Node::Create("block");
    block->SetPosition({-5, 1, 0});
    auto* obstacle = block->AddComponent<NavMeshObstacle>();
    // Centred at x = -5 and 6 wide, the block covers x = -8 to -2 across the straight way from z =
    // -5 to 5.
    obstacle->SetSize({6, 2, 1});
    NavMeshPath path;

    Steps(1);  // carving off: the mesh stays as it was
    EXPECT_FALSE(obstacle->IsCarved());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Corners().size(), 2u);

    obstacle->SetCarving(true);
    // Carving is applied in the step, not in the setter.
    Steps(1);
    EXPECT_TRUE(obstacle->IsCarved());
    EXPECT_GT(surface->TilesRebuilt(), 0);
    // Only the tiles that the obstacle touches are rebuilt, not the whole mesh.
    EXPECT_LT(surface->TilesRebuilt(), surface->TileCount());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.Corners().size(), 3u);
    const glm::vec3 turn = path.Corners()[1];
    // The bend must pass one of the block's two ends, x = -8 or x = -2.
    EXPECT_TRUE(turn.x < -8.0f || turn.x > -2.0f) << turn.x;

    block->SetRotation(Quat::Euler(0, 90, 0));  // now long along z: the way past it is to the side
    Steps(1);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    ASSERT_GE(path.Corners().size(), 3u);
    // Turned, the block reaches 0.5 to each side of x = -5, and the agent radius adds 0.5, so the
    // bend is about 1 away; 0.9 allows for the cells.
    EXPECT_GT(std::abs(path.Corners()[1].x + 5.0f), 0.9f);

    obstacle->SetCarving(false);
    Steps(1);
    EXPECT_FALSE(obstacle->IsCarved());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    // Two corners again show that the cut was filled in.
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
    // Starts above any distance the walk can have, so the first frame sets it.
    float closest = 100.0f;
    for (int i = 0; i < 60 * 6; ++i) {
        Steps(1);
        const glm::vec3 at = agent->GetNode()->Position();
        // Taken in every frame, since only the middle of the walk passes the post; the end
        // position alone would not show a collision.
        closest = std::min(closest, glm::distance(glm::vec2(at.x, at.z), glm::vec2(-5, 0)));
    }
    EXPECT_GT(closest, 0.8f);  // the two radii are 1 together
    EXPECT_NEAR(agent->GetNode()->Position().z, 5.0f, 0.3f);
    EXPECT_FALSE(obstacle->IsCarved());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    // The planned path still runs straight through the post: without carving, avoiding it is left
    // to the agent's steering.
    EXPECT_EQ(path.Corners().size(), 2u);
}

// An obstacle whose shape overflows in the world (a huge size under a huge scale) is refused: it
// stands nowhere in the crowd, also when it stood somewhere before, and the agents walk as without it.
TEST_F(NavigationTest, AnObstacleWhoseShapeOverflowsIsRefusedAndAgentsWalkAsWithoutIt) {
    Bake();
    // Walks one agent past the post's place and returns where it ends. A null obstacle gives the
    // reference walk; otherwise the scale is made huge before the destination is set or after the
    // walk's second step, when the obstacle has already stood in the crowd.
    auto walk = [&](NavMeshObstacle* obstacle, bool overflowFirst) {
        NavMeshAgent* agent = Agent({-5, 0, -5});
        agent->GetNode()->SetName("walker");
        Steps(1);
        // Size and scale are both finite, but 1e10 times 1e30 is 1e40, past the float maximum of
        // about 3.4e38, so only the world shape overflows.
        if (obstacle && overflowFirst) obstacle->GetNode()->SetLocalScale(glm::vec3(1e30f));
        EXPECT_TRUE(agent->SetDestination({-5, 0, 5}));
        float closest = 100.0f;  // to the post's line
        for (int i = 0; i < 60 * 6; ++i) {
            Steps(1);
            if (obstacle && !overflowFirst && i == 1) obstacle->GetNode()->SetLocalScale(glm::vec3(1e30f));
            const glm::vec3 now = agent->GetNode()->Position();
            closest = std::min(closest, glm::distance(glm::vec2(now.x, now.z), glm::vec2(-5, 0)));
        }
        EXPECT_LT(closest, 0.2f) << "steered round something that is not there";
        const glm::vec3 at = agent->GetNode()->Position();
        // Destroyed and stepped so that this walker is out of the crowd before the next one starts
        // at the same place.
        Object::Destroy(agent->GetNode());
        Steps(1);
        return at;
    };
    const glm::vec3 alone = walk(nullptr, false);
    EXPECT_NEAR(glm::distance(alone, glm::vec3(-5, 0, 5)), 0.0f, 0.3f);
    // A capsule and a box, each overflowing before the walk and during it.
    for (bool box : {false, true}) {
        for (bool overflowFirst : {true, false}) {
            LogCapture log;
            Node* post = Node::Create("post");
            post->SetPosition({-5, 1, 0});
            auto* obstacle = post->AddComponent<NavMeshObstacle>();
            if (box) {
                obstacle->SetShape(NavMeshObstacle::Shape::Box);
                obstacle->SetSize(glm::vec3(1e10f));
            } else {
                obstacle->SetShape(NavMeshObstacle::Shape::Capsule);
                obstacle->SetRadius(1e10f);
                obstacle->SetHeight(1e10f);
            }
            Steps(1);
            const glm::vec3 at = walk(obstacle, overflowFirst);
            // Measured against the reference walk and not the goal, so even a small sideways push
            // would show.
            EXPECT_NEAR(glm::distance(at, alone), 0.0f, 0.05f) << box << overflowFirst;
#if ENGINE_ASSERTS_ENABLED
            // The refusal is logged only in builds with engine asserts, though the shape is
            // refused in every build.
            EXPECT_TRUE(log.Contains("NavMeshObstacle.worldShape: refused a non-finite value")) << box;
#endif
            Object::Destroy(post);
            Steps(1);
        }
    }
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
    // The other boxes have no source and are picked up by their colliders, walkable by default;
    // the source on this one takes its shape from the collider and only changes the area.
    auto* wall = box("wall", {0, 1.5f, -2.5f}, {0.5f, 3, 15})->AddComponent<NavMeshSource>();
    wall->SetUseColliders(true);
    wall->SetArea(NavMesh::NotWalkableArea);
    // Crate and zone both span x = -8 to -2 on the left half, across the second path below. Had
    // either been baked, that path would need a third corner.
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
    // Floor and wall came from colliders, so the rebuild has nothing walkable left and fails.
    surface->Settings().useColliders = false;  // only the wall's source is left, and it is not walkable
    EXPECT_FALSE(surface->Build());
    EXPECT_TRUE(log.Contains("NavMesh build: no walkable source", LogLevel::Error));
    // The failed rebuild keeps the mesh the agents were walking.
    EXPECT_TRUE(NavMesh::IsBuilt());
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, ComponentsLoadTheirFieldsFromTemplates) {
    // Must come before AddFromJson, which finds the component class by its "type" name.
    NavMesh::RegisterComponentTypes();
    Node* node = Node::Create("loaded");
    auto* agent = static_cast<NavMeshAgent*>(ComponentRegistry::AddFromJson(
        *node, {{"type", "NavMeshAgent"}, {"speed", 5}, {"stoppingDistance", -1}, {"updateRotation", false}},
        "t"));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Speed(), 5.0f);
    // The loaded -1 is clamped to 0, so template values obey the limits too.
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

TEST_F(NavigationTest, SettersRefuseNonFiniteValuesKeepTheOldOnesAndWarnOncePerField) {
    Bake();
    NavMeshAgent* agent = Agent({-5, 0, -5});
    auto* obstacle = Node::Create("crate")->AddComponent<NavMeshObstacle>();
    NavMeshSource* source = Box("step", {5, 0, 5}, {1, 0.2f, 1}, NavMesh::WalkableArea);
    // Pairs each setter with its getter through member pointers, so one loop can try NaN and both
    // infinities on all six fields.
    struct AgentField {
        const char* name;
        void (NavMeshAgent::*set)(float);
        float (NavMeshAgent::*get)() const;
    };
    const AgentField fields[] = {
        {"speed", &NavMeshAgent::SetSpeed, &NavMeshAgent::Speed},
        {"angularSpeed", &NavMeshAgent::SetAngularSpeed, &NavMeshAgent::AngularSpeed},
        {"acceleration", &NavMeshAgent::SetAcceleration, &NavMeshAgent::Acceleration},
        {"stoppingDistance", &NavMeshAgent::SetStoppingDistance, &NavMeshAgent::StoppingDistance},
        {"radius", &NavMeshAgent::SetRadius, &NavMeshAgent::Radius},
        {"height", &NavMeshAgent::SetHeight, &NavMeshAgent::Height},
    };
    LogCapture log;
    for (const AgentField& field : fields) {
        SCOPED_TRACE(field.name);
        // The old value is what must survive; a NaN could not be compared, since it is unequal to
        // itself.
        const float before = (agent->*field.get)();
        for (float bad : {kNaN, kInf, -kInf}) {
            (agent->*field.set)(bad);
            EXPECT_EQ((agent->*field.get)(), before);
        }
    }
    obstacle->SetSize({kNaN, 1, 1});
    obstacle->SetCenter({0, kInf, 0});
    obstacle->SetRadius(kNaN);
    obstacle->SetHeight(-kInf);
    obstacle->SetMoveThreshold(kNaN);
    // These are the defaults, still in place because no valid value was set before.
    EXPECT_EQ(obstacle->Size(), glm::vec3(1.0f));
    EXPECT_EQ(obstacle->Center(), glm::vec3(0.0f));
    EXPECT_EQ(obstacle->Radius(), 0.5f);
    EXPECT_EQ(obstacle->Height(), 2.0f);
    EXPECT_EQ(obstacle->MoveThreshold(), 0.1f);
    source->SetSize({1, kNaN, 1});
    source->SetCenter({kInf, 0, 0});
    EXPECT_EQ(source->Size(), glm::vec3(1, 0.2f, 1));
    EXPECT_EQ(source->Center(), glm::vec3(0.0f));
    NavMesh::SetAreaCost(3, kNaN);
    EXPECT_EQ(NavMesh::GetAreaCost(3), 1.0f);
#if ENGINE_ASSERTS_ENABLED
    // Six agent fields, five obstacle fields, two source fields and one area cost: one line each.
    EXPECT_EQ(log.Count(LogLevel::Warning), 14u);
    EXPECT_TRUE(log.Contains("NavMeshAgent.speed: refused a non-finite value (kept the previous one)"));
    EXPECT_TRUE(log.Contains("NavMeshObstacle.size: refused a non-finite value"));
    EXPECT_TRUE(log.Contains("NavMeshSource.center: refused a non-finite value"));
#endif

    // Finite values past a limit are clamped to it (past about 1e19 the crowd's steering gives NaN).
    agent->SetSpeed(1e30f);
    EXPECT_EQ(agent->Speed(), NavMeshAgent::MaxSpeed);
    agent->SetRadius(-1.0f);
    // A radius below the limit becomes the smallest allowed one, so it stays above zero.
    EXPECT_EQ(agent->Radius(), 1e-3f);
    // Back to ordinary values, as the walk below depends on them.
    agent->SetSpeed(3.5f);
    agent->SetRadius(0.5f);

    // Steering from a NaN is refused too: the agent walks on to its goal.
    Steps(1);
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    // The refused goal leaves the destination set just before in force.
    EXPECT_FALSE(agent->SetDestination({kNaN, 0, 0}));
    EXPECT_FALSE(agent->Warp({0, 0, kInf}));
    agent->SetVelocity({kInf, 0, 0});
    agent->SetNextPosition({0, kNaN, 0});
    Steps(60 * 5);
    EXPECT_TRUE(IsFinite(agent->Velocity()));
    EXPECT_NEAR(glm::distance(agent->GetNode()->Position(), glm::vec3(-5, 0, 5)), 0.0f, 0.3f);
    // Each component is finite, but their squares overflow a float, so a plain length would be
    // infinite. The speed must still come out at the limit.
    agent->SetVelocity({3e38f, 0, 3e38f});
    EXPECT_NEAR(glm::length(agent->Velocity()), NavMeshAgent::MaxSpeed, 1.0f);
}

TEST_F(NavigationTest, NonFiniteBuildSettingsFallBackToTheDefaultsAndOversizedOnesAreClamped) {
    Bake();
    using Settings = NavMeshBuildSettings;
    struct Case {
        const char* field;
        // A pointer to the one settings field that the row spoils.
        float Settings::*slot;
        float value;
        bool builds;
    };
    const Case cases[] = {
        {"cellSize", &Settings::cellSize, kNaN, true},
        {"cellHeight", &Settings::cellHeight, kInf, true},
        {"agentRadius", &Settings::agentRadius, kNaN, true},
        {"agentHeight", &Settings::agentHeight, -kInf, true},
        {"agentMaxClimb", &Settings::agentMaxClimb, kNaN, true},
        {"agentMaxSlope", &Settings::agentMaxSlope, kNaN, true},
        // Finite but past what the voxels can hold: clamped, not cast to a negative cell count.
        {"agentRadius", &Settings::agentRadius, 1e9f, false},  // 127 cells: erodes the floor away
        {"agentHeight", &Settings::agentHeight, 1e30f, true},  // 255 cells: the open floor stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.value);
        // Starts from the defaults, so that a row is judged by its own field alone. The settings
        // take effect in Build.
        surface->Settings() = Settings{};
        surface->Settings().*c.slot = c.value;
        LogCapture log;
        EXPECT_EQ(surface->Build(), c.builds);
        if (c.builds) {
            // Only non-finite values are reported as refused, and only with asserts on; a clamped
            // value gives no such line to look for.
            if (ENGINE_ASSERTS_ENABLED && !IsFinite(c.value)) {
                EXPECT_TRUE(log.Contains(std::string("NavMeshSurface.") + c.field + ": refused"));
            }
            NavMeshPath path;
            ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::AllAreas, path));
            EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
            EXPECT_GT(path.Length(), 20.0f);
        } else {
            EXPECT_TRUE(
                log.Contains("NavMesh build: the sources leave no walkable surface", LogLevel::Error));
        }
    }
}

TEST_F(NavigationTest, HugeOrNonFiniteQueriesAnswerFromWhatTheMeshHolds) {
    Bake();
    NavMeshHit hit;
    for (float radius : {1e5f, 1e6f, kInf}) {
        SCOPED_TRACE(radius);
        ASSERT_TRUE(NavMesh::SamplePosition({-5, 3, -5}, hit, radius, NavMesh::AllAreas));
        EXPECT_NEAR(hit.distance, 3.0f, 0.15f);
    }
    // From far off, the nearest point is the mesh's near corner, when the radius reaches it.
    EXPECT_FALSE(NavMesh::SamplePosition({1e6f, 0, 1e6f}, hit, 1e6f, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::SamplePosition({1e6f, 0, 1e6f}, hit, kInf, NavMesh::AllAreas));
    // The mesh ends short of the floor's edge by the agent radius; 8 leaves room for that.
    EXPECT_GT(hit.position.x, 8.0f);
    EXPECT_GT(hit.position.z, 8.0f);

    NavMeshPath path;
    EXPECT_FALSE(NavMesh::SamplePosition({kNaN, 0, 0}, hit, 5, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {0, kNaN, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {1e30f, 0, 1e30f}, NavMesh::AllAreas, path));
    EXPECT_TRUE(NavMesh::Raycast({-5, 0, -5}, {kInf, 0, 0}, hit, NavMesh::AllAreas));
    // A ray with a non-finite end counts as blocked at its start, so the position is still usable.
    EXPECT_EQ(hit.position, glm::vec3(-5, 0, -5));
}

TEST_F(NavigationTest, ObstaclesLargerThanTheMeshCutOrStandOnlyWhatItHolds) {
    Bake();
    Node* block = Node::Create("block");
    block->SetPosition({3, 1, 3});
    auto* obstacle = block->AddComponent<NavMeshObstacle>();
    obstacle->SetSize({1e6f, 2, 1e6f});
    obstacle->SetCarving(true);
    Steps(1);
    EXPECT_TRUE(obstacle->IsCarved());
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));  // all cut away

    // Too far off to walk the tiles under it: not cut, and said so once.
    LogCapture log;
    // The box still covers the mesh, from x = -5e6 to 2.5e7, so it is refused for its distance and
    // not for missing the mesh.
    block->SetPosition({1e7f, 1, 3});
    obstacle->SetSize({3e7f, 2, 1e6f});
    // Two frames, so that a warning repeated each frame would be counted twice.
    Steps(2);
    EXPECT_FALSE(obstacle->IsCarved());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("the obstacle of block stands too far off the navmesh to carve it"));

    // Without carving it stands in the crowd no wider than the crowd's largest agent.
    block->SetPosition({5, 1, 5});
    obstacle->SetCarving(false);
    NavMeshAgent* agent = Agent({-5, 0, -5});
    // This step also restores the mesh from the carving, so the path below can be found.
    Steps(1);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {-5, 0, 5}, NavMesh::AllAreas, path));
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    // At its full size the obstacle would cover the whole floor and block the walk; held to the
    // crowd's largest agent, it leaves the line at x = -5 open.
    Steps(60 * 5);
    EXPECT_NEAR(glm::distance(agent->GetNode()->Position(), glm::vec3(-5, 0, 5)), 0.0f, 0.3f);
}

TEST_F(NavigationTest, ALongFrameMovesTheAgentInShortStepsRoundTheCorner) {
    Bake();
    NavMeshAgent* agent = Agent({-5, 0, -5});
    Steps(1);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    Steps(2);
    // Raises the cap on a frame's time, which would otherwise cut the 10 s frames short.
    loop.SetMaximumDeltaTime(10.0f);
    // One straight move of 10 s would overshoot the bend, so the agent can end at its goal only if
    // the frame is divided into shorter moves.
    for (int i = 0; i < 3; ++i) loop.Step(10.0f);
    EXPECT_NEAR(glm::distance(agent->GetNode()->Position(), glm::vec3(5, 0, -5)), 0.0f, 0.3f);
    EXPECT_LT(glm::length(agent->Velocity()), 0.05f);
}

// A surface on an inactive node, so that the build waits for its settings.
NavMeshSurface* Surface(const NavMeshBuildSettings& settings) {
    Node* node = Node::Create("navmesh");
    // On an active node, adding the component would build with the default settings. Inactive, it
    // waits, and SetActive(true) below starts the build with the given ones.
    node->SetActive(false);
    auto* surface = node->AddComponent<NavMeshSurface>();
    surface->Settings() = settings;
    node->SetActive(true);
    return surface;
}

NavMeshSource* Source(glm::vec3 position, glm::vec3 size, glm::vec3 scale = glm::vec3(1.0f)) {
    Node* node = Node::Create("source");
    node->SetPosition(position);
    node->SetLocalScale(scale);
    auto* source = node->AddComponent<NavMeshSource>();
    source->SetSize(size);
    return source;
}

TEST(NavigationBuild, ALevelPastTheTileCapFailsAndSaysSoInsteadOfLeavingAHole) {
    struct Case {
        const char* name;
        glm::vec3 floor;
        int floors;
        NavMeshBuildSettings settings;
        const char* error;
    };
    NavMeshBuildSettings coarse;
    // Eight cells of 1 unit make a tile 8 units wide, so a 512 floor needs 64 x 64 = 4096 tiles,
    // within the limit. Five floors stacked give 5 x 4096 = 20480 layers, which is over it.
    coarse.cellSize = 1.0f;
    coarse.tileSize = 8;
    const Case cases[] = {
        {"1,500 m square",
         {1500, 1, 1500},
         1,
         {},
         "141 x 141 = 19881 tiles, more than the 16384 a navmesh holds"},
        {"1e6 m square", {1e6f, 1, 1e6f}, 1, {}, "tiles, more than the 16384 a navmesh holds"},
        {"five floors over 64 x 64 tiles", {512, 0.5f, 512}, 5, coarse, "more than the 16384 tile layers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loop for each row, so that no row builds from the boxes of the one before.
        FrameLoop loop;
        // Floors are stacked 3 units apart.
        for (int i = 0; i < c.floors; ++i) Source({0, 3.0f * i, 0}, c.floor);
        LogCapture log;
        EXPECT_FALSE(Surface(c.settings)->IsBuilt());
        EXPECT_TRUE(log.Contains(c.error, LogLevel::Error));
        EXPECT_FALSE(NavMesh::IsBuilt());
    }
}

// The errors tell two failures apart: "no walkable source" when nothing usable went into the
// build, and "no walkable surface" when sources went in but nothing was left. The wall alone is
// the second kind: its top is 0.5 wide, less than the agent radius taken from both sides.
TEST(NavigationBuild, SourcesThatLeaveNothingWalkableFailTheBuildAndANonFiniteOneIsLeftOut) {
    struct Case {
        const char* name;
        glm::vec3 size;
        glm::vec3 scale;
        bool floor;
        // Null when the build must succeed and no error is expected.
        const char* line;
    };
    // 3e38 is a float; scaled by 10 the corners are infinite.
    const Case cases[] = {
        {"zero-size box",
         {0, 0, 0},
         {1, 1, 1},
         false,
         "NavMesh build: the sources leave no walkable surface"},
        {"a wall alone",
         {0.5f, 3, 15},
         {1, 1, 1},
         false,
         "NavMesh build: the sources leave no walkable surface"},
        {"a box past float range",
         {3e38f, 1, 3e38f},
         {10, 1, 10},
         false,
         "NavMesh build: no walkable source"},
        {"the same box beside a floor", {3e38f, 1, 3e38f}, {10, 1, 10}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop loop;
        if (c.floor) Source({0, -0.5f, 0}, {20, 1, 20});
        Source({0, 0, 0}, c.size, c.scale);
        LogCapture log;
        NavMeshSurface* surface = Surface({});
        EXPECT_EQ(surface->IsBuilt(), c.floor);
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line, LogLevel::Error));
        }
        // Only the rows scaled by 10 have infinite corners, so the scale picks them out.
        if (c.scale.x > 1) {
            EXPECT_TRUE(log.Contains("the source of source has a non-finite corner; it is left out"));
        }
        if (c.floor) {
            NavMeshPath path;
            ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, 5}, NavMesh::AllAreas, path));
            // A straight path over the floor shows that the box left out did not mark or block
            // anything.
            EXPECT_EQ(path.Corners().size(), 2u);
        }
    }
}

}  // namespace
}  // namespace engine
