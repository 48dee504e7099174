// The AI's searches and tests: actors around a point, the navigation mesh, sight and obstruction, the
// threat angle against a cover and free cover positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/LayerMask.h"
#include "game/ai/AIUtil.h"
#include "game/ai/Cover.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

// Stands for a position that is no number. Comparisons with it are false, so a query has to come
// out as "nothing found" or false by design of its tests.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds small scenes of characters, walls and covers for the AI queries. The actor searches
// return a count and leave their results in the shared array AIUtil::Actors, so a test must read
// or copy them before it searches again.
class AIUtilTest : public BattleFixture {
protected:
    // A character standing still (kinematic) on the character layer.
    Actor* Standing(glm::vec3 position) {
        Actor* actor = Spawn();
        engine::Node* node = actor->GetNode();
        node->SetPosition(position);
        node->SetLayer(Layers::Get().CharacterLayer);
        node->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
        // The node was moved after its collider was made; synchronising lets a query see the new
        // place without a simulation step.
        engine::Physics::SyncTransforms();
        return actor;
    }

    // The centre is that of the box itself, so a wall 2 high on the ground needs y 1.
    // Synchronising is left to the caller, who can place several walls first.
    static engine::Node* Wall(glm::vec3 center, glm::vec3 size, float yaw = 0.0f) {
        engine::Node* node = engine::Node::Create("Wall");
        node->SetPositionAndRotation(center, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        node->AddComponent<engine::BoxCollider>()->SetSize(size);
        return node;
    }

    // At yaw 0 the cover faces +z and is 4 wide along x, so covers whose centres are 4 apart touch
    // end to end. A centre at y 0.5 puts the box of height 1 on the ground.
    static Cover* MakeCover(glm::vec3 center, float yaw = 0.0f) {
        engine::Node* node = engine::Node::Create("Cover");
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPositionAndRotation(center, engine::Quat::Euler(glm::vec3(0.0f, yaw, 0.0f)));
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(glm::vec3(4.0f, 1.0f, 0.4f));
        box->SetIsTrigger(true);
        return node->AddComponent<Cover>();
    }
};

TEST_F(AIUtilTest, ActorSearchesStopAt128AndListAnActorOncePerCollider) {
    Actor* crowded = Standing(glm::vec3(0.0f));
    // 130 limb colliders below one character: each counts, up to the array's 128.
    for (int i = 0; i < 130; ++i) {
        engine::Node* limb = engine::Node::Create("Limb", crowded->GetNode());
        limb->SetLayer(Layers::Get().CharacterLayer);
        limb->SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
        limb->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    }
    engine::Physics::SyncTransforms();
    // The 130 limbs alone exceed the capacity, so the count ends at 128 instead of running past
    // the array.
    ASSERT_EQ(AIUtil::FindActors(glm::vec3(0.0f, 1.0f, 0.0f), 1.0f, nullptr), AIUtil::ActorCapacity);
    for (int i = 0; i < AIUtil::ActorCapacity; ++i)
        EXPECT_EQ(AIUtil::Actors[static_cast<size_t>(i)], crowded);
    // Its own colliders are skipped when it searches itself.
    EXPECT_EQ(AIUtil::FindActors(glm::vec3(0.0f, 1.0f, 0.0f), 1.0f, crowded->GetNode()), 0);
}

TEST_F(AIUtilTest, ABodyPartBelongsToItsNearestActorAndAnIgnoredObjectCoversItsWholeSubtree) {
    Actor* rider = Standing(glm::vec3(0.0f));
    Actor* mount = Standing(glm::vec3(0.0f));
    // A trigger three bones below the rider, the rider itself below the mount, both under a squad node.
    engine::Node* squad = engine::Node::Create("Squad");
    // The chain becomes squad, mount, rider, then the bones. All stand at the origin, so one small
    // search reaches both capsules and the part.
    mount->GetNode()->SetParent(squad);
    rider->GetNode()->SetParent(mount->GetNode());
    engine::Node* bone = rider->GetNode();
    // Each new bone becomes the parent of the next, and the variable ends on the deepest one,
    // which gets the collider.
    for (int i = 0; i < 3; ++i) bone = engine::Node::Create("Bone", bone);
    bone->SetLayer(Layers::Get().CharacterLayer);
    bone->SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    auto* part = bone->AddComponent<engine::SphereCollider>();
    part->SetRadius(0.1f);
    part->SetIsTrigger(true);
    engine::Physics::SyncTransforms();
    // Copies the found actors out of the shared array, because the next search overwrites it.
    auto owners = [](const engine::Node* ignore) {
        const int count = AIUtil::FindActors(glm::vec3(0.0f, 1.0f, 0.0f), 0.2f, ignore);
        return std::vector<Actor*>(AIUtil::Actors.begin(), AIUtil::Actors.begin() + count);
    };
    // Each capsule and the part count: the part for the rider, not the mount above it.
    std::vector<Actor*> all = owners(nullptr);
    // The order of the hits is not part of what is tested, so both lists are sorted by address
    // before they are compared.
    std::sort(all.begin(), all.end());
    std::vector<Actor*> expected{rider, rider, mount};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    // Ignoring the rider drops its capsule and the part below it, which leaves the mount's capsule
    // alone.
    EXPECT_EQ(owners(rider->GetNode()), std::vector<Actor*>{mount});
    // The rider hangs below the mount, so ignoring the mount drops all three hits; ignoring the
    // squad node above does the same although it is no actor.
    EXPECT_TRUE(owners(mount->GetNode()).empty());
    EXPECT_TRUE(owners(squad).empty());
    // With the rider gone from the registry its part falls to the mount; back, it is the rider's again.
    rider->SetEnabled(false);
    // The rider's colliders are still hit while it is disabled: its capsule, the part and the
    // mount's own capsule make three entries for the mount.
    EXPECT_EQ(owners(nullptr), (std::vector<Actor*>{mount, mount, mount}));
    rider->SetEnabled(true);
    std::vector<Actor*> again = owners(nullptr);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, expected);
}

