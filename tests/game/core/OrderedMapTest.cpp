#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/fmt/fmt.h>

#include <string>
#include <vector>

#include "game/core/OrderedMap.h"

namespace game {
namespace {

using ::testing::ElementsAreArray;

std::vector<int> Keys(const OrderedMap<int, std::string>& map) {
    std::vector<int> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

// Sizes on both sides of the point where the map starts keeping an index.
class OrderedMapSizes : public ::testing::TestWithParam<int> {};

TEST_P(OrderedMapSizes, WalksInInsertionOrderAndFindsEveryKeyAfterInsertsAndErases) {
    const int n = GetParam();
    OrderedMap<int, std::string> map;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        int key = (i * 7919) % 10007 - 5000;  // neither sorted nor hash-ordered
        map[key] = std::to_string(key);
        order.push_back(key);
    }
    map[order.front()] = "again";  // a repeated key keeps its first place and takes the new value
    EXPECT_THAT(Keys(map), ElementsAreArray(order));
    EXPECT_EQ(map.at(order.front()), "again");
    EXPECT_FALSE(map.emplace(order.back(), "ignored").second);

    // Erase every third key: the rest keep their order and stay found at their new places.
    std::vector<int> kept;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i % 3 == 1) {
            EXPECT_EQ(map.erase(order[i]), 1u);
        } else {
            kept.push_back(order[i]);
        }
    }
    EXPECT_THAT(Keys(map), ElementsAreArray(kept));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(map.contains(order[i]), i % 3 != 1) << order[i];
    }
    for (int key : kept) {
        ASSERT_NE(map.find(key), map.end());
        EXPECT_EQ(map.find(key)->first, key);
    }
    EXPECT_EQ(map.find(99999), map.end());
    EXPECT_THROW(map.at(99999), std::out_of_range);

    // A copy is independent; assignment and equality follow the order.
    OrderedMap<int, std::string> copy = map;
    EXPECT_EQ(copy, map);
    copy[123456] = "x";
    EXPECT_FALSE(map.contains(123456));
    EXPECT_TRUE(copy.contains(123456));
    copy = map;
    EXPECT_EQ(copy, map);
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.find(kept.empty() ? 0 : kept.front()), copy.end());
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedMapSizes, ::testing::Values(1, 8, 9, 10, 300),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return fmt::format("{}Keys", info.param);
                         });

TEST(OrderedMap, InitializerListKeepsTheFirstPlaceOfARepeatedKey) {
    OrderedMap<std::string, int> map = {{"b", 1}, {"a", 2}, {"b", 3}};
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, "b");
    EXPECT_EQ(map.at("b"), 3);
}

}  // namespace
}  // namespace game
