/*
 * Checks how the JSON data tables become the static lookups of GameDataManager, and what its
 * formulas, text lookups and load errors give. A fixture test writes just the tables it needs,
 * sets any StaticDatas values the load depends on, runs LoadStaticDatas, InitDatas or
 * InitLanguages, then reads the results from static members. Writing has to come before loading,
 * because a table that is already set is not read again. GameDataManager, StaticDatas, UserData
 * and the engine's language are shared by the whole process, so tests that run without the fixture
 * reset or restore values they change. Many tables list their ids out of order on purpose, so that
 * a lookup that sorts its keys fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "game/core/DataLoadException.h"
#include "game/core/GameHelper.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/EquipGrowFactor.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/TalentInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/config/GameConfig.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps table order, so ElementsAre can check the order as well as the contents. Each row is
// dereferenced, so the table must hold no null rows.
template <typename T>
std::vector<int> Ids(const DataTable<T>& table) {
    std::vector<int> ids;
    for (const auto& row : table) ids.push_back(row->Id);
    return ids;
}

// Separate from Ids because a weapon row's key field is spelled ID, which the template would not
// compile against.
std::vector<int> WeaponIdsOf(const DataTable<WeaponInfo>& table) {
    std::vector<int> ids;
    for (const auto& row : table) ids.push_back(row->ID);
    return ids;
}

using GameDataManagerIndexTest = DataSetFixture;

TEST_F(GameDataManagerIndexTest, ActorsTakeTheirKeyAsIdAndGroupBySpawnPointInFileOrder) {
    // Row 201 carries an Id of 7 that contradicts its key; the key has to win. The keys are
    // neither in numeric order (201, 202, 301, 1001) nor in text order (1001 first), so a sorted
    // container would show up in the checks below.
    Write("Datas/Actors", R"({"301": {}, "201": {"Id": 7, "SpawnPointGroup": "21"},
                              "202": {"SpawnPointGroup": "5"}, "1001": {"SpawnPointGroup": "21"}})");
    // 999 names no actor and 301 appears twice, which covers the unknown and the repeated summon
    // id in one list.
    Write("Datas/SummonIdsByBigMap", R"({"1": [301, 999, 202, 301]})");
    GameDataManager::LoadStaticDatas();

    EXPECT_EQ(GameDataManager::ActorInfos->at(201)->Id, 201);
    std::vector<int> fileOrder;
    for (const auto& [id, actor] : *GameDataManager::ActorInfos) fileOrder.push_back(id);
    EXPECT_THAT(fileOrder, ElementsAre(301, 201, 202, 1001));
    // "21" is the record's default group, so 301 leads it; the file's order, not the ids', decides.
    EXPECT_THAT(GameDataManager::EnemySpawnPointHeadDic["21"], ElementsAre(301, 201, 1001));
    EXPECT_THAT(GameDataManager::EnemySpawnPointHeadDic["5"], ElementsAre(202));
    // Unknown summon ids are skipped; a repeated one is listed again.
    auto& summons = GameDataManager::SummonIdDicByBigMapPoint[1];
    EXPECT_THAT(summons["21"], ElementsAre(301, 301));
    EXPECT_THAT(summons["5"], ElementsAre(202));

    // A second load reads nothing again but regroups the actors without duplicates.
    Remove("Datas/Actors");
    // With the file gone, reading Actors again would throw, so finishing this call proves that the
    // table was kept. The group lists are rebuilt from it, and appending without clearing first
    // would give six ids instead of three.
    GameDataManager::LoadStaticDatas();
    EXPECT_THAT(GameDataManager::EnemySpawnPointHeadDic["21"], ElementsAre(301, 201, 1001));
}

TEST_F(GameDataManagerIndexTest, ObjectTablesEnumerateInFileOrder) {
    // The order 7, 2, 10 differs from both the numeric order (2, 7, 10) and the text order (10, 2,
    // 7). List 2 is empty and must still keep its place as a key.
    Write("Datas/SpawnInfos", R"({"7": [{"TotalEnemyCount": 3}], "2": [], "10": [{}, {}]})");
    Write("Datas/AreaUnits", R"({"5": {"Zone_B": [{"Id": 2}], "Zone_A": []}, "1": {}})");
    // The wave keys are nested one level down, so this shows that inner objects keep file order
    // too: a numeric sort would give 2 before 10.
    Write("Datas/AssignBattleWaveExp", R"({"3": {"10": 50, "2": 20}})");
    GameDataManager::LoadStaticDatas();

    std::vector<int> spawnLists;
    for (const auto& [id, waves] : *GameDataManager::EnemySpawnInfos) spawnLists.push_back(id);
    EXPECT_THAT(spawnLists, ElementsAre(7, 2, 10));
    EXPECT_EQ(GameDataManager::EnemySpawnInfos->at(7).at(0)->TotalEnemyCount, 3);
    std::vector<int> unitsIds;
    for (const auto& [id, zones] : *GameDataManager::AreaUnits) unitsIds.push_back(id);
    EXPECT_THAT(unitsIds, ElementsAre(5, 1));
    std::vector<std::string> zones;
    for (const auto& [zone, units] : GameDataManager::AreaUnits->at(5)) zones.push_back(zone);
    EXPECT_THAT(zones, ElementsAre("Zone_B", "Zone_A"));
    std::vector<int> waves;
    for (const auto& [wave, exp] : GameDataManager::AssignBattleWaveExpInfoDic->at(3)) waves.push_back(wave);
    EXPECT_THAT(waves, ElementsAre(10, 2));
}

TEST_F(GameDataManagerIndexTest, IdDictionariesWalkInTableOrder) {
    // Id 9 comes first and returns after id 3, with quality 1 before quality 0. The outer walk
    // must give 9, 3 and the inner walk 1, 0, both the reverse of sorted order.
    Write("Datas/RoleEquipInfo", R"([
        {"Id": 9, "Quality": 1}, {"Id": 3, "Quality": 0}, {"Id": 9, "Quality": 0}])");
    Write("Datas/EquipLevelUpItem", R"([{"Id": 40}, {"Id": 12}, {"Id": 40, "Name": "later"}])");
    GameDataManager::LoadStaticDatas();

    std::vector<int> equipIds;
    for (const auto& [id, byQuality] : GameDataManager::RoleEquipDicByQuality) equipIds.push_back(id);
    EXPECT_THAT(equipIds, ElementsAre(9, 3));
    std::vector<int> qualities;
    for (const auto& [quality, row] : GameDataManager::RoleEquipDicByQuality.at(9))
        qualities.push_back(quality);
    EXPECT_THAT(qualities, ElementsAre(1, 0));
    // A later duplicate replaces the record but keeps the place of the first.
    std::vector<int> materialIds;
    for (const auto& [id, item] : GameDataManager::EquipLevelUpItemDic) materialIds.push_back(id);
    EXPECT_THAT(materialIds, ElementsAre(40, 12));
    EXPECT_EQ(GameDataManager::EquipLevelUpItemDic.at(40)->Name, "later");
}

TEST_F(GameDataManagerIndexTest, TalentsSplitByTypeAndCountTrainingLevels) {
    // Type 0 rows go to the training lookup and type 1 rows to the study lookup. Id 1 is given
    // twice to separate two effects: the level total adds up rows, while the lookup holds one
    // record per id.
    Write("Datas/TalentInfo", R"([
        {"Id": 1, "TalentType": 0, "MaxLevel": 5},
        {"Id": 2, "TalentType": 1, "MaxLevel": 7},
        {"Id": 1, "TalentType": 0, "MaxLevel": 3}])");
    GameDataManager::LoadStaticDatas();

    // 5 + 3 = 8; the 7 levels of the study talent are left out.
    EXPECT_EQ(GameDataManager::AllTalentLevels, 8);  // both rows of id 1 count
    ASSERT_NE(GameDataManager::GetTalentTrainingInfoById(1), nullptr);
    EXPECT_EQ(GameDataManager::GetTalentTrainingInfoById(1)->MaxLevel, 3);  // the later row replaces
    // A lookup for the other type returns null instead of falling through, so callers need to know
    // which kind of talent they hold.
    EXPECT_EQ(GameDataManager::GetTalentTrainingInfoById(2), nullptr);
    ASSERT_NE(GameDataManager::GetTalentStudyInfoById(2), nullptr);
    EXPECT_EQ(GameDataManager::GetTalentStudyInfoById(1), nullptr);
}

// Values beyond what the formulas take once overflowed while the indexes were built; they saturate (and the
// data check reports them).
TEST_F(GameDataManagerIndexTest, OverflowingTableValuesSaturateWhileIndexesAreBuilt) {
    // 2000000000 + 2000000000 is 4000000000, beyond INT_MAX (2147483647). Neither row reaches the
    // limit alone, so the result shows that the running sum saturates, and also that a row without
    // TalentType counts as training.
    Write("Datas/TalentInfo", R"([{"Id": 1, "MaxLevel": 2000000000}, {"Id": 2, "MaxLevel": 2000000000}])");
    // The magazine base is still below INT_MAX, so it is the growth up to level 100 that has to
    // hit the cap. The bullet inventory starts exactly at INT_MAX, so adding the attachment's 10
    // would overflow at once.
    Write("Datas/Weapons_A", R"([{"ID": 1, "MagazineSize": 2000000000, "BulletInventory": 2147483647}])");
    Write("Datas/WeaponWidgetInfo", R"([{"Id": 7, "Type": 2, "Capacity": 5, "BulletInventory": 10,
                                          "UsableWeapon": [1]}])");
    GameDataManager::LoadStaticDatas();
    EXPECT_EQ(GameDataManager::AllTalentLevels, INT_MAX);
    EXPECT_EQ(GameDataManager::WeaponInfoDic.at(1)->GetLevelMagazineSize(true, 100), INT_MAX);
    // The level 100 magazine is already INT_MAX, and the attachment's capacity of 5 is added on
    // top, so this sum needs its own saturation.
    EXPECT_EQ(GameDataManager::WeaponMaxCapacity, INT_MAX);
    EXPECT_EQ(GameDataManager::WeaponMaxBulletInventory, INT_MAX);
}

TEST_F(GameDataManagerIndexTest, EquipmentBuffIsListedUnderTheFirstQualityNamingIt) {
    // Equipment 5 names buff 2 at quality 0 and again at quality 2, where only the new buff 3 may
    // be listed. Equipment 6 also names buff 2, which must still appear there, because repeats are
    // dropped per equipment id and not across the table.
    Write("Datas/RoleEquipInfo", R"([
        {"Id": 5, "Quality": 0, "BuffId": [1, 2]},
        {"Id": 5, "Quality": 1},
        {"Id": 5, "Quality": 2, "BuffId": [2, 3]},
        {"Id": 6, "Quality": 0, "BuffId": [2]}])");
    GameDataManager::LoadStaticDatas();

    const auto& buffs = GameDataManager::RoleEquipUnlockBuffDic;
    // Quality 1 names no buffs and gets no entry, so three rows leave two keys, 0 and 2. Code that
    // looks up a quality here must allow for a missing key.
    ASSERT_EQ(buffs.at(5).size(), 2u);
    EXPECT_THAT(buffs.at(5).at(0), ElementsAre(1, 2));
    EXPECT_THAT(buffs.at(5).at(2), ElementsAre(3));
    EXPECT_THAT(buffs.at(6).at(0), ElementsAre(2));
    // The quality without buffs is absent only from the buff lookup; its row is still found by
    // quality.
    EXPECT_EQ(GameDataManager::RoleEquipDicByQuality.at(5).at(1)->Quality, 1);
}

TEST_F(GameDataManagerIndexTest, AttachmentsAreGroupedByWeaponAndType) {
    // Attachment 1 fits two weapons and so belongs to two groups. For weapon 1002 the Sight (type
    // 1) comes before the Muzzle (type 0), the reverse of the enum's order. Attachment 4 names no
    // weapon at all.
    Write("Datas/WeaponWidgetInfo", R"([
        {"Id": 1, "Type": 1, "UsableWeapon": [1002, 1003]},
        {"Id": 2, "Type": 0, "UsableWeapon": [1002]},
        {"Id": 3, "Type": 1, "UsableWeapon": [1002]},
        {"Id": 4, "Type": 4}])");
    GameDataManager::LoadStaticDatas();

    auto& byWeapon = GameDataManager::WeaponWidgetDicByWeaponIdAndType;
    // A weapon's kinds come in the order their first attachment appears in the table.
    std::vector<WepaonWidgetType> kinds;
    for (const auto& [kind, widgets] : byWeapon[1002]) kinds.push_back(kind);
    EXPECT_THAT(kinds, ElementsAre(WepaonWidgetType::Sight, WepaonWidgetType::Muzzle));
    EXPECT_THAT(Ids(byWeapon[1002][WepaonWidgetType::Sight]), ElementsAre(1, 3));
    EXPECT_THAT(Ids(byWeapon[1002][WepaonWidgetType::Muzzle]), ElementsAre(2));
    EXPECT_THAT(Ids(byWeapon[1003][WepaonWidgetType::Sight]), ElementsAre(1));
    // Only weapons 1002 and 1003 have groups. Attachment 4 makes no entry here, yet it is still
    // counted in the id list and the id lookup below.
    EXPECT_EQ(byWeapon.size(), 2u);
    EXPECT_THAT(GameDataManager::WeaponWidgetIds, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(GameDataManager::WeaponWidgetDic.size(), 4u);
    EXPECT_TRUE(GameDataManager::DefaultUnlockedWidgetIds.empty());
}

TEST_F(GameDataManagerIndexTest, DefaultLevelUpRewardsDropMapUnlocksAndWeaponsNotOwnedAtStart) {
    // Set before the load, since the default rewards are filtered against this list while the
    // tables are indexed.
    StaticDatas::DefaultUnlockedWeaponIds = {1002};
    Write("Datas/Weapons_A", R"([{"ID": 1002}, {"ID": 1999}])");
    // Each row tests one path. Reward 1 is plain and stays, 2 stays because weapon 1002 is owned
    // at the start, 3 goes because 1999 is not, and 4 goes because a map unlock names it. Reward 5
    // also points at 1999 but is type 5, and the ownership check applies to type 7, so it stays.
    Write("Datas/LevelUpRewardInfo_A", R"([
        {"Id": 1, "Type": 5},
        {"Id": 2, "Type": 7, "WeaponId": 1002},
        {"Id": 3, "Type": 7, "WeaponId": 1999},
        {"Id": 4, "Type": 5},
        {"Id": 5, "Type": 5, "WeaponId": 1999}])");
    // The load must also get past skill 77, which matches no reward, a null row, and a row without
    // Skills.
    Write("Datas/BigMapUnlockRewardInfo", R"([{"Skills": [4, 77]}, null, {}])");
    GameDataManager::LoadStaticDatas();

    EXPECT_THAT(Ids(GameDataManager::DefaultLevelUpRewards), ElementsAre(1, 2, 5));
    // The filter shapes only the default list; the lookup by id still holds all five rewards.
    EXPECT_EQ(GameDataManager::LevelUpRewardDic.size(), 5u);
}

TEST_F(GameDataManagerIndexTest, WeaponClassListsFollowTheActiveVariant) {
    // SlotLimit 0, 1 and 2 lead to the light, middle and heavy lists, and 5 to none of them.
    // Weapon 1003 would be the middle one, but NoShowInLib keeps it out of the class lists while
    // its id and record stay available.
    Write("Datas/Weapons_A", R"([
        {"ID": 1002, "SlotLimit": 0, "Features": [1, 4]},
        {"ID": 1003, "SlotLimit": 1, "NoShowInLib": true},
        {"ID": 1004, "SlotLimit": 2},
        {"ID": 1005, "SlotLimit": 5}])");
    Write("Datas/Weapons_B", R"([{"ID": 2001, "SlotLimit": 1}, {"ID": 2002, "SlotLimit": 1}])");
    GameDataManager::LoadStaticDatas();

    EXPECT_THAT(GameDataManager::WeaponIds, ElementsAre(1002, 1003, 1004, 1005));
    EXPECT_EQ(GameDataManager::WeaponInfoDic.count(1003), 1u);
    EXPECT_THAT(WeaponIdsOf(GameDataManager::LightWeaponInfos), ElementsAre(1002));
    EXPECT_TRUE(WeaponIdsOf(GameDataManager::MiddleWeaponInfos).empty());
    EXPECT_THAT(WeaponIdsOf(GameDataManager::HeavyWeaponInfos), ElementsAre(1004));
    // Features 1 and 4 combine into the mask 1 | 4 = 5.
    EXPECT_EQ(GameDataManager::WeaponInfoDic.at(1002)->FeatureMask, 5);
    EXPECT_EQ(GameDataManager::DefaultUnlockedWeaponIds, StaticDatas::DefaultUnlockedWeaponIds);

    StaticDatas::WeaponAmmoVersion = "B";
    // Called twice in a row so that lists which are appended to instead of rebuilt would show 2001
    // and 2002 twice.
    GameDataManager::LoadWeaponInfos();
    GameDataManager::LoadWeaponInfos();
    EXPECT_THAT(GameDataManager::WeaponIds, ElementsAre(2001, 2002));
    EXPECT_TRUE(WeaponIdsOf(GameDataManager::LightWeaponInfos).empty());
    EXPECT_THAT(WeaponIdsOf(GameDataManager::MiddleWeaponInfos), ElementsAre(2001, 2002));
    // The lookup is replaced and not merged, so the ids of the other variant are gone after a
    // switch. A weapon id kept from before the switch may no longer resolve.
    EXPECT_EQ(GameDataManager::WeaponInfoDic.count(1002), 0u);

    StaticDatas::WeaponAmmoVersion = "A";
    GameDataManager::LoadWeaponInfos();
    EXPECT_EQ(GameDataManager::WeaponInfoDic.at(1002)->FeatureMask, 5);  // not doubled by the reload
}

TEST_F(GameDataManagerIndexTest, WeaponMaximaCountMuzzleSightAndMagazineOnly) {
    // Weapon 1003 is hidden from the library and is therefore expected to count at level 1, while
    // 1002 counts at level 100. The huge values of 1004 would win every maximum they took part in.
    Write("Datas/Weapons_A", R"([
        {"ID": 1002, "Attack": 100, "MagazineSize": 30, "BulletInventory": 100, "BallisticOffset": 2.0},
        {"ID": 1003, "Attack": 5000, "NoShowInLib": true, "BulletInventory": 10},
        {"ID": 1004, "Attack": 99999, "BulletInventory": 99999}])");
    // Each stat takes the best value per attachment type, and the types are then added up. For
    // weapon 1002 the attack bonus is 0.2 (the better of the two type 0 rows) + 0.1 = 0.3, and the
    // capacity is 2 + 5 = 7, although the 0.2 and the 2 come from different type 0 rows.
    // Attachment 5 has type 3, so its large numbers must not show anywhere.
    Write("Datas/WeaponWidgetInfo", R"([
        {"Id": 1, "Type": 0, "Attack": 0.1, "Capacity": 2, "UsableWeapon": [1002, 1003]},
        {"Id": 2, "Type": 0, "Attack": 0.2, "UsableWeapon": [1002]},
        {"Id": 3, "Type": 1, "Attack": 0.1, "UsableWeapon": [1002]},
        {"Id": 4, "Type": 2, "Capacity": 5, "BulletInventory": 30, "UsableWeapon": [1002]},
        {"Id": 5, "Type": 3, "Attack": 5.0, "Capacity": 50, "BulletInventory": 500, "UsableWeapon": [1002]}])");
    GameDataManager::LoadStaticDatas();

    const WeaponInfo& shown = *GameDataManager::WeaponInfoDic.at(1002);
    const WeaponInfo& hidden = *GameDataManager::WeaponInfoDic.at(1003);
    // The sum stays in float because ceil is sensitive to the last bit: a product that lands just
    // above a whole number costs one extra point.
    int shownAttack = static_cast<int>(std::ceil((0.2f + 0.1f + 1.0f) * shown.GetLevelAttack(true, 100)));
    int hiddenAttack = static_cast<int>(std::ceil((0.1f + 1.0f) * hidden.GetLevelAttack(true, 1)));
    // Weapon 1004 has no attachments, so it is not counted at all.
    EXPECT_EQ(GameDataManager::WeaponMaxAttack, std::max(shownAttack, hiddenAttack));
    // Weapon 1002 has 100 bullets of its own and 30 from attachment 4, which beats the 10 of
    // weapon 1003. Counting attachment 5 would give 600 or more.
    EXPECT_EQ(GameDataManager::WeaponMaxBulletInventory, 130);
    EXPECT_EQ(GameDataManager::WeaponMaxCapacity,
              std::max(7 + shown.GetLevelMagazineSize(true, 100), 2 + hidden.GetLevelMagazineSize(true, 1)));
    // No attachment in this table sets a ballistic offset, so the maximum comes from the two
    // weapons alone.
    EXPECT_FLOAT_EQ(
        GameDataManager::WeaponMaxBallisticOffset,
        std::max(shown.GetLevelBallisticOffset(true, 100), hidden.GetLevelBallisticOffset(true, 1)));
}

TEST_F(GameDataManagerIndexTest, InitDatasOwnsStartWeaponsAndTakesThemOffTheUfoListOnce) {
    StaticDatas::DefaultUnlockedWeaponIds = {1002};
    // Weapon 1002 is listed twice. Being owned takes an id off once, so one 1002 must remain.
    StaticDatas::UFORewardWeaponIds = {1002, 5000, 1500, 1002, 1600};
    Write("Datas/Weapons_A", R"([{"ID": 1002}, {"ID": 1500}, {"ID": 1600}, {"ID": 5000}])");
    // Reward 51 grants 1002, which is owned from the start anyway. It must neither appear twice
    // among the unlocked weapons nor take a second 1002 off the list.
    Write("Datas/LevelUpRewardInfo_A", R"([
        {"Id": 50, "Type": 7, "WeaponId": 1500},
        {"Id": 51, "Type": 7, "WeaponId": 1002},
        {"Id": 52, "Type": 7, "WeaponId": 1600}])");
    // Map 0's rewards are owned from the first start; map 1's only once map 0 is passed.
    Write("Datas/BigMapUnlockRewardInfo", R"([{"Skills": [50, 51]}, {"Skills": [52]}])");
    Write("Datas/BigMapData_B", R"([{"Id": 1}, {"Id": 2}])");
    GameDataManager::InitDatas();

    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1002, 1500));
    EXPECT_EQ(UserData::OpenBigMapIndex, 0);
    // From 1002, 5000, 1500, 1002, 1600 the first 1002 and the 1500 are removed, and the rest keep
    // their order. 1600 stays because its map has not been reached.
    EXPECT_THAT(GameDataManager::UFORewardWeaponIds, ElementsAre(5000, 1002, 1600));
    // A second start-up load leaves the same list, not the ids twice.
    GameDataManager::InitDatas();
    EXPECT_THAT(GameDataManager::UFORewardWeaponIds, ElementsAre(5000, 1002, 1600));
}

// ---- Variants -------------------------------------------------------------------------------------

class GameDataManagerVariantTest : public DataSetFixture,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(GameDataManagerVariantTest, OnlyAnExactBSelectsTheBTables) {
    Write("Datas/BigMapData_A", R"([{"Id": 1}])");
    Write("Datas/BigMapData_B", R"([{"Id": 2}])");
    Write("Datas/Weapons_A", R"([{"ID": 1}])");
    Write("Datas/Weapons_B", R"([{"ID": 2}])");
    Write("Datas/LevelUpRewardInfo_A", R"([{"Id": 1}])");
    Write("Datas/LevelUpRewardInfo_B", R"([{"Id": 2}])");
    // The load runs before the versions are set, so the accessors have to choose between the A and
    // B tables when they are called, not while loading.
    GameDataManager::LoadStaticDatas();
    StaticDatas::BigMapConfigVersion = GetParam();
    StaticDatas::WeaponAmmoVersion = GetParam();

    // The A rows carry id 1 and the B rows id 2. Lower case, an unknown letter, an empty version
    // and a trailing blank must all give the A tables.
    int expected = std::string(GetParam()) == "B" ? 2 : 1;
    EXPECT_EQ(root_.parent_path(), std::filesystem::temp_directory_path()) << "removed whole after the test";
    EXPECT_EQ(GameDataManager::BigMapInfos()->front()->Id, expected);
    EXPECT_EQ(GameDataManager::WeaponInfos()->front()->ID, expected);
    EXPECT_EQ(GameDataManager::LevelUpRewards()->front()->Id, expected);
}

// Named by the version text, its blanks spelt out ("B " is "BSpace", "" is "Empty").
INSTANTIATE_TEST_SUITE_P(Versions, GameDataManagerVariantTest,
                         ::testing::Values("B", "A", "b", "", "C", "B "),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the name may be neither empty nor repeated.
                             // Both the blank and the empty version therefore need a replacement
                             // text.
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 if (*c == ' ') {
                                     name += "Space";
                                 } else {
                                     name += *c;
                                 }
                             }
                             return name.empty() ? std::string("Empty") : name;
                         });

// ---- Formulas -------------------------------------------------------------------------------------

TEST(GameDataManagerFormulaTest, StarRankOfWeaponLevels) {
    StaticDatas::ResetToDefaults();
    // The rank is level / 20 + 1 in whole numbers, capped at 5. Level 79 gives 3 + 1 = 4 and level
    // 80 gives 5, while 100 would give 6 and 150 would give 8 without the cap. The cases sit on
    // both sides of the steps.
    const std::vector<std::pair<int, int>> cases = {{0, 1},  {1, 1},  {19, 1}, {20, 2},  {39, 2},
                                                    {40, 3}, {79, 4}, {80, 5}, {100, 5}, {150, 5}};
    for (auto [level, stars] : cases) EXPECT_EQ(GameDataManager::CalculateStarByLevel(level), stars) << level;
}

TEST_F(GameDataManagerIndexTest, EquipPropertyGrowsByQualityAndLevel) {
    // Type 1 is the row that matches EquipPartType::Armor below. The growth is looked up by the
    // equipment's part type, so the two have to agree.
    Write("Datas/EquipGrowFactor", R"([
        {"Type": 1, "Hp": 2.5, "Attack": 1.2, "CritPower": 0.05, "Armor": 4, "DamageReduction": 0.01,
         "ReloadSpeed": 0.5}])");
    GameDataManager::LoadStaticDatas();
    RoleEquipInfo equip;
    equip.Type = EquipPartType::Armor;
    equip.Hp = 10.5f;
    equip.Attack = 3.0f;
    equip.CritPower = 0.1f;
    // A base of 0 means the piece does not have this stat, and it stays 0 however large the growth
    // is. Without that rule, armour at 4 steps would come to 4 x 4 = 16.
    equip.Armor = 0;
    equip.DamageReduction = 0.02f;
    equip.ReloadSpeed = 0.0f;

    using T = EquipGrowFactorType;
    // Quality 1 and level 3: the growth counts (1 + 1) x (3 - 1) = 4 steps.
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::Hp, 1, 3), 21.0f);     // 20.5 rounded up
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::Attack, 1, 3), 8.0f);  // 7.8 rounded up
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::CritPower, 1, 3), 0.1f + 0.05f * 4.0f);
    // Critical power and damage reduction are fractions, so they are not rounded up as health and
    // attack are; rounding would turn 0.06 into 1.
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::DamageReduction, 1, 3), 0.02f + 0.01f * 4.0f);
    EXPECT_EQ(GameDataManager::GetEquipProperty(equip, T::Armor, 1, 3), 0.0f);         // no base armour
    EXPECT_EQ(GameDataManager::GetEquipProperty(equip, T::ReloadSpeed, 4, 50), 0.0f);  // no base reload
    // Level 1 is the base value, rounded up where the stat is whole.
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::Hp, 4, 1), 11.0f);
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::CritPower, 4, 1), 0.1f);
    equip.Armor = 3;
    // Quality 0 and level 2 make (0 + 1) x (2 - 1) = 1 step, so 3 + 4 = 7, now that there is a
    // base to grow from.
    EXPECT_FLOAT_EQ(GameDataManager::GetEquipProperty(equip, T::Armor, 0, 2), 7.0f);
    // A value outside the enum has no stat to read and gives 0.
    EXPECT_EQ(GameDataManager::GetEquipProperty(equip, static_cast<T>(9), 1, 3), 0.0f);
}

// As with the weapon price, each product rounds before the sum: 10 + 5.1000004 * 50 is 265.0000153 as
// written (rounded up: 265) and 265.0000305 with a fused multiply-add (266).
TEST(GameDataManagerFormulaTest, EquipPropertyRoundsEveryStepAsWritten) {
    auto growth = std::make_shared<EquipGrowFactor>();
    growth->Hp = 1.7f;
    GameDataManager::EquipGrowFactorDic = {{EquipPartType::Armor, growth}};
    RoleEquipInfo equip;
    equip.Type = EquipPartType::Armor;
    equip.Hp = 10.0f;
    // Quality 2 multiplies the growth by 2 + 1 = 3, giving 5.1000004, and level 51 adds 51 - 1 =
    // 50 steps of that.
    EXPECT_EQ(GameDataManager::GetEquipProperty(equip, EquipGrowFactorType::Hp, 2, 51), 265.0f);
    // This test fills the shared lookup by hand and has no fixture, so it empties it again to keep
    // the factor out of later tests.
    GameDataManager::EquipGrowFactorDic = {};
}

TEST(GameDataManagerFormulaTest, IdleEarningsGrowWithThePassedMap) {
    StaticDatas::ResetToDefaults();
    // The cases fit passed / 3 + 1. Whole-number division truncates toward zero, so -1 / 3 is 0
    // and a player who has passed no map still earns 1 coin per cycle.
    const std::vector<std::pair<int, int>> cases = {{-1, 1}, {0, 1}, {3, 2}, {6, 3}};
    for (auto [passed, coins] : cases) {
        UserData::PassedBigMapIndex = passed;
        EXPECT_EQ(GameDataManager::GetEarningCoinPerCycle(), coins) << passed;
        EXPECT_EQ(GameDataManager::GetEarningMaxCoin(), StaticDatas::EarningMaxCycle * coins) << passed;
    }
    // Back to the value for no passed map, so that later tests do not see progress left by the
    // last case.
    UserData::PassedBigMapIndex = -1;
}

TEST(GameDataManagerFormulaTest, EnemyDropCoinsStepEveryTenWaves) {
    StaticDatas::ResetToDefaults();
    // Every ten waves add 20 coins: wave / 10 + 1 is 1 for wave 9, 2 for waves 10 and 19, and 3
    // for wave 20.
    const std::vector<std::pair<int, int>> cases = {{0, 20}, {9, 20}, {10, 40}, {19, 40}, {20, 60}};
    int wave = 0;
    // The lambda holds a reference to the local wave, so the source must be cleared before this
    // function returns. Otherwise the next drop calculation would read a dead variable.
    GameDataManager::CurrentSubLevelSource = [&wave] { return wave; };
    for (auto [w, coins] : cases) {
        wave = w;
        EXPECT_EQ(GameDataManager::GetBaseEnemyDropCoinCount(), coins) << w;
    }
    GameDataManager::CurrentSubLevelSource = nullptr;
    // Without a source the count falls back to the amount of wave 0.
    EXPECT_EQ(GameDataManager::GetBaseEnemyDropCoinCount(), 20);
    StaticDatas::EnemyDropCoinFactor = 0.0f;
    EXPECT_EQ(GameDataManager::GetBaseEnemyDropCoinCount(), 0);
    StaticDatas::ResetToDefaults();
}

TEST(GameDataManagerCloneTest, CopiesShareNothingWithTheSource) {
    // The second row is null, because a copy has to keep the gaps as well: dropping the row would
    // shift the positions of those after it.
    DataTable<AssignEnemyAnchor> group = {std::make_shared<AssignEnemyAnchor>(), nullptr};
    group[0]->ActorId = 201;
    group[0]->AIConfig = AIConfig{};
    group[0]->AIConfig->BTNames = {"Patrol"};
    DataTable<AssignEnemyAnchor> copy = GameDataManager::Clone(group);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1], nullptr);
    ASSERT_NE(copy[0], group[0]);
    EXPECT_EQ(copy[0]->ActorId, 201);
    // Editing a list nested inside the copied row shows that the copy goes all the way down.
    // Copying just the shared pointers, or sharing the configuration, would change the source too.
    copy[0]->AIConfig->BTNames.push_back("Chase");
    EXPECT_THAT(group[0]->AIConfig->BTNames, ElementsAre("Patrol"));

    // The battle's copy of an area connection keeps the areas in the table's order.
    OrderedMap<std::string, std::vector<std::string>> areas = {{"B1", {"A2"}}, {"A1a", {"A1b"}}};
    auto areasCopy = GameDataManager::Clone(areas);
    EXPECT_EQ(areasCopy, areas);
    areasCopy["A1a"].clear();
    EXPECT_THAT(areas["A1a"], ElementsAre("A1b"));
    EXPECT_EQ(GameDataManager::Clone(std::shared_ptr<AssignEnemyAnchor>()), nullptr);
}

// ---- Failures -------------------------------------------------------------------------------------

using GameDataManagerLoadErrorTest = DataSetFixture;

TEST_F(GameDataManagerLoadErrorTest, MalformedTableNamesItselfAndTheBytePosition) {
    // The comma before the closing brace is the error. Counted from 1, the brace that follows it
    // is byte 34, the position expected in the message.
    Write("Datas/Actors", R"({"201": {"SpawnPointGroup": "21",}})");
    try {
        GameDataManager::InitDatas();
        FAIL() << "no exception";
    } catch (const DataLoadException& e) {
        EXPECT_EQ(e.Table(), "Datas/Actors");
        EXPECT_THAT(e.what(), HasSubstr("Datas/Actors"));
        EXPECT_THAT(e.what(), HasSubstr("byte 34"));
    }
    // The bad table is not set, so once it is mended a retry reads it and goes on to the end.
    EXPECT_TRUE(GameDataManager::EnemySpawnInfos.has_value());
    // Tables load in a fixed order and the first failure ends the load: EnemySpawnInfos comes
    // earlier and keeps its data, while AreaConnectionDic comes later and is not reached.
    EXPECT_FALSE(GameDataManager::ActorInfos.has_value());
    EXPECT_FALSE(GameDataManager::AreaConnectionDic.has_value());

    Write("Datas/Actors", R"({"201": {"SpawnPointGroup": "21"}})");
    GameDataManager::InitDatas();
    EXPECT_EQ(GameDataManager::ActorInfos->size(), 1u);
    EXPECT_THAT(GameDataManager::EnemySpawnPointHeadDic["21"], ElementsAre(201));
    EXPECT_TRUE(GameDataManager::SecretMissionInfos.has_value());
}

TEST_F(GameDataManagerLoadErrorTest, MissingTableEndsTheLoad) {
    Remove("Datas/BuffData");
    try {
        GameDataManager::LoadStaticDatas();
        FAIL() << "no exception";
    } catch (const DataLoadException& e) {
        EXPECT_EQ(e.Table(), "Datas/BuffData");
        EXPECT_THAT(e.what(), HasSubstr("not found"));
    }
    EXPECT_FALSE(GameDataManager::BuffDatas.has_value());
    // This table follows BuffData in the load order, so it being unset shows that the load stopped
    // instead of skipping the missing file.
    EXPECT_FALSE(GameDataManager::ActiveSkillInfos.has_value());
}

TEST_F(GameDataManagerLoadErrorTest, ValueOfTheWrongTypeNamesTheField) {
    // The group is a number here where a string is expected. It must be refused, not converted,
    // and the message gives the path from the row's key down to the field.
    Write("Datas/Actors", R"({"201": {"SpawnPointGroup": 21}})");
    try {
        GameDataManager::LoadStaticDatas();
        FAIL() << "no exception";
    } catch (const DataLoadException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Datas/Actors"));
        EXPECT_THAT(e.what(), HasSubstr("201.SpawnPointGroup"));
    }
}

// Inputs that once ended the process: a number no double holds, numbers beyond their field's type, and a
// table nested past the depth limit. Each is a load error naming the table (and the field where there is
// one).
TEST_F(GameDataManagerLoadErrorTest, HostileNumbersAndNestingAreLoadErrors) {
    struct Case {
        const char* table;
        std::string text;
        const char* expected;
    };
    // 1e400 is beyond the largest double (about 1.8e308). 1e300 fits a double but not the Type
    // field, and 1e10 is above INT_MAX. The last table nests 300 arrays where 256 is the limit.
    const Case cases[] = {
        {"Datas/AssignBattleWaveExp", R"({"1000": {"1": 1e400}})", "1e400"},
        {"Datas/Weapons_A", R"([{"ID": 1, "Type": 1e300}])", "[0].Type"},
        {"Datas/TalentInfo", R"([{"Id": 1, "MaxLevel": 1e10}])", "[0].MaxLevel"},
        {"Datas/SummonIdsByBigMap", std::string(300, '[') + std::string(300, ']'), "deeper than 256"},
    };
    for (const Case& c : cases) {
        // Earlier rounds leave tables set that were read before their failure, and those would not
        // be read again. Clearing makes sure that this round's text is really parsed.
        GameDataManager::Clear();
        Write(c.table, c.text);
        try {
            GameDataManager::LoadStaticDatas();
            // Unlike FAIL, this does not return from the test, so the table is still restored and
            // the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.table;
        } catch (const DataLoadException& e) {
            EXPECT_EQ(e.Table(), c.table);
            EXPECT_THAT(e.what(), HasSubstr(c.expected));
        }
        // Puts the empty table back, since a bad one left in place could fail first in the next
        // round and be named in the wrong case. The substr(6) strips the leading "Datas/" to get
        // the key used by EmptyTables.
        Write(c.table, EmptyTables().at(std::string(c.table).substr(6)));
    }
}

TEST_F(GameDataManagerLoadErrorTest, ARowOfTheWrongShapeIsRejected) {
    // A bare object stands where the table should be an array of rows. The table stays unset, as
    // it does after a syntax error.
    Write("Datas/TalentInfo", R"({"Id": 1})");
    EXPECT_THROW(GameDataManager::LoadStaticDatas(), DataLoadException);
    EXPECT_FALSE(GameDataManager::Talents.has_value());
}

// ---- Localisation ---------------------------------------------------------------------------------

using GameDataManagerTextTest = DataSetFixture;

TEST_F(GameDataManagerTextTest, TextsFallBackToTheirKey) {
    // The columns run Chinese, Japanese, Korean, English, so EN reads the fourth entry. The second
    // row has only one column and leaves nothing for EN to read.
    Write("Datas/texts", R"({"你好": ["你好", "こんにちは", "안녕", "Hello"], "短": ["短"]})");
    Write("Datas/images", R"({"btn": ["btn_cn", "btn_jp", "btn_kr", "btn_en"]})");
    EXPECT_EQ(GameDataManager::GetText("你好"), "你好");  // nothing loaded yet
    GameDataManager::InitLanguages();

    // The language is changed after the texts are loaded, and again further down, so the column is
    // chosen on each lookup and a switch needs no reload.
    GameDataManager::GameLanguage = GameLanguage::EN;
    EXPECT_EQ(GameDataManager::GetText("你好"), "Hello");
    EXPECT_EQ(GameDataManager::GetImage("btn"), "btn_en");
    EXPECT_EQ(GameDataManager::GetText("没有"), "没有");
    EXPECT_EQ(GameDataManager::GetText(""), "");
    EXPECT_EQ(GameDataManager::GetText("短"), "短");  // row too short for the column
    GameDataManager::GameLanguage = GameLanguage::JP;
    EXPECT_EQ(GameDataManager::GetText("你好"), "こんにちは");
}

TEST(GameDataManagerLanguageTest, SystemLanguageCodesMapToColumns) {
    // Codes 6, 40 and 41 all share the one Chinese column. 42, right after them, and 0 check that
    // codes without a column of their own end up in English.
    const std::vector<std::pair<int, GameLanguage>> cases = {
        {6, GameLanguage::CN},  {40, GameLanguage::CN}, {41, GameLanguage::CN}, {22, GameLanguage::JP},
        {23, GameLanguage::KR}, {10, GameLanguage::EN}, {42, GameLanguage::EN}, {0, GameLanguage::EN}};
    for (auto [code, language] : cases) EXPECT_EQ(UserData::ConvertLanguage(code), language) << code;
}

TEST(GameDataManagerLanguageTest, EngineLanguageCodesGiveSystemLanguageCodes) {
    // Both "-" and "_" separate the parts of a code, and a suffix such as ".UTF-8" is tolerated.
    // Plain "zh" keeps its own code 6, apart from 40 and 41 for the two scripts. "fr" and the
    // empty code get the same 10 as English.
    const std::vector<std::pair<const char*, int>> cases = {
        {"zh", 6},  {"zh-Hant", 41}, {"zh_TW.UTF-8", 41}, {"zh-Hans-CN", 40}, {"zh_CN", 40},
        {"ja", 22}, {"ko", 23},      {"en", 10},          {"fr", 10},         {"", 10}};
    for (auto [code, systemLanguage] : cases) {
        engine::Application::SetSystemLanguage(code);
        EXPECT_EQ(UserData::SystemLanguage(), systemLanguage) << code;
    }
    // The engine's language belongs to the whole process, so it is set back for the tests that
    // follow.
    engine::Application::SetSystemLanguage("en");
}

TEST_F(GameDataManagerTextTest, ProfileLoadPicksTheDeviceLanguageAndItsAtlas) {
    std::filesystem::create_directories(root_ / "UIAssets/LangKRAtals");
    engine::Application::SetSystemLanguage("ko");
    GameDataManager::InitDatas();
    // Reset before the checks on purpose: the Korean choice was stored by InitDatas and must not
    // follow a later change of the device language. It also leaves the shared setting clean if a
    // check fails.
    engine::Application::SetSystemLanguage("en");

    EXPECT_EQ(GameDataManager::CurrentLanguage, 23);
    EXPECT_EQ(GameDataManager::GameLanguage, GameLanguage::KR);
    EXPECT_EQ(GameDataManager::langAtlas, "UIAssets/LangKRAtals");
    // With an atlas loaded a sprite it lacks is none; without one the given sprite stays.
    engine::Sprite given;
    given.name = "given";
    EXPECT_FALSE(GameDataManager::GetSprite("missing", given).has_value());
    GameDataManager::langAtlas.reset();
    EXPECT_EQ(GameDataManager::GetSprite("missing", given)->name, "given");
}

TEST(GameDataManagerKeyTest, AnalyticsKeyIsASettingWithABuiltInDefault) {
    ::unsetenv("REDOUBT_ANALYTICS_APP_KEY");
    // The variable is unset just before, so that the environment of the machine running the tests
    // cannot decide the result. Only the form of the default is checked: 24 lowercase hexadecimal
    // digits.
    std::string key = GameDataManager::AnalyticsAppKey();
    EXPECT_EQ(key.size(), 24u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    ::setenv("REDOUBT_ANALYTICS_APP_KEY", "fedcba9876543210fedcba98", 1);
    // The second call sees the new value, so the key is read from the environment on each call and
    // not kept from the first.
    EXPECT_EQ(GameDataManager::AnalyticsAppKey(), "fedcba9876543210fedcba98");
    ::unsetenv("REDOUBT_ANALYTICS_APP_KEY");
}

TEST_F(GameDataManagerIndexTest, TheBattleFrameClampTakesTheFrameRateConstantOfTheTableLoad) {
    // Has to be set before InitLanguages, which is the point where the clamp takes its frame rate.
    StaticDatas::targetFrameRate = 30;
    GameDataManager::InitLanguages();
    EXPECT_FLOAT_EQ(GameHelper::MinDeltaTime(), 0.25f / 30.0f);
    EXPECT_FLOAT_EQ(GameHelper::MaxDeltaTime(), 3.0f / 30.0f);
    // The remote configuration changes the constant afterwards; the clamp stays as it was fixed.
    DoUpdateConfig(*GameConfig::Parse(R"({"targetFrameRate": 20})"), false);
    // Loading the remaining tables must not fix the clamp anew: with the new rate of 20 the upper
    // bound would become 3 / 20 = 0.15 instead of 3 / 30 = 0.1.
    GameDataManager::LoadStaticDatas();
    EXPECT_EQ(StaticDatas::targetFrameRate, 20);
    EXPECT_FLOAT_EQ(GameHelper::MaxDeltaTime(), 3.0f / 30.0f);
}

}  // namespace
}  // namespace game::test