TEST_F(AIUtilTest, TheDeadAreFoundOnlyByTheSearchesIncludingThemAndTheClosestWins) {
    Actor* searcher = Standing(glm::vec3(0.0f));
    Actor* near = Standing(glm::vec3(2.0f, 0.0f, 0.0f));
    Actor* far = Standing(glm::vec3(-4.0f, 0.0f, 0.0f));
    // At 1.5 the dead actor is nearer than the living one at 2, so the closest search gives a
    // different answer depending on whether the dead count.
    Actor* dead = Standing(glm::vec3(0.0f, 0.0f, 1.5f));
    dead->GetNode()->GetComponent<CharacterMotor>()->IsAlive = false;

    // The searcher stands at the centre and is ignored; otherwise it would be counted and would be
    // the closest itself.
    const int alive = AIUtil::FindActors(glm::vec3(0.0f), 6.0f, searcher->GetNode());
    ASSERT_EQ(alive, 2);
    for (int i = 0; i < alive; ++i) EXPECT_NE(AIUtil::Actors[static_cast<size_t>(i)], dead);
    EXPECT_EQ(AIUtil::FindActorsIncludingDead(glm::vec3(0.0f), 6.0f, searcher->GetNode()), 3);
    EXPECT_EQ(AIUtil::FindClosestActor(glm::vec3(0.0f), 6.0f, searcher->GetNode()), near);
    EXPECT_EQ(AIUtil::FindClosestActorIncludingDead(glm::vec3(0.0f), 6.0f, searcher->GetNode()), dead);
    // From x -5 the actor at -4 is 1 away and within the radius of 1.5; the one at x 2 is 7 away.
    EXPECT_EQ(AIUtil::FindClosestActor(glm::vec3(-5.0f, 0.0f, 0.0f), 1.5f, nullptr), far);
    EXPECT_EQ(AIUtil::FindClosestActor(glm::vec3(20.0f, 0.0f, 0.0f), 1.0f, nullptr), nullptr);
    // A search around no number finds no one.
    EXPECT_EQ(AIUtil::FindActors(glm::vec3(kNaN), 6.0f, nullptr), 0);
    EXPECT_EQ(AIUtil::FindClosestActor(glm::vec3(kNaN), 6.0f, nullptr), nullptr);
}

