/*
 * Evaluates curves at, between and outside their keys, and checks the results against values
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/AnimationCurve.h"

using engine::AnimationCurve;

TEST(AnimationCurveTest, HermiteBetweenKeysAndHeldOutside) {
    AnimationCurve smooth = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3t^2 - 2t^3
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(2.0f), 1.0f);

    AnimationCurve line = AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f);
    EXPECT_NEAR(line.Evaluate(0.5f), 3.0f, 1e-5f);

    // Keys given out of order are sorted; three keys make two pieces.
    AnimationCurve hump({{1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 1.0f}});
    EXPECT_FLOAT_EQ(hump.Evaluate(0.5f), 1.0f);
    // Halfway down the second piece, from 1 at 0.5 to 0 at 1.
    EXPECT_NEAR(hump.Evaluate(0.75f), 0.5f, 1e-6f);
    // A curve without keys evaluates to 0.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
}
