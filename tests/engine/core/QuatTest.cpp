/*
 * Checks quaternion helpers in a left-handed, y-up frame with angles in degrees. Rotations are
 * mostly compared by the vectors they turn or by the angle between them, because q and -q are the
 * same rotation and several Euler triples can describe one.
 */
#include <gtest/gtest.h>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"

namespace engine {
namespace {

// Compares by component within a tolerance, as rotated vectors carry rounding errors.
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const glm::vec3 kForward(0, 0, 1), kRight(1, 0, 0), kUp(0, 1, 0);

TEST(Quat, AxesFollowTheLeftHandedYUpConvention) {
    ExpectVec(Quat::Euler(0, 90, 0) * kForward, kRight);  // yaw right
    ExpectVec(Quat::Euler(90, 0, 0) * kForward, -kUp);    // pitch down
    ExpectVec(Quat::Euler(0, 0, 90) * kRight, kUp);       // roll
    ExpectVec(Quat::AngleAxis(90, kUp) * kForward, kRight);
    ExpectVec(Quat::Forward(Quat::Identity()), kForward);
}

TEST(Quat, EulerAppliesRollThenPitchThenYaw) {
    // In a quaternion product the rightmost factor acts first, so roll about forward comes before
    // pitch and yaw.
    glm::quat expected =
        Quat::AngleAxis(30, kUp) * Quat::AngleAxis(20, kRight) * Quat::AngleAxis(10, kForward);
    EXPECT_LT(Quat::Angle(Quat::Euler(20, 30, 10), expected), 1e-2f);
}

TEST(Quat, ToEulerRoundTrips) {
    const glm::vec3 cases[] = {{0, 0, 0}, {20, 30, 10}, {350, 200, 5}, {80, 10, 300}, {0, 270, 0}};
    for (const glm::vec3& e : cases) {
        glm::vec3 back = Quat::ToEuler(Quat::Euler(e));
        // The angles are turned back into a rotation before comparing, as the triple itself may
        // legitimately differ.
        EXPECT_LT(Quat::Angle(Quat::Euler(back), Quat::Euler(e)), 0.05f) << e.x << " " << e.y << " " << e.z;
        // DeltaAngle treats yaws a full turn apart as equal.
        EXPECT_NEAR(Mathf::DeltaAngle(back.y, e.y), 0, 0.01f);
    }
    // Straight down: the rotation survives though yaw and roll merge.
    glm::quat down = Quat::Euler(90, 40, 0);
    EXPECT_LT(Quat::Angle(Quat::Euler(Quat::ToEuler(down)), down), 0.1f);
}

TEST(Quat, LookRotationPointsForwardAndKeepsUp) {
    glm::quat q = Quat::LookRotation(glm::vec3(1, 0, 1), kUp);
    ExpectVec(Quat::Forward(q), glm::normalize(glm::vec3(1, 0, 1)));
    ExpectVec(Quat::Up(q), kUp);
    EXPECT_NEAR(Quat::ToEuler(q).y, 45, 1e-3f);
    ExpectVec(Quat::Forward(Quat::LookRotation(kUp, kUp)), kUp);  // up parallel to forward
    // A zero direction cannot be looked along and gives the identity.
    EXPECT_EQ(Quat::LookRotation(glm::vec3(0)), Quat::Identity());
}

TEST(Quat, FromToRotationTurnsOneDirectionIntoAnother) {
    // Opposite directions have no unique axis of rotation, since their cross product is zero, so
    // those two pairs need a chosen one. The length of (1, 1, 0) must not matter.
    const glm::vec3 pairs[][2] = {
        {kForward, kRight}, {kUp, glm::vec3(1, 1, 0)}, {kForward, -kForward}, {kRight, -kRight}};
    for (const auto& p : pairs) ExpectVec(Quat::FromToRotation(p[0], p[1]) * p[0], glm::normalize(p[1]));
    EXPECT_EQ(Quat::FromToRotation(kUp, kUp), Quat::Identity());
}

TEST(Quat, SlerpAndRotateTowardsTakeTheShortWay) {
    // Yaws 10 and 350 are 20 degrees apart through 0, so the midpoint is 0, not 180.
    glm::quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 350, 0);
    EXPECT_NEAR(Quat::Angle(a, b), 20, 1e-2f);
    EXPECT_NEAR(Mathf::DeltaAngle(Quat::ToEuler(Quat::Slerp(a, b, 0.5f)).y, 0), 0, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, -b, 0.5f), Quat::Identity()), 0, 1e-2f);  // sign of b ignored
    glm::quat step = Quat::RotateTowards(a, b, 5);
    // Five degrees of the 20 take the yaw from 10 down to 5, towards 350 by way of 0.
    EXPECT_NEAR(Quat::ToEuler(step).y, 5, 1e-2f);
    // The step of 90 exceeds the 20 that remain, so the result stops at b.
    EXPECT_LT(Quat::Angle(Quat::RotateTowards(a, b, 90), b), 1e-3f);  // no overshoot
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Euler(0, 180, 0)), 180, 1e-3f);
}

}  // namespace
}  // namespace engine
