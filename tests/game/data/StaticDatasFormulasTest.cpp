/*
 * Checks the experience, price and cooldown formulas of StaticDatas against fixed expected values.
 * The formulas are static functions that read their tuning from static fields of StaticDatas and
 * some of their input from counts in UserData, so a test sets those fields first and then calls.
 * The fixture puts both back around each test, because a leftover value would change results
 * elsewhere in the same program. Tables of cases cover the normal curve and the levels where it
 * bends, and further tests overwrite a divisor, a list or a maximum to pin down the edges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"

namespace game {
namespace {

// Every test starts from, and leaves behind, the built-in values and a new profile's chest and talent counts.
class StaticDatasFormulas : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // The chest and talent counts live in UserData, so they are set here besides the StaticDatas
    // reset. A remaining count of 8 equals the default daily maximum, which means no opens yet and
    // no cooldown.
    static void Reset() {
        StaticDatas::ResetToDefaults();
        UserData::RemainDiamondChestTimes = 8;
        UserData::RemainLowChestTimes = 8;
        UserData::TalentBuyTimes = 0;
    }
};

// One input and its expected result. The input is usually a level, but the passive talent test
// passes a number of purchases in it.
struct LevelCase {
    int level;
    int expected;
};

// The defaults give 400 + level * 100 * (level div 5 + 1). Level 4 costs 400 + 4 * 100 = 800,
// while level 5 doubles the growth: 400 + 5 * 100 * 2 = 1400.
TEST_F(StaticDatasFormulas, UserLevelExpStepsEveryFiveLevels) {
    const std::vector<LevelCase> cases = {{0, 400}, {1, 500},  {2, 600},  {3, 700},
                                          {4, 800}, {5, 1400}, {9, 2200}, {10, 3400}};
    for (const auto& c : cases) EXPECT_EQ(StaticDatas::GetUserLevelExp(c.level), c.expected) << c.level;
}

TEST_F(StaticDatasFormulas, UserLevelExpWithZeroDivisorTakesNoStep) {
    // A zero divisor leaves the multiplier at 1, so level 10 gives 400 + 10 * 100 = 1400 instead
    // of the 3400 with the default steps.
    StaticDatas::ExpPerUserLevelDanFactor = 0.0f;
    EXPECT_EQ(StaticDatas::GetUserLevelExp(10), 1400);
}

TEST_F(StaticDatasFormulas, UserLevelExpFollowsRemoteValues) {
    StaticDatas::BaseExpPerUserLevel = 100;
    StaticDatas::BaseGrowExpPerUserLevel = 10;
    StaticDatas::ExpPerUserLevelDanFactor = 2.5f;
    // floor(5 / 2.5) + 1 = 3, so 100 + 5 * 10 * 3.
    EXPECT_EQ(StaticDatas::GetUserLevelExp(5), 250);
    // floor(4 / 2.5) + 1 = 2.
    EXPECT_EQ(StaticDatas::GetUserLevelExp(4), 180);
}

// There is no step here: 100 + 90 * level, so level 8 gives 820.
TEST_F(StaticDatasFormulas, BattleLevelExpGrowsLinearly) {
    const std::vector<LevelCase> cases = {{0, 100}, {1, 190}, {8, 820}};
    for (const auto& c : cases) EXPECT_EQ(StaticDatas::GetBattleLevelExp(c.level), c.expected) << c.level;
}

struct ChestCase {
    int remainTimes;
    float expected;
};

TEST_F(StaticDatasFormulas, DiamondChestCooldownByOpensToday) {
    // Opens made today = 8 - remaining; more remaining than the maximum counts as the maximum.
    const std::vector<ChestCase> cases = {{8, 0.0f},     {7, 60.0f},    {3, 3600.0f},   {1, 14400.0f},
                                          {0, 14400.0f}, {9, 14400.0f}, {100, 14400.0f}};
    for (const auto& c : cases) {
        UserData::RemainDiamondChestTimes = c.remainTimes;
        EXPECT_EQ(StaticDatas::DiamondChestCD(), c.expected) << c.remainTimes;
    }
}

TEST_F(StaticDatasFormulas, LowChestCooldownUsesItsOwnCountAndTable) {
    // With no diamond opens left, a formula that read the wrong count would return 14400 for the
    // first case instead of 0.
    UserData::RemainDiamondChestTimes = 0;
    const std::vector<ChestCase> cases = {{8, 0.0f}, {6, 360.0f}, {4, 1260.0f}, {9, 14400.0f}};
    for (const auto& c : cases) {
        UserData::RemainLowChestTimes = c.remainTimes;
        EXPECT_EQ(StaticDatas::LowChestCD(), c.expected) << c.remainTimes;
    }
}

TEST_F(StaticDatasFormulas, ChestCooldownSurvivesBrokenTables) {
    // A configuration may ship an empty interval list or a negative daily maximum.
    UserData::RemainDiamondChestTimes = 3;
    // With no interval to pick, the cooldown is 0 rather than a read outside the list.
    StaticDatas::DiamondChestIntervals = {};
    EXPECT_EQ(StaticDatas::DiamondChestCD(), 0.0f);
    UserData::RemainDiamondChestTimes = 5;
    // 5 remaining against a maximum of -2 makes the opens negative, and so is the maximum that
    // would replace them. The index must still end at the first entry, 7.
    StaticDatas::DiamondChestMaxTimesOneDay = -2;
    StaticDatas::DiamondChestIntervals = {7, 9};
    EXPECT_EQ(StaticDatas::DiamondChestCD(), 7.0f);
    UserData::RemainLowChestTimes = 0;
    // Eight opens lie far past a list of one, so its last entry applies.
    StaticDatas::LowChestIntervals = {30};
    EXPECT_EQ(StaticDatas::LowChestCD(), 30.0f);
}

// multiply selects the formula: true gives growRatio^level * defaultPrice rounded up, false gives
// defaultPrice plus growRatio * level rounded up.
struct TalentCase {
    int defaultPrice;
    float growRatio;
    int level;
    bool multiply;
    int expected;
};

TEST_F(StaticDatasFormulas, TalentPriceByBothFormulas) {
    const std::vector<TalentCase> cases = {
        {400, 1.1f, 0, true, 400},   // 1.1^0 * 400
        {400, 1.1f, 1, true, 440},   // 1.1 * 400 stays 440 in single precision
        {100, 2.0f, 3, true, 800},   // 2^3 * 100
        {100, 1.5f, 1, true, 150},   // exact
        {10, 1.15f, 1, true, 12},    // 11.5 rounded up
        {400, 1.1f, 3, false, 404},  // 400 + ceil(3.3)
        {100, 1.5f, 2, false, 103},  // 100 + ceil(3.0)
        {100, 0.5f, 3, false, 102},  // 100 + ceil(1.5)
        {50, 2.0f, 0, false, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaticDatas::CalculaeTalentBuyPrice(c.defaultPrice, c.growRatio, c.level, c.multiply),
                  c.expected)
            << c.defaultPrice << " " << c.growRatio << " " << c.level << " " << c.multiply;
    }
}

// The exponent is one less than the number of purchases: three give 400 * 1.1^2 = 484. Zero
// purchases are a case of their own and cost 0.
TEST_F(StaticDatasFormulas, PassiveTalentPriceAfterEachPurchase) {
    // The third price is 484 in single precision; double arithmetic would round it up to 485.
    const std::vector<LevelCase> cases = {{0, 0}, {1, 400}, {2, 440}, {3, 484}};
    for (const auto& c : cases) {
        UserData::TalentBuyTimes = c.level;
        EXPECT_EQ(StaticDatas::PassiveTalentBuyPrice(), c.expected) << c.level;
    }
}

// Below level 10 the count equals the level. Growth sets in at whole tens, hence the jumps from 9
// to 12 and from 22 to 27.
TEST_F(StaticDatasFormulas, EquipLevelUpItemsGrowEveryTenLevels) {
    const std::vector<LevelCase> cases = {{0, 0}, {1, 1}, {5, 5}, {9, 9}, {10, 12}, {19, 22}, {20, 27}};
    for (const auto& c : cases) {
        EXPECT_EQ(StaticDatas::GetEquipLevelUpCostItemCount(c.level), c.expected) << c.level;
    }
}

TEST_F(StaticDatasFormulas, EquipLevelUpItemsWithZeroDivisorDoNotGrow) {
    StaticDatas::EquipLevelUpItemDan = 0;
    EXPECT_EQ(StaticDatas::GetEquipLevelUpCostItemCount(20), 20);
}

// Up to level 25 a level adds 200. After that it adds 500 for ten levels, then 1000, then 2000:
// level 35 costs 5000 + 10 * 500 = 10000, level 36 costs 11000 and level 46 costs 20000 + 2000.
TEST_F(StaticDatasFormulas, EquipLevelUpDiamondsLinearThenDoubling) {
    const std::vector<LevelCase> cases = {{0, 0},      {1, 200},    {24, 4800},  {25, 5000}, {26, 5500},
                                          {35, 10000}, {36, 11000}, {45, 20000}, {46, 22000}};
    for (const auto& c : cases) {
        EXPECT_EQ(StaticDatas::GetEquipLevelUpCostDiamondCount(c.level), c.expected) << c.level;
    }
}

TEST_F(StaticDatasFormulas, EquipLevelUpDiamondsWithZeroDivisorNeverDouble) {
    // Without the divisor the step stays at 500, so level 36 costs 10500 instead of 11000.
    StaticDatas::EquipLevelUpDiamondDan = 0;
    EXPECT_EQ(StaticDatas::GetEquipLevelUpCostDiamondCount(36), 5000 + 11 * 500);
}

TEST_F(StaticDatasFormulas, EquipLevelUpDiamondsSaturateInsteadOfOverflowing) {
    // 2^(k div 10) passes the int range near level 300.
    EXPECT_EQ(StaticDatas::GetEquipLevelUpCostDiamondCount(400), INT_MAX);
    // The largest possible level must also saturate, so no intermediate product may wrap around in
    // int.
    EXPECT_EQ(StaticDatas::GetEquipLevelUpCostDiamondCount(INT_MAX), INT_MAX);
}

}  // namespace
}  // namespace game
