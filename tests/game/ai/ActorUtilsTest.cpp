/*
 * Checks the functions that pick, count and list actors around a point, and the measures taken
 * between two actors. Each test places soldiers through the fixture and then calls static
 * functions, most of them with a searcher that is no actor but a position and a forward direction.
 * The actors and the battle world are shared state: tests change liveness, transparency and the
 * forced target list between calls, so the expected values depend on the order of the statements.
 * A collider added or moved by hand needs a physics sync before the next query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/ai/ActorUtils.h"
#include "game/core/Layers.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

/// Characters standing on the character layer around a searcher at the origin looking along +z. Their
/// heads are their feet (the test soldier has no head bone), inside their capsules.
class ActorUtilsTest : public BattleFixture {
protected:
    // Spawns an actor and moves it to its place. The sync comes last so that physics queries work
    // with the new position; a collider attached after this call needs a sync of its own.
    Actor* Place(int groupId, glm::vec3 position, bool player = false) {
        Actor* actor = Spawn(groupId, player);
        actor->GetNode()->SetLayer(Layers::Get().CharacterLayer);
        actor->GetNode()->SetPosition(position);
        engine::Physics::SyncTransforms();
        return actor;
    }
    /// A point at yaw degrees (0 along +z, positive toward +x) and that distance from the origin.
    static glm::vec3 At(float yaw, float distance) {
        // Sine goes to x and cosine to z, so that yaw 0 gives +z: At(90, 2) is about (2, 0, 0) and
        // At(0, 2) is (0, 0, 2).
        const float r = yaw * ActorUtils::AngleToRad;
        return glm::vec3(std::sin(r), 0.0f, std::cos(r)) * distance;
    }
    // Clears just the flag on the motor. The actor stays where it was placed, so a search that
    // skips it afterwards does so because of the flag and not because of its position.
    static void Kill(Actor* actor) { actor->Motor()->IsAlive = false; }

    static constexpr glm::vec3 kOrigin{0.0f};
    static constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
    // Every layer bit is set, so the mask rules out no layer. What the area searches leave out is
    // decided by their shape, the tags, the group and whether the actor is alive.
    static constexpr uint32_t kCharacters = ~0u;
};

// The player kinds read the battle world, in which forced targets take the place of the player.
// Finding a target ignores angle, distance and sight for them, while counting still applies the
// distance.
TEST_F(ActorUtilsTest, PlayerKindsTakeForcedTargetsOrThePlayerWithoutAnyTest) {
    Actor* player = Place(Layers::GroupPlayerId, glm::vec3(0.0f, 0.0f, 5.0f), true);
    Actor* dead = Place(Layers::GroupFriendId, glm::vec3(0.0f, 0.0f, 3.0f));
    Actor* alive = Place(Layers::GroupFriendId, glm::vec3(0.0f, 0.0f, -40.0f));
    Kill(dead);
    // An empty handle and a dead actor stand before the living one, so the search has to step over
    // both instead of taking the first entry.
    world->EnemyForceTargets = {ComponentHandle<Actor>(), dead, alive};

    // Behind the searcher and far beyond the distance: the forced target still wins.
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Player, kOrigin, kForward, 30.0f, 10.0f, true),
              alive);
    // The living forced target is exactly 40 away, and the limit is inclusive. At 39 the count is
    // 0 although the player stands 5 away: while forced targets exist, the player is not counted
    // in their stead.
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Player, kOrigin, 40.0f), 1);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Player, kOrigin, 39.0f), 0);

    world->EnemyForceTargets.clear();
    // The player is 5 away and the distance given is 1, yet it is found. The counts below do
    // respect the limit: 5.0 includes the player, 4.9 does not.
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Player, kOrigin, kForward, 30.0f, 1.0f, false),
              player);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Player, kOrigin, 5.0f), 1);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Player, kOrigin, 4.9f), 0);
    // Transparency hides the player from the plain kind but not from the forcing one, which
    // returns it even with an angle and a distance of 0.
    player->IsTransparent = true;
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Player, kOrigin, kForward, 30.0f, 10.0f, false),
              nullptr);
    EXPECT_EQ(
        ActorUtils::FindTargetByAngleDistance(FindType::ForcePlayer, kOrigin, kForward, 0.0f, 0.0f, false),
        player);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::ForcePlayer, kOrigin, 100.0f), 0);

    // No player, then no battle world at all: nothing, never a crash.
    world->CurrentPlayer = ComponentHandle<Actor>();
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Player, kOrigin, kForward, 30.0f, 10.0f, false),
              nullptr);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Player, kOrigin, 100.0f), 0);
    // The instance is global, so it is kept and put back for the fixture. The checks in between
    // are EXPECT and not ASSERT, which would return from the test on a failure and skip the
    // restoring line.
    GameWorld* kept = GameWorld::Instance;
    GameWorld::Instance = nullptr;
    for (FindType type : {FindType::Player, FindType::ForcePlayer}) {
        EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(type, kOrigin, kForward, 30.0f, 10.0f, false),
                  nullptr);
        EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(type, kOrigin, 100.0f), 0);
    }
    GameWorld::Instance = kept;
}

// Both enemies stand 6 away, so the angle alone decides between them. The second pass swaps the
// order of placing, which would expose a search that simply keeps the first or the last match.
TEST_F(ActorUtilsTest, TheConeSearchTakesTheTargetNearestToForwardInEitherOrder) {
    for (bool tenFirst : {false, true}) {
        SCOPED_TRACE(tenFirst ? "10 degrees met first" : "20 degrees met first");
        Actor* first = Place(Layers::GroupEnemyId, At(tenFirst ? 10.0f : 20.0f, 6.0f));
        Actor* second = Place(Layers::GroupEnemyId, At(tenFirst ? 20.0f : 10.0f, 6.0f));
        Actor* ten = tenFirst ? first : second;
        EXPECT_EQ(
            ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, 30.0f, 10.0f, true),
            ten);
        // Friends are not enemies; a dead enemy is no target.
        EXPECT_EQ(
            ActorUtils::FindTargetByAngleDistance(FindType::Friend, kOrigin, kForward, 30.0f, 10.0f, true),
            nullptr);
        // With the better candidate dead, the one at 20 degrees must win, since it is still inside
        // the limit of 30.
        Kill(ten);
        EXPECT_EQ(
            ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, 30.0f, 10.0f, true),
            tenFirst ? second : first);
        // Both leave before the next pass. Otherwise an enemy of the first pass would still stand
        // in the cone and could be found instead of the new ones.
        GamePoolManager::Instance().Despawn(first->GetNode());
        GamePoolManager::Instance().Despawn(second->GetNode());
        engine::Physics::SyncTransforms();
    }
}

TEST_F(ActorUtilsTest, TheConesEdgeAngleFailsAndAHeadExactlyAtTheDistancePasses) {
    Actor* enemy = Place(Layers::GroupEnemyId, At(25.0f, 5.0f));
    const glm::vec3 head = enemy->Motor()->HeadPosition();
    // The limit is computed from the actual head position with the engine's own angle function
    // instead of being written as 25, because the test is about exact equality and rounding could
    // put a literal on either side.
    const float edge = engine::Mathf::Angle(kForward, head);
    float smaller = 0.0f;
    EXPECT_FALSE(
        ActorUtils::CheckTargetInAngleDistance(enemy, kOrigin, kForward, 10.0f, edge, false, smaller));
    EXPECT_EQ(smaller, edge);
    // The next float above the edge is the smallest possible widening. That it passes while the
    // edge itself fails shows that the angle comparison is strict.
    const float wider = std::nextafter(edge, 180.0f);
    EXPECT_TRUE(
        ActorUtils::CheckTargetInAngleDistance(enemy, kOrigin, kForward, 10.0f, wider, false, smaller));
    EXPECT_EQ(smaller, edge);

    // The distance is tested in the same way but is inclusive: the exact length passes and the
    // next float below it fails.
    const float reach = glm::length(head);
    EXPECT_TRUE(
        ActorUtils::CheckTargetInAngleDistance(enemy, kOrigin, kForward, reach, 30.0f, false, smaller));
    EXPECT_FALSE(ActorUtils::CheckTargetInAngleDistance(enemy, kOrigin, kForward, std::nextafter(reach, 0.0f),
                                                        30.0f, false, smaller));
    // After the distance failure the output holds the limit passed in, 30, and not the measured
    // angle of about 25. After a success it holds the measured angle, as the checks above show.
    EXPECT_EQ(smaller, 30.0f);
    // The search agrees on both edges.
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, edge, 10.0f, true),
              nullptr);
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, wider, reach, true),
              enemy);

    // No actor, or an actor without its motor: false, the angle untouched.
    EXPECT_FALSE(
        ActorUtils::CheckTargetInAngleDistance(nullptr, kOrigin, kForward, 10.0f, 30.0f, false, smaller));
    EXPECT_EQ(smaller, 30.0f);
}

TEST_F(ActorUtilsTest, AWallFailsTheLineCheckButTheTargetsOwnColliderDoesNot) {
    Actor* enemy = Place(Layers::GroupEnemyId, glm::vec3(0.0f, 0.0f, 6.0f));
    float smaller = 0.0f;
    // The line ends inside the target's capsule, so it meets the target itself first.
    EXPECT_TRUE(
        ActorUtils::CheckTargetInAngleDistance(enemy, kOrigin, kForward, 10.0f, 30.0f, true, smaller));
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, 30.0f, 10.0f, true),
              enemy);

    engine::Node* wall = engine::Node::Create("Wall");
    wall->SetPosition(glm::vec3(0.0f, 0.0f, 3.0f));
    // The wall is 0.2 thick and centred at z = 3, so it fills 2.9 to 3.1, across the straight line
    // from the origin to the enemy's head at z = 6.
    wall->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(4.0f, 4.0f, 0.2f));
    engine::Physics::SyncTransforms();
    EXPECT_FALSE(
        ActorUtils::CheckTargetInAngleDistance(enemy, kOrigin, kForward, 10.0f, 30.0f, true, smaller));
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, 30.0f, 10.0f, true),
              nullptr);
    // Without the check the wall does not matter.
    EXPECT_EQ(ActorUtils::FindTargetByAngleDistance(FindType::Enemy, kOrigin, kForward, 30.0f, 10.0f, false),
              enemy);
}

TEST_F(ActorUtilsTest, TheCountTakesEachActorOnceAndFiltersItsKind) {
    Actor* player = Place(Layers::GroupPlayerId, glm::vec3(1.0f, 0.0f, 0.0f), true);
    Actor* friendly = Place(Layers::GroupFriendId, glm::vec3(-1.0f, 0.0f, 0.0f));
    Actor* enemy = Place(Layers::GroupEnemyId, glm::vec3(0.0f, 0.0f, 1.0f));
    Actor* far = Place(Layers::GroupEnemyId, glm::vec3(0.0f, 0.0f, 30.0f));
    // A second collider on the enemy's own object: still one enemy.
    enemy->GetNode()->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.4f));
    // The capsule and the box of this enemy now both lie within reach. Counting colliders instead
    // of actors would give 2 in the next check.
    engine::Physics::SyncTransforms();

    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Enemy, kOrigin, 3.0f), 1);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Enemy, kOrigin, 40.0f), 2);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Friend, kOrigin, 3.0f), 1);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::PlayerAndFriend, kOrigin, 3.0f), 2);
    // Transparency takes the player out of the combined kind too, which leaves the friend as the
    // single match.
    player->IsTransparent = true;
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::PlayerAndFriend, kOrigin, 3.0f), 1);
    Kill(friendly);
    Kill(far);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Friend, kOrigin, 3.0f), 0);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::Enemy, kOrigin, 40.0f), 1);
    EXPECT_EQ(ActorUtils::FindTargetAmountByDistance(FindType::ForcePlayer, kOrigin, 40.0f), 0);
}

TEST_F(ActorUtilsTest, AreaSearchesListEachActorOnceInsideTheirShape) {
    // Measured from the origin the actors are 3, 2.5, about 3.04 and 2 away. These distances
    // differ on purpose, as the closest-target checks further down depend on them.
    Actor* ahead = Place(Layers::GroupEnemyId, glm::vec3(0.0f, 0.0f, 3.0f));
    Actor* behind = Place(Layers::GroupEnemyId, glm::vec3(0.0f, 0.0f, -2.5f));
    Actor* aside = Place(Layers::GroupEnemyId, glm::vec3(3.0f, 0.0f, 0.5f));
    Actor* friendly = Place(Layers::GroupFriendId, glm::vec3(0.0f, 0.0f, 2.0f));
    ahead->GetNode()->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.4f));
    behind->GetNode()->SetTag("Boss");
    engine::Physics::SyncTransforms();
    const std::vector<std::string> tags{"Untagged", "Boss"};
    // Eight entries are more than the four actors placed here, so a full result fits and the
    // lambda below does not read past the end.
    std::array<Actor*, 8> out{};
    // The first count entries of out, in address order, to compare with the expected set.
    auto listed = [&](int count) {
        // Sorting makes the comparison independent of the order in which the search writes its
        // results. A repeated actor would still show, because the two vectors would then differ in
        // length.
        std::vector<Actor*> found(out.begin(), out.begin() + count);
        std::sort(found.begin(), found.end());
        return found;
    };
    auto set = [](std::vector<Actor*> actors) {
        std::sort(actors.begin(), actors.end());
        return actors;
    };

    // The group id names the group to leave out: passing the friends' id drops the friend at z =
    // 2, and -1 in the next call leaves out nobody.
    int n = ActorUtils::FindTargetsWithinSphere(kOrigin, 4.0f, kCharacters, tags, Layers::GroupFriendId, out);
    EXPECT_EQ(listed(n), set({ahead, behind, aside}));
    n = ActorUtils::FindTargetsWithinSphere(kOrigin, 4.0f, kCharacters, tags, -1, out);
    EXPECT_EQ(listed(n), set({ahead, behind, aside, friendly}));
    const std::vector<std::string> bossOnly{"Boss"};
    n = ActorUtils::FindTargetsWithinSphere(kOrigin, 4.0f, kCharacters, bossOnly, -1, out);
    EXPECT_EQ(listed(n), set({behind}));
    // A short buffer is filled and no more.
    EXPECT_EQ(
        ActorUtils::FindTargetsWithinSphere(kOrigin, 4.0f, kCharacters, tags, -1, std::span(out).first(2)),
        2);

    // The box: 2 wide, 4 ahead, 1 behind (each grown by the body radius of 0.5).
    const glm::vec3 right(1.0f, 0.0f, 0.0f);
    // The one behind is at z = -2.5, beyond the reach of 1 + 0.5 to the rear. Extending the rear
    // to 2.5 in the next call brings it in, while the one aside at x = 3 stays outside both times.
    n = ActorUtils::FindTargetsWithinBox(kCharacters, tags, Layers::GroupFriendId, kForward, right, kOrigin,
                                         2.0f, 2.0f, 4.0f, 1.0f, out);
    EXPECT_EQ(listed(n), set({ahead}));
    n = ActorUtils::FindTargetsWithinBox(kCharacters, tags, Layers::GroupFriendId, kForward, right, kOrigin,
                                         2.0f, 2.0f, 4.0f, 2.5f, out);
    EXPECT_EQ(listed(n), set({ahead, behind}));
    n = ActorUtils::FindTargetsWithinBox(kCharacters, tags, Layers::GroupFriendId, kForward, right,
                                         glm::vec3(0.0f, 3.0f, 0.0f), 2.0f, 2.0f, 4.0f, 1.0f, out);
    EXPECT_EQ(n, 0) << "too high above the box's centre";

    // The sight cone of 90 degrees ahead: the one behind is out, and so is the one aside, 63 degrees off
    // the cone's apex 1 behind the searcher.
    n = ActorUtils::FindTargetsWithinSight(kCharacters, tags, Layers::GroupFriendId, kForward, kOrigin, 90.0f,
                                           5.0f, 0.0f, out);
    EXPECT_EQ(listed(n), set({ahead}));
    // The angle is the full opening, so 200 degrees means 100 to either side. The one aside at 63
    // degrees now fits, and the one behind, 180 degrees off as seen from the apex, does not.
    n = ActorUtils::FindTargetsWithinSight(kCharacters, tags, Layers::GroupFriendId, kForward, kOrigin,
                                           200.0f, 5.0f, 0.0f, out);
    EXPECT_EQ(listed(n), set({ahead, aside}));
    // Standing on the searcher: always seen.
    n = ActorUtils::FindTargetsWithinSight(kCharacters, tags, Layers::GroupFriendId, -kForward,
                                           glm::vec3(3.0f, 0.0f, 0.7f), 10.0f, 5.0f, 0.0f, out);
    const std::vector<Actor*> near = listed(n);
    EXPECT_NE(std::find(near.begin(), near.end(), aside), near.end());

    // Distance is taken from the searcher and not from the cone's apex. From the searcher, ahead
    // is 3 away and aside 3.04; from the apex it would be 4 against 3.35 and the result would
    // flip.
    EXPECT_EQ(ActorUtils::FindClosestTargetWithinSight(kCharacters, tags, Layers::GroupFriendId, kForward,
                                                       kOrigin, 200.0f, 5.0f, 0.0f),
              ahead);
    EXPECT_EQ(ActorUtils::FindClosestTargetWithinSight(kCharacters, tags, -1, kForward, kOrigin, 200.0f, 5.0f,
                                                       0.0f),
              friendly);
    // No cone: the nearest of all, behind included.
    EXPECT_EQ(ActorUtils::FindClosestTargetWithinSight(kCharacters, tags, Layers::GroupFriendId, kForward,
                                                       kOrigin, 0.0f, 5.0f, 0.0f),
              behind);
    // An empty tag list filters nothing: the boss is found here, and an untagged actor two calls
    // further on.
    EXPECT_EQ(ActorUtils::FindClosestetTarget(glm::vec3(0.0f, 0.0f, -2.0f), 5.0f, kCharacters, {}, -1),
              behind);
    Kill(behind);
    // From z = 1 the friend is 1 away but its group is left out, so ahead wins at 2 before aside
    // at about 3.04.
    EXPECT_EQ(ActorUtils::FindClosestetTarget(glm::vec3(0.0f, 0.0f, 1.0f), 5.0f, kCharacters, {},
                                              Layers::GroupFriendId),
              ahead);
    EXPECT_EQ(ActorUtils::FindClosestetTarget(glm::vec3(0.0f, 0.0f, 1.0f), 5.0f, kCharacters, bossOnly, -1),
              nullptr)
        << "the only boss is dead";
}

TEST_F(ActorUtilsTest, MeasuresBetweenTwoActorsHandleMissingOnes) {
    Actor* agent = Place(Layers::GroupEnemyId, kOrigin);
    Actor* target = Place(Layers::GroupFriendId, glm::vec3(0.0f, 0.0f, 4.0f));
    EXPECT_TRUE(ActorUtils::IsTargetInvaild(agent, 10.0f)) << "no aim actor";
    EXPECT_FALSE(ActorUtils::IsTargetRange(agent, 10.0f));
    agent->CurrentAimActor = target;
    const float gap = glm::distance(agent->BodyPosition(), target->BodyPosition());
    const float radius = target->BodyRadius();
    // The limit counts from the agent's centre to the target's edge and is inclusive. With centres
    // 4 apart and a radius of 0.5, a limit of 3.5 passes and 3.4 fails. The two functions give
    // opposite answers throughout.
    EXPECT_FALSE(ActorUtils::IsTargetInvaild(agent, gap - radius));
    EXPECT_TRUE(ActorUtils::IsTargetRange(agent, gap - radius));
    EXPECT_TRUE(ActorUtils::IsTargetInvaild(agent, gap - radius - 0.1f));
    EXPECT_FALSE(ActorUtils::IsTargetRange(agent, gap - radius - 0.1f));
    Kill(target);
    EXPECT_TRUE(ActorUtils::IsTargetInvaild(agent, 100.0f));
    EXPECT_FALSE(ActorUtils::IsTargetRange(agent, 100.0f));

    // The real distance takes off both radii, so it is 4 - 0.5 - 0.5 = 3 in this setup. It is
    // still measured although the target was killed above.
    EXPECT_NEAR(ActorUtils::GetTargetRealDistance(agent, target), gap - agent->BodyRadius() - radius, 1e-5f);
    // A quarter turn about the y axis points the agent along +x while the target stays along +z,
    // hence 90 degrees.
    agent->GetNode()->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    EXPECT_NEAR(ActorUtils::GetTargetAngle(agent, target), 90.0f, 1e-3f);

    EXPECT_TRUE(ActorUtils::IsTargetInvaild(nullptr, 1.0f));
    EXPECT_FALSE(ActorUtils::IsTargetRange(nullptr, 1.0f));
    // With an actor missing, the measures give their worst values, 180 degrees and infinity, so a
    // caller's test for being near enough or well enough in front fails by itself.
    EXPECT_EQ(ActorUtils::GetTargetAngle(agent, nullptr), 180.0f);
    EXPECT_TRUE(std::isinf(ActorUtils::GetTargetRealDistance(nullptr, target)));
}

}  // namespace
}  // namespace game::test