TEST_F(AIUtilTest, ALineIsObstructedOnlyByAHitHalfAUnitOrMoreShortOfItsEnd) {
    // The wall's near face is at x 5.
    Wall(glm::vec3(5.1f, 1.0f, 0.0f), glm::vec3(0.2f, 2.0f, 2.0f));
    engine::Physics::SyncTransforms();
    const glm::vec3 from(0.0f, 1.0f, 0.0f);
    struct Case {
        float endX;
        bool obstructed;
    };
    // A target just behind the face (a body leaning on the wall) is not hidden by it.
    const Case cases[] = {{4.0f, false}, {5.3f, false}, {5.7f, true}, {9.0f, true}};
    // With the face at 5, an end at 5.3 lies 0.3 behind it and counts as clear, while 5.7 lies 0.7
    // behind and is obstructed. The line to 4 never reaches the wall.
    for (const Case& c : cases)
        EXPECT_EQ(AIUtil::IsObstructed(from, glm::vec3(c.endX, 1.0f, 0.0f)), c.obstructed) << c.endX;
    // A line without length has no direction to cast along and counts as clear, as does one whose
    // end is no number.
    EXPECT_FALSE(AIUtil::IsObstructed(from, from));
    EXPECT_FALSE(AIUtil::IsObstructed(from, glm::vec3(kNaN)));
}

TEST_F(AIUtilTest, SightNeedsRangeTheFieldOfViewAndAClearLineFromTheMinimumDistanceOn) {
    Actor* viewer = Standing(glm::vec3(0.0f));
    const glm::vec3 head = viewer->StandingTopPosition();
    const glm::vec3 look = viewer->HeadDirection();
    // Perpendicular to the look and level, so the test points swing sideways around the head and
    // not up or down.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), look));
    // A point at the given angle off the look direction and the given distance from the head, from
    // which sight is measured. A negative angle lies on the other side.
    auto at = [&](float degrees, float distance) {
        const float r = glm::radians(degrees);
        return head + (look * std::cos(r) + side * std::sin(r)) * distance;
    };
    EXPECT_TRUE(AIUtil::IsInSight(viewer, at(0.0f, 8.0f), 10.0f, 90.0f, 3.0f, true));
    EXPECT_FALSE(AIUtil::IsInSight(viewer, at(0.0f, 10.5f), 10.0f, 90.0f, 3.0f, true));
    // The 90 degrees are the whole field of view, 45 to each side: 40 is inside, 50 is outside on
    // either side.
    EXPECT_TRUE(AIUtil::IsInSight(viewer, at(40.0f, 8.0f), 10.0f, 90.0f, 3.0f, true));
    EXPECT_FALSE(AIUtil::IsInSight(viewer, at(50.0f, 8.0f), 10.0f, 90.0f, 3.0f, true));
    EXPECT_FALSE(AIUtil::IsInSight(viewer, at(-50.0f, 8.0f), 10.0f, 90.0f, 3.0f, true));

    // A wall across the line at 2: hidden from 3 on unless obstacles are not checked; a target nearer
    // than the minimum obstruction distance is seen through it.
    Wall(head + look * 2.0f, glm::vec3(4.0f, 4.0f, 0.2f), Util::HorizontalAngle(look));
    engine::Physics::SyncTransforms();
    EXPECT_FALSE(AIUtil::IsInSight(viewer, at(0.0f, 8.0f), 10.0f, 90.0f, 3.0f, true));
    EXPECT_TRUE(AIUtil::IsInSight(viewer, at(0.0f, 8.0f), 10.0f, 90.0f, 3.0f, false));
    EXPECT_TRUE(AIUtil::IsInSight(viewer, at(0.0f, 2.8f), 10.0f, 90.0f, 3.0f, true));

    EXPECT_FALSE(AIUtil::IsInSight(nullptr, at(0.0f, 8.0f), 10.0f, 90.0f, 3.0f, true));
    // Obstacles are not checked here, so the position itself has to be refused.
    EXPECT_FALSE(AIUtil::IsInSight(viewer, glm::vec3(kNaN), 10.0f, 90.0f, 3.0f, false));
}

