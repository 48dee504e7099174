/*
 * Walkers are ordered to a target in small scenes, and the tests compare the path they compute,
 * the points they follow and the reports they send. Where a scene has walls, they are placed
 * before Navmesh(), so that the paths have to respect them. After that a test gives an order,
 * advances time with Step() or StepUntilStopped() and reads the movement, its motor and its
 * reports. The reports add up over a whole test, so a later count includes what earlier orders
 * caused.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/nav/NavMesh.h"
#include "tests/game/ai/AIMovementFixture.h"

namespace game::test {
namespace {

using Mode = AIMovement::Mode;
using engine::NavMeshPathStatus;

class AIMovementPathTest : public AIMovementFixture {
protected:
    /// A wall of the given extent standing on the ground.
    static void Wall(glm::vec3 centre, glm::vec3 size) {
        // Lifting the centre by 1 is half the height of 2 that the callers pass: with centre.y at
        // 0 the box spans y 0 to 2. Another height would need another lift.
        Box("Wall", centre + glm::vec3(0.0f, 1.0f, 0.0f), size);
    }

    /// A corridor along +x between walls at z = -5 and z = 5, closed at x = 0 and x = 1.5 (count + 1),
    /// split by count walls 1.5 apart that leave a gap of 1.5 alternately at +z and -z: the way through
    /// turns twice around each of them.
    static float Serpentine(int count) {
        // For 36 walls this gives 1.5 * 37 = 55.5.
        const float end = 1.5f * static_cast<float>(count + 1);
        Wall(glm::vec3(end * 0.5f, 0.0f, 5.1f), glm::vec3(end, 2.0f, 0.2f));
        Wall(glm::vec3(end * 0.5f, 0.0f, -5.1f), glm::vec3(end, 2.0f, 0.2f));
        // The end walls are 10.4 long, from z -5.2 to 5.2, so they cover the 0.2 thickness of both
        // side walls and leave no slit at the corners.
        Wall(glm::vec3(-0.1f, 0.0f, 0.0f), glm::vec3(0.2f, 2.0f, 10.4f));
        Wall(glm::vec3(end + 0.1f, 0.0f, 0.0f), glm::vec3(0.2f, 2.0f, 10.4f));
        for (int i = 1; i <= count; ++i) {
            // An odd wall spans z -5 to 3.5 and leaves 3.5 to 5 open; an even one spans -3.5 to 5
            // and leaves -5 to -3.5.
            const float z = i % 2 ? -0.75f : 0.75f;  // 8.5 long, the gap at the other end
            Wall(glm::vec3(1.5f * static_cast<float>(i), 0.0f, z), glm::vec3(0.2f, 2.0f, 8.5f));
        }
        return end;
    }
};

TEST_F(AIMovementPathTest, ARunToNearlyTheSameTargetKeepsItsPathAFartherOneRenewsIt) {
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    const glm::vec3 p(0.0f, 0.0f, 10.0f);
    movement->ToRunTo(p);
    ASSERT_EQ(movement->Path().Status(), NavMeshPathStatus::PathComplete);
    // The walker must have left its start, or a renewed path would begin at the same point and
    // look like the kept one.
    Step(20);
    ASSERT_GT(At(movement).z, 0.2f);
    const glm::vec3 first = movement->PathPoints().front();
    const int index = movement->PathIndex();

    movement->GetNode()->SendMessage("ToWalkTo", p + glm::vec3(0.2f, 0.0f, 0.0f));
    EXPECT_EQ(movement->PathPoints().front(), first);
    EXPECT_EQ(movement->PathIndex(), index);
    // The kept path also keeps its old destination: the shift of 0.2 is dropped, not stored.
    EXPECT_EQ(movement->Destination(), p);

    movement->ToRunTo(p + glm::vec3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(movement->Destination(), p + glm::vec3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(movement->PathIndex(), 0);
    // Having moved more than 0.2, the walker can only be this close to the first point if the path
    // was computed anew from where it stands.
    EXPECT_LT(Flat(movement->PathPoints().front(), At(movement)), 0.11f);
    EXPECT_LT(Flat(movement->Path().Corners().back(), p + glm::vec3(0.5f, 0.0f, 0.0f)), 0.01f);
}

TEST_F(AIMovementPathTest, ALongPathKeeps63CornersAnd64WithTheOwnPositionInFront) {
    // Two turns around each of 36 walls make about 72 corners, well over the 63 that are kept.
    const float end = Serpentine(36);
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.75f, 0.0f, 4.0f));
    const glm::vec3 target(end - 0.75f, 0.0f, 0.0f);
    movement->ToRunTo(target);
    ASSERT_GE(movement->Path().Corners().size(), 70u);
    // A first corner within 0.1 of the walker serves as its start; otherwise its own position is
    // put in front as one more point.
    const bool startsAtFeet = glm::distance(movement->Path().Corners().front(), At(movement)) <= 0.1f;
    EXPECT_EQ(movement->PathPoints().size(), startsAtFeet ? 63u : 64u);

    // Started half a unit aside, the own position leads the 63 corners.
    movement->ToStopMoving();
    movement->ToSprintTo(target, glm::vec3(0.5f, 0.0f, 0.0f));
    ASSERT_EQ(movement->PathPoints().size(), 64u);
    EXPECT_EQ(movement->PathPoints().front(), At(movement));

    // The whole path reaches the target, so nothing is unreachable although the buffer is cut short.
    Step(5);
    EXPECT_TRUE(Reports(movement)->unreachable.empty());
}

TEST_F(AIMovementPathTest, AnUnreachableTargetIsToldOncePerComputedPath) {
    // A closed pen the walker cannot enter.
    Wall(glm::vec3(6.0f, 0.0f, 4.0f), glm::vec3(4.0f, 2.0f, 0.2f));
    Wall(glm::vec3(6.0f, 0.0f, 8.0f), glm::vec3(4.0f, 2.0f, 0.2f));
    // The side walls reach from z 3.9 to 8.1 and so overlap the other two at the corners, which
    // closes the pen.
    Wall(glm::vec3(4.0f, 0.0f, 6.0f), glm::vec3(0.2f, 2.0f, 4.2f));
    Wall(glm::vec3(8.0f, 0.0f, 6.0f), glm::vec3(0.2f, 2.0f, 4.2f));
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    MovementReports* reports = Reports(movement);
    const glm::vec3 inside(6.0f, 0.0f, 6.0f);
    movement->ToRunTo(inside);
    ASSERT_EQ(movement->Path().Status(), NavMeshPathStatus::PathPartial);
    // Many steps pass on the same partial path, so a report sent per step would show up as more
    // than one.
    Step(120);
    ASSERT_EQ(reports->unreachable.size(), 1u);
    EXPECT_EQ(reports->unreachable[0], inside);

    // Also inside the pen, but about 1.4 from the first target, far enough for a new path and with
    // it a second report.
    const glm::vec3 corner(5.0f, 0.0f, 7.0f);
    movement->ToRunTo(corner);
    Step(10);
    ASSERT_EQ(reports->unreachable.size(), 2u);
    EXPECT_EQ(reports->unreachable[1], corner);
}

TEST_F(AIMovementPathTest, ArrivalPlacesTheCharacterExactlyOnTheTargetWithAZeroCommand) {
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    CharacterMotor* motor = MotorOf(movement);
    const glm::vec3 target(2.0f, 0.0f, 3.0f);
    movement->ToRunTo(target);
    Step();
    EXPECT_EQ(motor->NavPoints.size(), 2u);
    ASSERT_LT(StepUntilStopped(movement, 600), 600);
    // Compared without tolerance: the last step has to set the position, since merely coming close
    // would fail.
    EXPECT_EQ(At(movement), target);
    EXPECT_FLOAT_EQ(motor->CurrentMovement().Magnitude, 0.0f);
    EXPECT_TRUE(motor->NavPoints.empty());
    // Further steps after the stop must not repeat either report.
    Step(10);
    EXPECT_EQ(Reports(movement)->moving, 1);
    EXPECT_EQ(Reports(movement)->stopping, 1);
    EXPECT_TRUE(Reports(movement)->unreachable.empty());
}

TEST_F(AIMovementPathTest, AStoppingDistanceEndsTheMoveShortWhereTheCharacterStands) {
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    movement->StoppingDistance = 0.5f;
    const glm::vec3 target(0.0f, 0.0f, 4.0f);
    movement->ToRunTo(target);
    ASSERT_LT(StepUntilStopped(movement, 600), 600);
    const float left = Flat(At(movement), target);
    EXPECT_LE(left, 0.5f);
    // The lower bound shows that the character was not moved onto the target as it is without a
    // stopping distance.
    EXPECT_GT(left, 0.1f);
}

TEST_F(AIMovementPathTest, WithoutANavmeshTheCharacterWalksStraightAtItsTarget) {
    AIMovement* movement = Walker(glm::vec3(0.0f));
    CharacterMotor* motor = MotorOf(movement);
    const glm::vec3 target(-3.0f, 0.0f, 2.0f);
    movement->ToRunTo(target);
    for (int i = 0; i < 10; ++i) {
        Step();
        // An invalid path stays invalid, yet each step still hands the motor two points, the
        // second being the target itself. Unlike a partial path, it is not reported as
        // unreachable.
        EXPECT_EQ(movement->Path().Status(), NavMeshPathStatus::PathInvalid);
        ASSERT_EQ(motor->NavPoints.size(), 2u);
        EXPECT_EQ(motor->NavPoints[1], target);
    }
    ASSERT_LT(StepUntilStopped(movement, 600), 600);
    EXPECT_EQ(At(movement), target);
    EXPECT_TRUE(Reports(movement)->unreachable.empty());
}

}  // namespace
}  // namespace game::test
