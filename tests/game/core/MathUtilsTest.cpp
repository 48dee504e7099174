/*
 * Checks number and duration texts, random index draws, the range sort for hits and the layer
 * masks. The random tests seed the shared generator first, so a draw can be repeated and compared.
 * The layer test changes the global layer names, computes a Layers value from them and resets the
 * names on both sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/core/Random.h"
#include "engine/scene/LayerMask.h"
#include "game/core/Layers.h"
#include "game/core/MathUtils.h"

namespace game {
namespace {

// For these values from 1 up, the digit is the power of ten, and a third of it, rounded down,
// picks the suffix. 123456 has digit 5, so index 1 gives K and 123.456 is shown as 123.5K. 1e16
// has digit 16, so index 5 gives 10aa. At most one decimal is shown and a zero decimal is dropped,
// so 12.04 reads 12.
TEST(MathUtilsTest, DigitsAndUnitTexts) {
    struct Case {
        double number;
        int digit;
        const char* unit;
    };
    const Case cases[] = {
        {1e15, 15, "1aa"}, {1e12, 12, "1T"},   {123456, 5, "123.5K"}, {999, 2, "999"},
        {1000, 3, "1K"},   {1500, 3, "1.5K"},  {2e6, 6, "2M"},        {0.5, 0, "0.5"},
        {-6, 1, "-6"},     {1e16, 16, "10aa"}, {12.04, 1, "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtils::GetNumberDigit(c.number), c.digit) << c.number;
        EXPECT_EQ(MathUtils::GetSpecialUnitNumber(c.number), c.unit) << c.number;
    }
    const auto& units = MathUtils::UnitString();
    EXPECT_EQ(units[5], "aa");
    EXPECT_EQ(units[34], "Dd");
    EXPECT_EQ(units[35], "Ed");
    EXPECT_EQ(units[36], "Ff");
    EXPECT_EQ(units[82], "ZZ");
    // The last suffix, at index 82, covers 10^246; 1e300 divided by that leaves 1E+54.
    EXPECT_EQ(MathUtils::GetSpecialUnitNumber(1e300), "1E+54ZZ") << "beyond the table the last suffix holds";
}

// Hours run on past a day: 90061 seconds are 25:01:01. 59.9996 rounds to 60.000 before it is
// split, so it carries into the minutes and never shows 60 seconds.
TEST(MathUtilsTest, DurationsRoundToTheMillisecond) {
    EXPECT_EQ(MathUtils::SecondToHMS(86400 + 3600 + 60 + 1), "25:01:01");
    EXPECT_EQ(MathUtils::SecondToHMS(59.9996), "00:01:00");
    EXPECT_EQ(MathUtils::SecondToHMS(0), "00:00:00");
}

TEST(MathUtilsTest, RandomIndicesAreDistinctAndNeverMoreThanExist) {
    engine::Random::Seed(7);
    std::vector<int> all = MathUtils::GetRandomIndexs(5, 5);
    // The draw order is random, so the values are sorted before the check that each index occurs
    // once.
    std::sort(all.begin(), all.end());
    EXPECT_THAT(all, ::testing::ElementsAre(0, 1, 2, 3, 4));
    std::vector<int> two = MathUtils::GetRandomIndexs(10, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(MathUtils::GetRandomIndexs(3, 8).size(), 3u) << "asking for more than exist must end";
    EXPECT_TRUE(MathUtils::GetRandomIndexs(0, 2).empty());
}

TEST(MathUtilsTest, RandomIndicesIntoACallersVectorDrawTheSameAndARefillAllocatesNothing) {
    engine::Random::Seed(11);
    const std::vector<int> returned = MathUtils::GetRandomIndexs(12, 12);
    engine::Random::Seed(11);
    // Starts with stale values, which would survive in the result if the function appended.
    std::vector<int> bag = {99, 98};
    MathUtils::GetRandomIndexs(12, 12, bag);
    EXPECT_EQ(bag, returned) << "the old contents go and the draw is the same";

    // The count starts after the first fill has given the vector room for 12 indices. The five
    // refills and the shorter draw then have to manage without allocating.
    const uint64_t before = benchsupport::AllocationCount();
    for (int refill = 0; refill < 5; ++refill) MathUtils::GetRandomIndexs(12, 12, bag);
    MathUtils::GetRandomIndexs(12, 3, bag);
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    EXPECT_EQ(bag.size(), 3u);

    MathUtils::GetRandomIndexs(0, 4, bag);
    EXPECT_TRUE(bag.empty());
    // Past the marks kept on the stack the draw is still a whole permutation.
    MathUtils::GetRandomIndexs(3000, 3000, bag);
    std::vector<int> sorted = bag;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(3000);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    // A draw of 1024 uses the indices 0 to 1023, the edge between the two ways of keeping marks.
    MathUtils::GetRandomIndexs(1024, 1024, bag);
    sorted = bag;
    std::sort(sorted.begin(), sorted.end());
    all.resize(1024);
    EXPECT_EQ(sorted, all) << "the last index the stack marks hold";
}

struct Hit {
    float distance;
    int id;
};

// Only the first five hits are sorted. The equal distances keep their order, ids 2 and 4 at
// distance 1, then 1 and 3 at distance 3. Id 5 has the smallest distance, 0, but stays last
// because it is outside the range.
TEST(CollisionUtilsTest, SortIsStableAndKeepsOutsideTheRange) {
    std::vector<Hit> hits = {{9, 0}, {3, 1}, {1, 2}, {3, 3}, {1, 4}, {0, 5}};
    CollisionUtils::Sort(hits, 0, 5, CollisionUtils::CompareHits<Hit>);
    std::vector<int> ids;
    for (const Hit& hit : hits) ids.push_back(hit.id);
    EXPECT_THAT(ids, ::testing::ElementsAre(2, 4, 1, 3, 0, 5));
}

TEST(LayersTest, MasksFollowTheNamedLayersAndAMissingOneIsBit31) {
    // Layer names are global, so names left by other tests must go before the masks are computed.
    engine::LayerMask::ResetNames();
    engine::LayerMask::SetLayerName(9, "Character");
    engine::LayerMask::SetLayerName(10, "Cover");
    Layers layers = Layers::Compute();
    EXPECT_EQ(layers.CharacterLayer, 9);
    EXPECT_EQ(layers.CharacterLayerMasks, 1 << 9);
    // A layer without a name has index -1, which taken modulo 32 gives bit 31 in the mask.
    EXPECT_EQ(layers.ShieldLayer, -1);
    EXPECT_EQ(layers.ShieldLayerMask, static_cast<int>(1u << 31));
    EXPECT_EQ(layers.EnvironmentLayer, 0);
    // Bit 10 is the "Cover" layer: it is in the aim mask and absent from the fire mask.
    EXPECT_EQ(layers.InputAimLayerMasks & (1 << 10), 1 << 10);
    EXPECT_EQ(layers.InputFireLayerMasks & (1 << 10), 0);
    engine::LayerMask::ResetNames();
}

}  // namespace
}  // namespace game
