/*
 * Tests how an AI movement deals with what is close to it: an idle character makes way for an
 * actor walking at it, and circling or retreating characters meet walls. The wall tests place
 * their boxes first, then build the navmesh, then give the order, because the navmesh covers just
 * the colliders that exist when it is built. After stepping frames they read the mode, the
 * direction and the failure counts the recorder has kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/scene/Time.h"
#include "tests/game/ai/AIMovementFixture.h"

namespace game::test {
namespace {

using Mode = AIMovement::Mode;

class AIMovementApproachTest : public AIMovementFixture {
protected:
    static void Wall(glm::vec3 centre, glm::vec3 size) {
        // Raised by 1, a box 2 high stands on the ground, from y 0 to 2.
        Box("Wall", centre + glm::vec3(0.0f, 1.0f, 0.0f), size);
    }
};

TEST_F(AIMovementApproachTest, AnIdleCharacterStepsAsideFromAnActorWalkingAtItUnlessBothAreHostileFighters) {
    struct Case {
        const char* what;
        int otherSide;
        bool idleAggressive;
        bool steps;
    };
    const Case cases[] = {
        {"a friend walking at it", 3, true, true},
        {"an aggressive enemy, aggressive itself", 1, true, false},
        {"an enemy, not aggressive itself", 1, false, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 10.0f;  // each pair far from the others
        AIMovement* idle = Walker(glm::vec3(x, 0.0f, 0.0f), 3, c.idleAggressive);
        CharacterMotor* walker = Spawn(glm::vec3(x, 0.0f, -1.2f));
        walker->Actor()->Side = c.otherSide;
        bool stepped = false;
        Frames(10, [&] {
            walker->InputMovement(CharacterMovement(glm::vec3(0.0f, 0.0f, 1.0f), 1.0f));
            // Collected over all frames, since a step aside is brief and may be over by the tenth.
            stepped |= idle->IsAvoidingMover();
        });
        EXPECT_EQ(stepped, c.steps);
        if (c.steps) {
            // Standing on the walker's line, it steps across it.
            EXPECT_NEAR(std::abs(idle->AvoidDirection().x), 1.0f, 1e-2f);
            EXPECT_EQ(idle->CurrentMode(), Mode::none);
            EXPECT_EQ(Reports(idle)->moving, 1);
        }
    }
}

TEST_F(AIMovementApproachTest, ANotMovingActorInTheWayIsNoReasonToStepAside) {
    AIMovement* idle = Walker(glm::vec3(0.0f));
    Spawn(glm::vec3(0.0f, 0.0f, -1.0f));
    Step(10);
    EXPECT_FALSE(idle->IsAvoidingMover());
    EXPECT_EQ(Reports(idle)->moving, 0);
}

TEST_F(AIMovementApproachTest, CirclingIntoAWallWaitsTheDelayAndTurnsBack) {
    // A wall beside the walker at -z; the threat off at -x makes -z the side it starts on only once the
    // threat has gone round to +x.
    Wall(glm::vec3(0.0f, 0.0f, -0.9f), glm::vec3(6.0f, 2.0f, 0.2f));
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    movement->ToCircle(glm::vec3(-5.0f, 0.0f, 0.0f));
    Step();
    // The blocked side is never the one taken first.
    EXPECT_NEAR(glm::dot(movement->CurrentMoveDirection(), glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-3f);
    EXPECT_TRUE(movement->IsMoving());

    // With the threat on the other side, the same turning sense now leads toward -z, into the
    // wall.
    movement->GetNode()->SendMessage("OnThreatPosition", glm::vec3(5.0f, 0.0f, 0.0f));
    Step();  // the side now faces the wall: the wait begins
    int still = 0;
    // Counts frames until the walker moves again; the cap of 300 ends the loop if it never does.
    // The time counted must match CircleDelay to within two frames.
    do {
        Step();
        ++still;
    } while (still < 300 && !movement->IsMoving());
    EXPECT_NEAR(static_cast<float>(still) * engine::Time::DeltaTime(), movement->CircleDelay,
                2.0f * engine::Time::DeltaTime());
    EXPECT_EQ(movement->CurrentMode(), Mode::circle);
    EXPECT_NEAR(glm::dot(movement->CurrentMoveDirection(), glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-3f);
    // One side was open, so the wait is not reported as a failure.
    EXPECT_EQ(Reports(movement)->circleFails, 0);
}

TEST_F(AIMovementApproachTest, BackedIntoADeadEndTheRetreatFails) {
    // The side walls' inner faces are at x -0.4 and 0.4, leaving 0.1 each way for an agent of
    // radius 0.3. With the back closed too, the only opening faces the threat.
    Wall(glm::vec3(-0.5f, 0.0f, 0.0f), glm::vec3(0.2f, 2.0f, 3.0f));
    Wall(glm::vec3(0.5f, 0.0f, 0.0f), glm::vec3(0.2f, 2.0f, 3.0f));
    Wall(glm::vec3(0.0f, 0.0f, -0.5f), glm::vec3(1.2f, 2.0f, 0.2f));
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    movement->ToWalkFrom(glm::vec3(0.0f, 0.0f, 6.0f));
    Step(3);
    // One report for each of the three frames; the order stays in force, so the failure repeats.
    EXPECT_EQ(Reports(movement)->moveFromFails, 3);
    EXPECT_EQ(movement->CurrentMode(), Mode::fromPosition);

    // In the open it walks straight away.
    AIMovement* free = Walker(glm::vec3(10.0f, 0.0f, 0.0f));
    free->ToRunFrom(glm::vec3(10.0f, 0.0f, 6.0f));
    Step(3);
    EXPECT_EQ(Reports(free)->moveFromFails, 0);
    EXPECT_LT(At(free).z, 0.0f);
}

TEST_F(AIMovementApproachTest, CirclingBlockedBothWaysFailsEveryFrame) {
    Wall(glm::vec3(0.0f, 0.0f, -0.9f), glm::vec3(6.0f, 2.0f, 0.2f));
    Wall(glm::vec3(0.0f, 0.0f, 0.9f), glm::vec3(6.0f, 2.0f, 0.2f));
    Navmesh();
    AIMovement* movement = Walker(glm::vec3(0.0f));
    movement->ToCircle(glm::vec3(-5.0f, 0.0f, 0.0f));
    Step(10);
    // With both sides shut there is no waiting for CircleDelay: every frame reports, from the
    // first.
    EXPECT_EQ(Reports(movement)->circleFails, 10);
    EXPECT_EQ(movement->CurrentMode(), Mode::circle);
}

}  // namespace
}  // namespace game::test
