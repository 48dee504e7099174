/*
 * Checks how InfluenceRules folds buff rewards, talents and equipment into the battle modifier
 * records. The first two tests pass a record of their own to ApplyBuffReward. The others fill
 * tables and the static profile dictionaries, run the Init calls on a FakeBattleWorld and read the
 * records it holds. Most results go through Changed, so a member that moves without being named in
 * the expected JSON fails the test. The tables must be written before LoadStaticDatas reads them,
 * and the profile dictionaries outlive a test, so the fixture empties them on both sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/core/JsonRead.h"
#include "game/data/GameDataManager.h"
#include "game/data/InfluenceRules.h"
#include "game/data/RewardInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "tests/game/data/FakeBattleWorld.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAre;

/// The members of a record that differ from a new record's, as one JSON object.
template <class R>
ordered_json Changed(const R& record) {
    // Both sides are written by the same Put, so defaults cancel out and an untouched record gives
    // an empty object. ordered_json compares objects in key order, so the expected texts have to
    // name members in the order Put writes them.
    const ordered_json fresh = JsonRead::Put(R{});
    const ordered_json now = JsonRead::Put(record);
    ordered_json diff = ordered_json::object();
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (fresh.at(it.key()) != it.value()) diff[it.key()] = it.value();
    }
    return diff;
}

// g becomes GrowPercent and n becomes Count. Both can be passed for a kind that uses neither, such
// as Boom.
RewardInfo Buff(BuffType kind, float g = 0.0f, int n = 0) {
    RewardInfo reward;
    reward.Type = RewardType::Buff;
    reward.BuffType = kind;
    reward.GrowPercent = g;
    reward.Count = n;
    return reward;
}

// The same reward, 0.25 and 3, goes to a new record for every kind. Rows applied twice show how a
// kind stacks: MoveSpeed adds up to 0.25 + 0.25 = 0.5, while Boom just stays true.
TEST(InfluenceRulesBuffTest, EachKindChangesOnlyItsOwnMembers) {
    struct Case {
        BuffType kind;
        int times;
        const char* changed;
    };
    // 0.25 and its double are exact in binary, so a float member equals the parsed double without
    // a tolerance.
    const Case cases[] = {
        {BuffType::Attack, 1, R"({"Attack": 3, "AttackFactor": 0.25})"},
        {BuffType::MoveSpeed, 2, R"({"MoveSpeedFactor": 0.5})"},
        {BuffType::Damage, 1, R"({"DamageFactor": 0.25})"},
        {BuffType::DamageReduction, 2, R"({"DamageReductionPercent": 0.5})"},
        {BuffType::CoverToFireSpeed, 1, R"({"AimSpeed": 0.25})"},
        {BuffType::ReloadSpeed, 1, R"({"ReloadSpeedFactor": 0.25})"},
        {BuffType::Boom, 2, R"({"Boom": true})"},
        {BuffType::ThroughShield, 1, R"({"ThroughShield": true})"},
        {BuffType::DroneDoubleAttack, 1, R"({"DroneDoubleAttack": true})"},
        // Kinds the record does not keep.
        {BuffType::RecoverHP, 1, "{}"},
        {BuffType::Drone, 1, "{}"},
    };
    for (const Case& c : cases) {
        // Names the kind by its number in a failure, since the loop's assertions share the same
        // lines.
        SCOPED_TRACE(static_cast<int>(c.kind));
        EffectInfluenceData record;
        bool kept = false;
        for (int i = 0; i < c.times; ++i)
            kept = InfluenceRules::ApplyBuffReward(record, Buff(c.kind, 0.25f, 3));
        EXPECT_EQ(Changed(record), ordered_json::parse(c.changed));
        // The return value has to agree with the record: false exactly for the kinds that leave it
        // unchanged.
        EXPECT_EQ(kept, std::string(c.changed) != "{}");
    }
}

// The cooldown cut multiplies what remains instead of adding up: 1 - 0.8 x 0.8 = 0.36, where a
// plain sum would give 0.4.
TEST(InfluenceRulesBuffTest, DroneFastCdCompoundsAndOtherRewardTypesChangeNothing) {
    EffectInfluenceData record;
    InfluenceRules::ApplyBuffReward(record, Buff(BuffType::DroneFastCD, 0.2f));
    InfluenceRules::ApplyBuffReward(record, Buff(BuffType::DroneFastCD, 0.2f));
    EXPECT_FLOAT_EQ(record.DroneReduceCD, 0.36f);
    EXPECT_FLOAT_EQ(1.0f - record.DroneReduceCD, 0.64f);

    // BuffType still says Attack here, so this passes only if the reward's Type is checked before
    // its BuffType.
    RewardInfo weapon = Buff(BuffType::Attack, 0.5f, 9);
    weapon.Type = RewardType::Weapon;
    EXPECT_FALSE(InfluenceRules::ApplyBuffReward(record, weapon));
    EXPECT_EQ(record.Attack, 0);
}

/// Talents, equipment rows with growth and buffs, over the data-set fixture's tables and the profile.
class InfluenceRulesTest : public DataSetFixture {
protected:
    // The base SetUp comes first because it creates the root folder and the empty tables that
    // these writes replace.
    void SetUp() override {
        DataSetFixture::SetUp();
        // Training: 1 basic, 2 power, 3 heavy, 4 best. Study: 10 drone, 11 hp buff 501, 12 more
        // grenades, 13 superiority, 14 hp buff 502.
        Write("Datas/TalentInfo", R"([
            {"TalentType": 0, "Id": 1, "BuffType": 70, "Attack": 5, "Hp": 20},
            {"TalentType": 0, "Id": 2, "BuffType": 74, "Attack": 3},
            {"TalentType": 0, "Id": 3, "BuffType": 71, "BulletInventory": 10, "ThrowPropLimit": 1},
            {"TalentType": 0, "Id": 4, "BuffType": 82, "Attack": 1, "Hp": 2, "BulletInventory": 4,
             "CritDamage": 0.125},
            {"TalentType": 1, "Id": 10, "BuffType": 62},
            {"TalentType": 1, "Id": 11, "BuffType": 87, "Count": 501},
            {"TalentType": 1, "Id": 12, "BuffType": 90, "Count": 2},
            {"TalentType": 1, "Id": 13, "BuffType": 53},
            {"TalentType": 1, "Id": 14, "BuffType": 87, "Count": 502}])");
        // Equipment 7 exists at qualities 0 and 1 only; its quality-1 row carries buffs 56, 62 and 66.
        Write("Datas/RoleEquipInfo", R"([
            {"Id": 7, "Type": 0, "Quality": 0, "Hp": 10.5, "Attack": 5.7, "Armor": 3},
            {"Id": 7, "Type": 0, "Quality": 1, "Hp": 10.5, "Attack": 5.7, "CritPower": 0.125, "Armor": 3,
             "BuffId": [56, 62, 66, 999]}])");
        Write("Datas/EquipGrowFactor", R"([{"Type": 0, "Hp": 2, "CritPower": 0.0625}])");
        Write("Datas/EquipBuffInfos", R"([
            {"Id": 56, "BuffType": 56, "GrowPercent": 0.25},
            {"Id": 62, "BuffType": 62},
            {"Id": 66, "BuffType": 66, "GrowPercent": 0.5}])");
        GameDataManager::LoadStaticDatas();
        // Set after the base SetUp, which puts StaticDatas back to its defaults. The expected
        // DefaultDroneId values below are this number.
        StaticDatas::DroneId = 901;
        UserData::TalentLevelDic.clear();
        UserData::TalentStudyDic.clear();
        UserData::EquipedEquipDic.clear();
    }

    void TearDown() override {
        UserData::TalentLevelDic.clear();
        UserData::TalentStudyDic.clear();
        UserData::EquipedEquipDic.clear();
        DataSetFixture::TearDown();
    }

    static void Study(int id, int level) {
        TalentStudyDynamicData study;
        study.Id = id;
        study.Level = level;
        UserData::TalentStudyDic[id] = study;
    }

    // The slot is both the dictionary key and EquipedSlot, and it makes the item Id distinct: slot
    // 3 gives 103. Equipping the same slot again replaces the item.
    static void Equip(int slot, int equipId, int quality, int level) {
        EquipDynamicData item;
        item.Id = 100 + slot;
        item.EquipId = equipId;
        item.Quality = quality;
        item.Level = level;
        item.IsEquiped = true;
        item.EquipedSlot = slot;
        UserData::EquipedEquipDic[slot] = item;
    }

    FakeBattleWorld world_;
};

// Each talent's values are multiplied by its level. Talent 2 gives 3 x 4 = 12 attack, then talent
// 1 overwrites it with 5 x 3 = 15 and sets 20 x 3 = 60 hp. Level 0 and the unknown id 77 add
// nothing.
TEST_F(InfluenceRulesTest, TrainedTalentsReplaceOrAddInTheProfilesOrder) {
    // The power talent first: the basic talent's replacement wipes it out.
    UserData::TalentLevelDic = {{2, 4}, {1, 3}, {3, 0}, {77, 5}};
    InfluenceRules::InitTalentInfluenceData(world_);
    EXPECT_EQ(Changed(*world_.influences.TalentProperty), ordered_json::parse(R"({"DefaultAttack": 15,
        "DefaultHp": 60})"));

    // With talent 1 first, the rest add to it: attack 15 + 12 + 2 = 29, hp 60 + 4 = 64, bullets 20
    // + 8 = 28.
    UserData::TalentLevelDic = {{1, 3}, {2, 4}, {3, 2}, {4, 2}};
    InfluenceRules::InitTalentInfluenceData(world_);
    EXPECT_EQ(Changed(*world_.influences.TalentProperty),
              ordered_json::parse(R"({"DefaultAttack": 29, "DefaultHp": 64, "DefaultBulletInventory": 28,
                  "DefaultThrowProp": 2, "DefaultCritDamage": 0.25})"));
}

TEST_F(InfluenceRulesTest, StudiedTalentsFollowTheTrainedOnesAndAttachTheirBuffsOnce) {
    UserData::TalentLevelDic = {{3, 3}};
    Study(10, 1);
    Study(11, 1);
    Study(12, 1);
    // Level 0 counts as not studied, so talent 13 must leave no trace in the record.
    Study(13, 0);
    Study(14, 1);
    const auto before = world_.influences.TalentProperty;
    // Run twice on the same world, to show that neither the sums nor the attached buff list grow
    // with a second call.
    InfluenceRules::InitTalentInfluenceData(world_);
    InfluenceRules::InitTalentInfluenceData(world_);
    // A new record each time, never the old one reset.
    EXPECT_NE(world_.influences.TalentProperty, before);
    // Talent 3 at level 3 gives 30 bullets and 3 throwables, and study 12 adds its Count of 2 to
    // make 5.
    EXPECT_EQ(Changed(*world_.influences.TalentProperty),
              ordered_json::parse(R"({"DefaultBulletInventory": 30, "DefaultThrowProp": 5,
                  "DefaultDroneCount": 1, "DefaultDroneId": 901})"));
    EXPECT_THAT(world_.influences.SpawnAttachedBuffIds, ElementsAre(501, 502));
}

// Hp and attack are rounded to whole numbers per item before the sum. Hp is 10.5 + 2 x 4 = 18.5,
// so 19, plus 11 for the second item, which makes 30; attack is 6 + 6 = 12.
TEST_F(InfluenceRulesTest, EquippedItemsSumBaseValuesAndBuffsAndAMissingQualityGivesNothing) {
    // Quality 1, level 3: growth x (quality + 1) x (level - 1) = x4.
    Equip(0, 7, 1, 3);
    Equip(1, 7, 0, 1);
    // No row of equipment 7 at quality 4, and no equipment 8: neither adds even its base values.
    Equip(2, 7, 4, 5);
    Equip(3, 8, 0, 1);
    InfluenceRules::InitEquipInfluenceData(world_);
    // CritPower is 0.125 + 0.0625 x 4 = 0.375, and buff 56 adds its 0.25 to reach 0.625 besides
    // raising three factors. Buff id 999 has no row and is skipped.
    EXPECT_EQ(Changed(*world_.influences.EquipProperty), ordered_json::parse(R"({
        "Hp": 30, "HpFactor": 0.25, "Attack": 12, "AttackFactor": 0.25, "CritPower": 0.625,
        "Armor": 6, "ArmorFactor": 0.25, "DefaultDroneCount": 1, "DefaultDroneId": 901,
        "HeavyWeaponMasterDamageFactor": 0.5, "MiddleWeaponMasterDamageFactor": 0.5})"));
}

// The records are dirtied first, so the test fails if an Init call adds to old values instead of
// starting again.
TEST_F(InfluenceRulesTest, EmptyProfileAndNewBattlesGiveEmptyRecords) {
    world_.influences.TalentProperty->DefaultHp = 5;
    world_.influences.EquipProperty->Hp = 5;
    world_.influences.WeaponWidgetProperty->AttackFactor = 1.0f;
    InfluenceRules::InitTalentInfluenceData(world_);
    InfluenceRules::InitEquipInfluenceData(world_);
    InfluenceRules::InitWeaponWidgetInfluenceData(world_);
    EXPECT_EQ(Changed(*world_.influences.TalentProperty), ordered_json::object());
    EXPECT_EQ(Changed(*world_.influences.EquipProperty), ordered_json::object());
    EXPECT_EQ(Changed(*world_.influences.WeaponWidgetProperty), ordered_json::object());

    struct Case {
        int map;
        bool immuneOnTutorial;
        bool immune;
    };
    // Immunity needs both the flag and map 0; either one alone leaves it off.
    for (const Case& c : {Case{0, true, true}, Case{0, false, false}, Case{1, true, false}}) {
        StaticDatas::OpenGuideBattleImmuneDead = c.immuneOnTutorial;
        world_.influences.BuffProperty->Attack = 4;
        InfluenceRules::InitBuffInfluenceData(world_, c.map);
        EXPECT_EQ(world_.influences.BuffProperty->ImmuneDead, c.immune) << c.map;
        EXPECT_EQ(world_.influences.BuffProperty->Attack, 0);
    }
}

}  // namespace
}  // namespace game::test
