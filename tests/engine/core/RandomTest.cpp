/*
 * Checks the random generator's static functions: a seed fixes the sequence that follows, the raw
 * output matches a known mt19937 value, and ranges and sphere samples keep their bounds and
 * spread. The calls share one generator state, so each test seeds first, and what it then reads
 * depends on the number and order of the draws since.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace {

TEST(Random, SameSeedGivesTheSameSequence) {
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 20; ++i)
            v.push_back(static_cast<float>(Random::Range(0, 1000)) + Random::Value());
        v.push_back(Random::Rotation().w);
        return v;
    };
    Random::Seed(42);
    auto first = draw();
    Random::Seed(42);
    EXPECT_EQ(draw(), first);
    Random::Seed(43);
    EXPECT_NE(draw(), first);
}

TEST(Random, KnownValuesForASeedStayFixed) {
    // mt19937 is fully specified, so these hold on every platform and standard library.
    Random::Seed(5489);
    EXPECT_EQ(Random::NextUInt(), 3499211612u);
    Random::Seed(1);
    int a = Random::Range(0, 10), b = Random::Range(0, 10), c = Random::Range(0, 10);
    Random::Seed(1);
    EXPECT_EQ(Random::Range(0, 10), a);
    EXPECT_EQ(Random::Range(0, 10), b);
    EXPECT_EQ(Random::Range(0, 10), c);
}

TEST(Random, RangesStayInsideTheirBounds) {
    Random::Seed(7);
    std::vector<int> counts(5, 0);
    for (int i = 0; i < 5000; ++i) {
        int n = Random::Range(3, 8);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 8);
        // The bound 8 is exclusive, so n is 3 to 7 and the index 0 to 4; the asserts above stop
        // the test before a bad n could index outside counts.
        ++counts[static_cast<size_t>(n - 3)];
        float f = Random::Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    for (int c : counts) EXPECT_GT(c, 850);  // about 1000 each
    // An empty or reversed range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(-3, -2), -3);
    // This span is wider than an int can hold, so computing max - min in int would overflow.
    int wide = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, SpherePointsAndRotationsAreUnitAndSpread) {
    Random::Seed(11);
    glm::vec3 sum(0);
    for (int i = 0; i < 2000; ++i) {
        glm::vec3 in = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
        glm::vec3 on = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        sum += on;
        ASSERT_NEAR(glm::length(Random::Rotation()), 1.0f, 1e-5f);
    }
    EXPECT_LT(glm::length(sum / 2000.0f), 0.1f);  // no favoured direction
}

}  // namespace
}  // namespace engine
