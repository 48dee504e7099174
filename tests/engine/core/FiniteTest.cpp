/*
 * Checks that non-finite values are refused on assignment, leaving the target as it was, and that
 * the warning is given once per object and field until that object is forgotten.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Finite, RefusedValuesKeepTheSlotAndWarnOncePerObjectAndField) {
    LogCapture log;
    // Only the addresses matter: they stand for two distinct objects.
    int a = 0, b = 0;
    glm::vec3 slot(1, 2, 3);
    // One bad component refuses the whole vector, so no part of it is written.
    EXPECT_FALSE(AssignFinite(slot, glm::vec3(0, kNaN, 0), &a, "Body", "velocity"));
    EXPECT_FALSE(AssignFinite(slot, glm::vec3(kInf, 0, 0), &a, "Body", "velocity"));
    EXPECT_EQ(slot, glm::vec3(1, 2, 3));
    EXPECT_TRUE(AssignFinite(slot, glm::vec3(4, 5, 6), &a, "Body", "velocity"));
    EXPECT_EQ(slot, glm::vec3(4, 5, 6));

    float mass = 1;
    EXPECT_FALSE(AssignFinite(mass, kNaN, &a, "Body", "mass"));
    EXPECT_FALSE(AssignFinite(mass, -kInf, &b, "Body", "mass"));
    EXPECT_EQ(mass, 1.0f);
    EXPECT_FALSE(IsFinite(glm::quat(kNaN, 0, 0, 0)));
    EXPECT_TRUE(IsFinite(glm::vec4(0)));
#if ENGINE_ASSERTS_ENABLED
    // Two objects, two fields of the first: three lines, however often each is refused.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains("Body.velocity: refused a non-finite value (kept the previous one)"));
    // Forgetting the object makes its next refusal warn again, raising the count from 3 to 4.
    ForgetNonFinite(&a);
    AssignFinite(mass, kNaN, &a, "Body", "mass");
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
    // These are addresses of locals and may be reused, so their records are cleared before the
    // test ends.
    ForgetNonFinite(&b);
#endif
    ForgetNonFinite(&a);
}

}  // namespace
}  // namespace engine
