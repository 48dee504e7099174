/*
 * Pins down the easing functions and the spline that tweens are built on, by calling them directly
 * with no frame loop or node. A table pairs an ease and a time with a value worked out by hand,
 * and the same pass checks that each listed ease starts at exactly 0 and ends at 1. The back eases
 * are then probed for leaving that range, and the spline for hitting its waypoints and covering
 * distance evenly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TweenTestSupport.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Spline.h"

using engine::Ease;
using engine::EaseValue;

namespace {

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

}  // namespace

TEST(EaseTest, KnownValuesAndEnds) {
    // Many rows follow from others by symmetry. An out ease is 1 minus the in ease at 1 - t, so
    // InBounce at 0.5 is 1 - 0.765625 = 0.234375. The first half of an in-out ease is half the in
    // ease at 2t, so InOutBounce at 0.25 is 0.234375 / 2 = 0.1171875.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::sqrt(0.5f))},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
    };
    for (const EaseCase& c : cases) {
        // The trace adds the enum's number to a failure message, since the loop would otherwise
        // not show which row failed.
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
    }
}

TEST(EaseTest, BackOvershootsBeyondTheEnds) {
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_LT(EaseValue(Ease::InOutBack, 0.1f), 0.0f);
    EXPECT_GT(EaseValue(Ease::InOutBack, 0.9f), 1.0f);
}

TEST(SplineTest, PassesThroughWaypointsAtSteadySpeed) {
    // An L-shaped path: 10 along x, then 10 along z.
    engine::Spline path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    tweentest::ExpectNear(path.Evaluate(0.0f), {0, 0, 0});
    tweentest::ExpectNear(path.Evaluate(1.0f), {10, 0, 10});
    tweentest::ExpectNear(path.Evaluate(path.WaypointFraction(1)), {10, 0, 0});
    EXPECT_NEAR(path.WaypointFraction(1), 0.5f, 1e-3f);  // symmetric legs
    // Equal fractions cover equal distances.
    const float a = glm::length(path.Evaluate(0.2f) - path.Evaluate(0.1f));
    const float b = glm::length(path.Evaluate(0.5f) - path.Evaluate(0.4f));
    // The tolerance is relative, 5 percent of the first chord, because the second stretch ends at
    // the bend.
    EXPECT_NEAR(a, b, 0.05f * a);

    // Control points with the ends doubled as their own controls: the same path as from the waypoints.
    auto controls = engine::Spline::FromControlPoints({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}});
    // The first and last of the four points steer the ends and are not waypoints, which leaves
    // two, 4 apart.
    EXPECT_EQ(controls.WaypointCount(), 2);
    tweentest::ExpectNear(controls.Evaluate(0.5f), {2, 0, 0});
    EXPECT_NEAR(controls.Length(), 4.0f, 1e-4f);
}
