/*
 * Checks scalar, angle, vector and noise helpers against hand-worked values, with emphasis on
 * boundaries: exact halves, wraparound, zero lengths, clamped factors and non-finite input. Motion
 * helpers are also run over many frames, where overshoot or dependence on the frame rate would
 * show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {
namespace {

// 2.5 goes to 2 but 3.5 to 4. Values beyond the int range stop at INT_MAX or INT_MIN, and NaN
// gives 0.
TEST(Mathf, RoundHalfEvenTakesHalvesToTheEvenNeighbour) {
    struct Case {
        double in;
        int out;
    } cases[] = {{2.5, 2}, {3.5, 4},        {-2.5, -2},      {-3.5, -4}, {0.5, 0},
                 {1.5, 2}, {2.4999, 2},     {2.5001, 3},     {-0.5, 0},  {-1.2, -1},
                 {7.0, 7}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundHalfEven(c.in), c.out) << c.in;
        // The float overload must agree on every row; 2.4999 and 2.5001 stay on their own side of
        // the half after the cast.
        EXPECT_EQ(Mathf::RoundHalfEven(static_cast<float>(c.in)), c.out) << c.in;
    }
    EXPECT_EQ(Mathf::RoundHalfEven(std::nan("")), 0);
    // A float product that lands exactly on a half.
    EXPECT_EQ(Mathf::RoundHalfEven(0.25f * 10.0f), 2);
}

TEST(Mathf, RoundHalfAwayGoesAwayFromZero) {
    EXPECT_EQ(Mathf::RoundHalfAway(2.5), 3.0);
    EXPECT_EQ(Mathf::RoundHalfAway(-2.5), -3.0);
    // With one digit kept, 0.25 becomes 2.5 tenths, which rounds away to 3 tenths.
    EXPECT_DOUBLE_EQ(Mathf::RoundHalfAway(0.25, 1), 0.3);
}

// Differences land in (-180, 180], so exactly half a turn is +180 in both directions. From 10 to
// 350 is 340, which wraps to -20.
TEST(Mathf, AnglesWrapTheShortWay) {
    struct Case {
        float current, target, delta;
    } cases[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, 180}, {180, 0, 180},
                 {0, 540, 180},  {-720, 30, 30}, {90, 90, 0},   {0, -181, 179}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta) << c.target;
        EXPECT_FLOAT_EQ(Mathf::NormalizeAngle(c.target - c.current), c.delta) << c.target;
    }
    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 2.0f), -10.0f);  // t is clamped
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
    // When the step covers the remaining 20 degrees, the target is returned as given, so this is
    // 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10.0f);
}

// Turning from forward (+z) to right (+x) about up is positive, and the reverse is negative.
TEST(Mathf, SignedAngleFollowsTheLeftHandedYawSense) {
    const glm::vec3 forward(0, 0, 1), right(1, 0, 0), up(0, 1, 0);
    EXPECT_FLOAT_EQ(Mathf::SignedAngle(forward, right, up), 90.0f);
    EXPECT_FLOAT_EQ(Mathf::SignedAngle(right, forward, up), -90.0f);
    EXPECT_NEAR(Mathf::Angle(forward, glm::vec3(1, 0, 1)), 45.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::Angle(forward, -forward), 180.0f);
    // A zero vector has no direction, so the angle is defined as 0 and not NaN.
    EXPECT_EQ(Mathf::Angle(forward, glm::vec3(0)), 0.0f);
}

TEST(Mathf, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
    // Negative input wraps upward into [0, length), unlike fmod, which would give -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::Repeat(3, 3), 0);
    // A zero length gives 0, with no division by zero showing through as NaN.
    EXPECT_EQ(Mathf::Repeat(5, 0), 0);
    EXPECT_FLOAT_EQ(Mathf::PingPong(0.5f, 2), 0.5f);
    // Past the length the value runs back: 4 - 3 = 1, and at 4 it is at 0 again.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 2), 0);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1, 2), 1);
}

TEST(Mathf, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(-2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // The range may run downwards: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    // An empty range would divide by zero, so it yields 0.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // Near zero the tolerance shrinks too, so even 1e-30 is told apart from 0.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0). A step of 6 would pass the
    // target and returns it exactly.
    glm::vec3 p = Mathf::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 1.0f);
    EXPECT_NEAR(p.x, 0.6f, 1e-6f);
    EXPECT_NEAR(p.y, 0.8f, 1e-6f);
    EXPECT_EQ(Mathf::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 6.0f), glm::vec3(3, 4, 0));
}

// The velocity is the caller's state, updated by reference, and must be handed back on each call.
// The 600 steps cover 10 s, during which the value may neither fall back nor pass 10.
TEST(Mathf, SmoothDampConvergesWithoutOvershootAndHonoursMaxSpeed) {
    float x = 0, v = 0;
    float previous = 0;
    for (int i = 0; i < 600; ++i) {
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1000, 1 / 60.0f);
        ASSERT_LE(x, 10.0f);
        ASSERT_GE(x, previous);
        previous = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    float slow = 0, vs = 0;
    // With max speed 5 and a step of 0.1 s, the move is limited to 0.5 although the target is 100
    // away.
    slow = Mathf::SmoothDamp(slow, 100, vs, 0.1f, 5, 0.1f);
    EXPECT_LE(slow, 0.5f + 1e-4f);  // at most max speed * dt

    glm::vec3 p(0), vel(0);
    for (int i = 0; i < 600; ++i) p = Mathf::SmoothDamp(p, glm::vec3(3, 0, 4), vel, 0.2f, 1000, 1 / 60.0f);
    EXPECT_NEAR(glm::length(p - glm::vec3(3, 0, 4)), 0.0f, 1e-3f);

    float unchanged = 0;
    // A zero time step leaves the value where it is.
    EXPECT_EQ(Mathf::SmoothDamp(1, 5, unchanged, 0.3f, 10, 0), 1);
}

TEST(Mathf, ExpEaseIsFrameRateIndependent) {
    EXPECT_FLOAT_EQ(Mathf::ExpEase(0, 10, 1, 0.5f), 10 * (1 - std::exp(-1.0f)));
    float once = Mathf::ExpEase(0, 1, 3, 0.2f);
    // Two steps of 0.1 must match one of 0.2: the fractions left over multiply, and the exponents
    // add.
    float twice = Mathf::ExpEase(Mathf::ExpEase(0, 1, 3, 0.1f), 1, 3, 0.1f);
    EXPECT_NEAR(once, twice, 1e-6f);
    EXPECT_EQ(Mathf::ExpEase(0, 1, -1, 1), 0.0f);  // the factor is clamped
    // With so large a step the exponential underflows to 0, so the target is reached exactly.
    glm::vec3 v = Mathf::ExpEase(glm::vec3(0), glm::vec3(2, 4, 6), 1, 1e6f);
    EXPECT_EQ(v, glm::vec3(2, 4, 6));
}

TEST(Mathf, GradientNoiseIsASmoothRepeatableFieldInZeroToOne) {
    // Over a grid of 200 x 200 points 0.037 apart (across cell borders and negative coordinates) the
    // values stay in [0, 1], use most of it, and a step of 0.001 in either axis moves them little.
    float low = 1.0f, high = 0.0f, steepest = 0.0f;
    double sum = 0.0;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            const float x = -3.7f + i * 0.037f;
            const float y = -3.7f + j * 0.037f;
            const float value = Mathf::GradientNoise(x, y);
            ASSERT_GE(value, 0.0f);
            ASSERT_LE(value, 1.0f);
            low = std::min(low, value);
            high = std::max(high, value);
            sum += value;
            // The steepest change over 0.001 is kept for both axes; the limit of 0.003 below
            // allows a slope of 3 per unit.
            steepest = std::max({steepest, std::abs(Mathf::GradientNoise(x + 0.001f, y) - value),
                                 std::abs(Mathf::GradientNoise(x, y + 0.001f) - value)});
            ASSERT_EQ(Mathf::GradientNoise(x, y), value) << "same input, same value";
        }
    }
    EXPECT_LT(low, 0.25f);
    EXPECT_GT(high, 0.75f);
    // The mean of the 40,000 samples must lie near the middle, so the field leans to neither end.
    EXPECT_NEAR(sum / (200 * 200), 0.5, 0.05);
    EXPECT_LT(steepest, 0.003f);

    // Rows a little apart drift differently: what sets companions' wander apart.
    int differing = 0;
    for (int i = 0; i < 100; ++i) {
        const float t = i * 0.1f;
        // The comparison adds 0 or 1, so this counts the samples where the two rows differ by more
        // than 0.05.
        differing += std::abs(Mathf::GradientNoise(t, 0.25f) - Mathf::GradientNoise(t, 1.75f)) > 0.05f;
    }
    EXPECT_GT(differing, 50);
    // NaN and infinity have no place in the grid and give the midpoint.
    EXPECT_EQ(Mathf::GradientNoise(std::nanf(""), 1.0f), 0.5f);
    EXPECT_EQ(Mathf::GradientNoise(1.0f, INFINITY), 0.5f);
    // The coordinate is too large for an integer cell index, so only the output range is checked.
    const float far = Mathf::GradientNoise(3e30f, 0.5f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, 1.0f);
}

}  // namespace
}  // namespace engine
