// The weapon record's values at a grade and a level, in single precision.

#include <gtest/gtest.h>
#include <spdlog/fmt/fmt.h>

#include <memory>

#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"

namespace game {
namespace {

// A light weapon with round base values, read against the built-in tuning constants.
class WeaponFormula : public testing::Test {
protected:
    void SetUp() override {
        StaticDatas::ResetToDefaults();
        UserData::WeaponLevelDic.clear();  // no saved level: the formulas take the level of a new weapon
        weapon.ID = 1003;
        weapon.Attack = 100;
        weapon.MagazineSize = 30;
        weapon.BallisticOffset = 2.0f;
    }
    void TearDown() override {
        StaticDatas::ResetToDefaults();
        GameDataManager::BuffDataDic.clear();
        GameDataManager::WeaponInfoDic.clear();
    }
    static void AddBuff(int id, BuffType type, float percent) {
        auto buff = std::make_shared<BuffData>();
        buff->Id = id;
        buff->AffectType = type;
        buff->AffectPercent = percent;
        GameDataManager::BuffDataDic[id] = buff;
    }

    WeaponInfo weapon;
};

TEST_F(WeaponFormula, GradeRaisesAttackByTheFactorPerGradeRoundedUp) {
    const int expected[] = {100, 121, 144, 173, 208};  // grade 1: 1.2f * 100 is 120.0000076 in floats
    for (int grade = 0; grade < 5; ++grade) {
        weapon.Grade = grade;
        EXPECT_EQ(expected[grade], weapon.GetGradeAttack()) << "grade " << grade;
    }
    weapon.Attack = 0;
    EXPECT_EQ(0, weapon.GetGradeAttack());
}

TEST_F(WeaponFormula, LevelAttackCompoundsPerLevelWithTheMaximumLevelStep) {
    EXPECT_EQ(100, weapon.GetLevelAttack(true, 0));
    EXPECT_EQ(100, weapon.GetLevelAttack(true, 1));
    EXPECT_EQ(102, weapon.GetLevelAttack(true, 2));
    EXPECT_EQ(104, weapon.GetLevelAttack(true, 3));
    EXPECT_EQ(142, weapon.GetLevelAttack(true, 20));
    EXPECT_EQ(431, weapon.GetLevelAttack(true, 50));
    EXPECT_EQ(8915, weapon.GetLevelAttack(true, 99));
    // Level 100 counts 6 stars (5 plus the maximum-level step): ceil(1.09 * 8915), not ceil(1.075 * 8915).
    EXPECT_EQ(9718, weapon.GetLevelAttack(true, 100));
    weapon.Grade = 1;  // grade attack 121: ceil(1.015 * 121) = 123
    EXPECT_EQ(123, weapon.GetLevelAttack(true, 2));
}

TEST_F(WeaponFormula, LevelUpPriceFollowsGradeAttackAndStars) {
    EXPECT_EQ(0, weapon.GetLevelUpPrice(true, -3));
    EXPECT_EQ(0, weapon.GetLevelUpPrice(true, 0));
    EXPECT_EQ(0, weapon.GetLevelUpPrice(true, 1));
    EXPECT_EQ(120, weapon.GetLevelUpPrice(true, 2));
    EXPECT_EQ(860, weapon.GetLevelUpPrice(true, 20));
    EXPECT_EQ(11980, weapon.GetLevelUpPrice(true, 100));  // 20 * 99 * 6 + 100
    weapon.Grade = 1;                                     // grade attack 121: 121 / 5 * 1 * 1 + 121 = 145.2
    EXPECT_EQ(146, weapon.GetLevelUpPrice(true, 2));
}

// Each product rounds to single precision before the sum, as written: a fused multiply-add (which a compiler
// may form for processors that have one) rounds once and lifts these prices past the next whole coin.
TEST_F(WeaponFormula, LevelUpPriceRoundsEveryStepAsWritten) {
    weapon.Attack = 3;  // 0.6 * 85 * 5 + 3 is 258.0000153 as written, 258.0000305 fused
    EXPECT_EQ(258, weapon.GetLevelUpPrice(true, 86));
}

// Without an assigned level the formulas read the player's level of the weapon: 1 for a weapon hidden from
// the library, 0 for one without a saved level or unknown to the table. The price is that of the next level.
TEST_F(WeaponFormula, WithoutAssignedLevelThePlayersLevelIsUsed) {
    weapon.Grade = 1;  // grade attack 121
    EXPECT_EQ(121, weapon.GetLevelAttack(false, 50));
    EXPECT_EQ(0, weapon.GetLevelUpPrice(false, 50));  // unknown weapon: level 0, next level 1 is free

    auto known = std::make_shared<WeaponInfo>(weapon);
    GameDataManager::WeaponInfoDic[weapon.ID] = known;
    EXPECT_EQ(121, weapon.GetLevelAttack(false, 50));
    EXPECT_EQ(0, weapon.GetLevelUpPrice(false, 50));

    known->NoShowInLib = true;  // always level 1: the next level is 2
    EXPECT_EQ(121, weapon.GetLevelAttack(false, 50));
    EXPECT_EQ(146, weapon.GetLevelUpPrice(false, 50));
    EXPECT_EQ(30, weapon.GetLevelMagazineSize(false, 50));
}

struct StarCase {
    int level;
    int magazine;
    float reload;
    float spread;
};

void PrintTo(const StarCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class WeaponStarFormula : public WeaponFormula, public testing::WithParamInterface<StarCase> {};

TEST_P(WeaponStarFormula, MagazineReloadAndSpreadFollowTheStarRank) {
    const StarCase& c = GetParam();
    EXPECT_EQ(c.magazine, weapon.GetLevelMagazineSize(true, c.level));
    EXPECT_FLOAT_EQ(c.reload, weapon.GetLevelReloadSpeed(true, c.level));
    EXPECT_FLOAT_EQ(c.spread, weapon.GetLevelBallisticOffset(true, c.level));
}

// Magazine, reload and spread use 5 stars at the maximum level, not 6.
INSTANTIATE_TEST_SUITE_P(
    Levels, WeaponStarFormula,
    testing::Values(StarCase{1, 30, 1.0f, 2.0f}, StarCase{19, 30, 1.0f, 2.0f}, StarCase{20, 37, 1.25f, 1.5f},
                    StarCase{40, 45, 1.5f, 1.125f}, StarCase{60, 52, 1.75f, 0.84375f},
                    StarCase{80, 60, 2.0f, 0.6328125f}, StarCase{100, 60, 2.0f, 0.6328125f}),
    [](const testing::TestParamInfo<StarCase>& info) { return fmt::format("Level{}", info.param.level); });

TEST_F(WeaponFormula, MagazineOfZeroStaysZero) {
    weapon.MagazineSize = 0;
    for (int level : {1, 40, 100}) EXPECT_EQ(0, weapon.GetLevelMagazineSize(true, level));
}

TEST_F(WeaponFormula, SingleStarThresholdGivesNoStarGrowth) {
    StaticDatas::WeaponLevelStarLibrary = {20};
    EXPECT_EQ(30, weapon.GetLevelMagazineSize(true, 50));
    EXPECT_FLOAT_EQ(1.0f, weapon.GetLevelReloadSpeed(true, 50));
}

TEST_F(WeaponFormula, MagazineFactorAddsStarBuffsOfTheMagazineKindUpToTheStarRank) {
    weapon.MagazineSizeFactor = 1.0f;
    EXPECT_FLOAT_EQ(1.0f, weapon.GetBuffMagazineSizeFactor(true, 100));  // no star buffs at all

    AddBuff(7, BuffType::WeaponBuffMagazineSizeFactor, 0.25f);
    AddBuff(8, BuffType::MagazineSizeFactor, 5.0f);  // another kind: not counted
    weapon.WeaponStarBuffsDic = {
        {1, {7}}, {3, {7, 8, 999}}, {6, {7}}};  // 999 unknown, star 6 beyond the rank
    EXPECT_FLOAT_EQ(1.25f, weapon.GetBuffMagazineSizeFactor(true, 1));
    EXPECT_FLOAT_EQ(1.25f, weapon.GetBuffMagazineSizeFactor(true, 39));
    EXPECT_FLOAT_EQ(1.5f, weapon.GetBuffMagazineSizeFactor(true, 40));
    EXPECT_FLOAT_EQ(1.5f, weapon.GetBuffMagazineSizeFactor(true, 100));
}

}  // namespace
}  // namespace game