TEST_F(AIUtilTest, AThreatAngleIsMeasuredFromTheCoversFacingWithTheLimitOfItsKind) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f));  // faces +z
    Step();
    const glm::vec3 from(0.0f, 0.0f, 0.0f);
    // Straight ahead: 0 degrees, good for any limit.
    EXPECT_TRUE(AIUtil::IsGoodAngle(0.0f, 0.0f, cover, from, glm::vec3(0, 0, 10), false));
    // 45 degrees off: within a tall limit of 50, not a low limit of 40.
    const glm::vec3 diagonal(10.0f, 0.0f, 10.0f);
    // The threat at (10, 10) is atan(10 / 10) = 45 degrees off +z. Only the flag differs between
    // the two calls, so only the choice of limit changes the answer.
    EXPECT_TRUE(AIUtil::IsGoodAngle(50.0f, 40.0f, cover, from, diagonal, true));
    EXPECT_FALSE(AIUtil::IsGoodAngle(50.0f, 40.0f, cover, from, diagonal, false));
    // A threat behind the cover is 180 degrees off, beyond even a limit of 90.
    EXPECT_FALSE(AIUtil::IsGoodAngle(90.0f, 90.0f, cover, from, glm::vec3(0, 0, -10), false));
    EXPECT_FALSE(AIUtil::IsGoodAngle(90.0f, 90.0f, nullptr, from, diagonal, false));
}

TEST_F(AIUtilTest, ACoverPositionIsTakenByAnotherUserWithinTheThresholdOnItOrItsNeighbours) {
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, 0.0f));
    // The three covers span x -6 to -2, -2 to 2 and 2 to 6, so the neighbours begin where the
    // middle one ends.
    Cover* left = MakeCover(glm::vec3(-4.0f, 0.5f, 0.0f));
    Cover* right = MakeCover(glm::vec3(4.0f, 0.5f, 0.0f));
    Step();
    // Only the middle cover is linked; the checks below ask about that one and follow its links
    // outwards.
    cover->LeftAdjacent = left;
    cover->RightAdjacent = right;
    Actor* me = Spawn();
    Actor* other = Spawn();
    const glm::vec3 spot(1.0f, 0.0f, -0.5f);

    EXPECT_TRUE(AIUtil::IsCoverPositionFree(cover, spot, 1.0f, me));
    // Exactly at the threshold occupies it; a little past it does not.
    cover->RegisterUser(other, spot + glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(AIUtil::IsJustThisCoverPositionFree(cover, spot, 1.0f, me));
    EXPECT_TRUE(AIUtil::IsJustThisCoverPositionFree(cover, spot, 0.99f, me));
    // The asker's own entry never blocks it.
    EXPECT_TRUE(AIUtil::IsJustThisCoverPositionFree(cover, spot, 1.0f, other));
    // Each case removes its user again, or the next one would still find the place taken.
    cover->UnregisterUser(other);

    // A user of the right neighbour standing at the shared end blocks the spot here too.
    right->RegisterUser(other, glm::vec3(1.8f, 0.0f, -0.5f));
    EXPECT_TRUE(AIUtil::IsJustThisCoverPositionFree(cover, spot, 1.0f, me));
    EXPECT_FALSE(AIUtil::IsCoverPositionFree(cover, spot, 1.0f, me));
    // The same user is 2.8 from x -1, so a busy neighbour blocks only the places near its user,
    // not the whole cover.
    EXPECT_TRUE(AIUtil::IsCoverPositionFree(cover, glm::vec3(-1.0f, 0.0f, -0.5f), 1.0f, me));
    right->UnregisterUser(other);
    // The left side works the same way: -1.5 is 0.5 from the place at -1.
    left->RegisterUser(other, glm::vec3(-1.5f, 0.0f, -0.5f));
    EXPECT_FALSE(AIUtil::IsCoverPositionFree(cover, glm::vec3(-1.0f, 0.0f, -0.5f), 1.0f, me));

    // A user whose character is gone holds no place; no cover is no free position.
    left->UnregisterUser(other);
    // Registered exactly on the place asked about, so only the loss of the character can make it
    // free.
    left->RegisterUser(other, glm::vec3(-1.0f, 0.0f, -0.5f));
    engine::Object::Destroy(other->GetNode());
    // The step lets the destruction take effect; the entry is never unregistered by hand.
    Step();
    EXPECT_TRUE(AIUtil::IsCoverPositionFree(cover, glm::vec3(-1.0f, 0.0f, -0.5f), 1.0f, me));
    EXPECT_FALSE(AIUtil::IsCoverPositionFree(nullptr, spot, 1.0f, me));
}

TEST_F(AIUtilTest, WithoutANavmeshEveryNavigationQueryFailsSoftly) {
    engine::NavMeshPath path;
    EXPECT_FALSE(AIUtil::Path(path, glm::vec3(0.0f), glm::vec3(5.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(path.Corners().empty());
    glm::vec3 p(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(AIUtil::GetClosestStandablePosition(p));
    // A failed search leaves the caller's point as it was.
    EXPECT_EQ(p, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(AIUtil::IsPositionOnNavMesh(p));
    // Without a mesh the answer is "not blocked", so false alone does not prove that there is a
    // way.
    EXPECT_FALSE(AIUtil::IsNavigationBlocked(glm::vec3(0.0f), glm::vec3(5.0f, 0.0f, 0.0f)));
}

TEST_F(AIUtilTest, OnANavmeshPathsStartFromStandablePointsAndWallsBlockItsRays) {
    // The floor is 1 thick around y -0.5, so its top is at y 0; it spans -6 to 6 both ways.
    Wall(glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(12.0f, 1.0f, 12.0f));
    // A wall cutting the floor in two but for a gap at z > 3.
    Wall(glm::vec3(0.0f, 1.0f, -1.5f), glm::vec3(0.4f, 2.0f, 9.0f));
    // The surface is already built when it has been added, so floor and wall must stand before
    // this line.
    ASSERT_TRUE(engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>()->IsBuilt());

    glm::vec3 above(3.0f, 1.5f, 0.0f);
    ASSERT_TRUE(AIUtil::GetClosestStandablePosition(above));
    // The point is moved down onto the mesh. The tolerance allows the mesh to lie slightly off the
    // floor's surface.
    EXPECT_NEAR(above.y, 0.0f, 0.2f);
    EXPECT_TRUE(AIUtil::IsPositionOnNavMesh(glm::vec3(3.0f, 0.05f, 0.0f)));
    // Being above the mesh is not being on it: 0.05 is accepted, 1.5 is not, though the search for
    // a standable point bridges that height.
    EXPECT_FALSE(AIUtil::IsPositionOnNavMesh(glm::vec3(3.0f, 1.5f, 0.0f)));

    // The ray at z 0 crosses the wall, even though a way around exists; the one along x 3 stays on
    // one side of it.
    EXPECT_TRUE(AIUtil::IsNavigationBlocked(glm::vec3(-3.0f, 0.0f, 0.0f), glm::vec3(3.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(AIUtil::IsNavigationBlocked(glm::vec3(3.0f, 0.0f, -3.0f), glm::vec3(3.0f, 0.0f, 3.0f)));

    // Ends given off the mesh (1.5 above it) still make a path around the wall.
    engine::NavMeshPath path;
    ASSERT_TRUE(AIUtil::Path(path, glm::vec3(-3.0f, 1.5f, 0.0f), glm::vec3(3.0f, 1.5f, 0.0f)));
    // Start, finish and at least one corner at the end of the wall.
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_NEAR(path.Corners().front().y, 0.0f, 0.2f);
    // The straight line is 6 long, while going round the wall's end at z 3 takes about 8.5, so the
    // bound rules out a path through the wall.
    EXPECT_GT(path.Length(), 6.5f);
    // Computing again into the same path replaces its corners.
    ASSERT_TRUE(AIUtil::Path(path, glm::vec3(3.0f, 0.0f, -3.0f), glm::vec3(3.0f, 0.0f, 3.0f)));
    // An open straight way needs just its two ends; corners left from the previous path would
    // raise the count.
    EXPECT_EQ(path.Corners().size(), 2u);
}

// Runs each query once so that buffers can grow, then counts allocations over further identical
// rounds. The scene has actors, walls, a navmesh, a cover and zones, so the queries have something
// to work through.
TEST_F(AIUtilTest, WarmQueriesAllocateNothing) {
    Actor* searcher = Standing(glm::vec3(0.0f));
    for (int i = 0; i < 6; ++i) Standing(glm::vec3(static_cast<float>(i) - 3.0f, 0.0f, 3.0f));
    Wall(glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(20.0f, 1.0f, 20.0f));
    Wall(glm::vec3(0.0f, 1.0f, 6.0f), glm::vec3(6.0f, 2.0f, 0.2f));
    ASSERT_TRUE(engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>()->IsBuilt());
    Cover* cover = MakeCover(glm::vec3(0.0f, 0.5f, -3.0f));
    // The boxes are 4 wide and their centres at most 2 apart, so all three contain the origin,
    // where the view distance is asked. Each node carries one zone of every kind on the same
    // trigger.
    for (glm::vec3 center : {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(-1.0f, 0.0f, 0.0f)}) {
        engine::Node* node = engine::Node::Create("Zones");
        node->SetLayer(Layers::Get().ZonesLayer);
        node->SetPosition(center);
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(glm::vec3(4.0f));
        box->SetIsTrigger(true);
        node->AddComponent<DarkZone>();
        node->AddComponent<LightZone>();
        node->AddComponent<GrassZone>();
    }
    Step();
    cover->RegisterUser(searcher, glm::vec3(0.0f, 0.0f, -3.5f));
    // Lives outside the round so that its corner storage is reused; a new path in each round could
    // allocate again.
    engine::NavMeshPath path;
    // Collects every result so that the calls have a use and one check at the end covers them.
    float sink = 0.0f;
    // Every round asks the same questions with the same arguments, so the first one can bring the
    // buffers to the size the later ones need.
    auto round = [&] {
        sink += static_cast<float>(AIUtil::FindActors(glm::vec3(0.0f), 8.0f, searcher->GetNode()));
        sink += static_cast<float>(AIUtil::FindActorsIncludingDead(glm::vec3(0.0f), 8.0f, nullptr));
        sink += AIUtil::FindClosestActor(glm::vec3(0.0f), 8.0f, searcher->GetNode()) ? 1.0f : 0.0f;
        sink += AIUtil::Path(path, glm::vec3(-4.0f, 0.0f, 8.0f), glm::vec3(4.0f, 0.0f, -8.0f)) ? 1.0f : 0.0f;
        sink += AIUtil::IsNavigationBlocked(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 8.0f)) ? 1.0f : 0.0f;
        sink +=
            AIUtil::IsInSight(searcher, glm::vec3(0.0f, 1.0f, 9.0f), 20.0f, 120.0f, 1.0f, true) ? 1.0f : 0.0f;
        // No asker is given, so the searcher's own entry, 0.5 away, counts as another user's.
        sink += AIUtil::IsCoverPositionFree(cover, glm::vec3(0.5f, 0.0f, -3.5f), 1.0f, nullptr) ? 1.0f : 0.0f;
        sink += Util::IsFree(nullptr, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0, 0, 1), 10.0f, true, true)
                    ? 1.0f
                    : 0.0f;
        float angle = 0.0f;
        sink += Util::TryUnobstructedAngle(searcher, glm::vec3(0.0f), angle, 60.0f, 8.0f, 4) ? angle : 0.0f;
        sink += Util::RandomUnobstructedAngle(searcher->GetNode(), glm::vec3(0.0f, 1.0f, 0.0f), 8.0f, 8);
        Cover* found = nullptr;
        glm::vec3 point(0.0f);
        sink += Util::GetClosestCover(glm::vec3(0.0f), 10.0f, found, point) ? point.x : 0.0f;
        sink += Util::GetClosestHit(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 1.0f, 10.0f), 0.0f, nullptr,
                                    static_cast<uint32_t>(Layers::Get().ObstacleLayerMasks))
                    .z;
        sink += Util::GetViewDistance(glm::vec3(0.0f), 20.0f, false);
        sink += searcher->GetViewDistance(20.0f, true);
    };
    round();  // the zone lists take their room here
    // Read only after the warming round; scene building and first growth are not part of the
    // measurement.
    const uint64_t before = benchsupport::AllocationCount();
    for (int i = 0; i < 3; ++i) round();
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    // A single result that is infinite or no number would carry through the sum and fail here.
    EXPECT_TRUE(std::isfinite(sink));
    // Shows that the zone list really held the three dark zones and the rounds were not measured
    // with an empty one.
    EXPECT_EQ(Util::DarkZones().size(), 3u);
}

}  // namespace
}  // namespace game::test
