/*
 * Pins the built-in tables of StaticDatas: guide steps, scopes, rewards, drop weights, colours and
 * the ids that other code looks up. The tables are mutable static data that a configuration may
 * overwrite, so the fixture restores the defaults around each test. Two helpers reduce a guide
 * list to its ids or find one step in it. Further tests cover what acts on the tables: the choice
 * between the two guide lists, the JSON form of a guide step, the rotation of the success videos
 * and the reset itself. A deliberate change to a default value has to be repeated here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "game/data/StaticDatas.h"

namespace game {
namespace {

class StaticDatasTables : public ::testing::Test {
protected:
    void SetUp() override { StaticDatas::ResetToDefaults(); }
    void TearDown() override { StaticDatas::ResetToDefaults(); }
};

// Reduces the steps to their ids in list order, so that one comparison catches a missing, an added
// and a moved step.
std::vector<int> Ids(const std::vector<std::shared_ptr<GuideStaticData>>& steps) {
    std::vector<int> ids;
    for (const auto& step : steps) ids.push_back(step->Id);
    return ids;
}

// Returns the first step with the id. The reference points into the record owned by the list, so
// it must not be used after the list is cleared or reset.
const GuideStaticData& StepById(const std::vector<std::shared_ptr<GuideStaticData>>& steps, int id) {
    for (const auto& step : steps) {
        if (step->Id == id) return *step;
    }
    // This failure does not end the test. The caller gets a default step to compare against, so
    // its further checks fail normally instead of reading through a null pointer.
    ADD_FAILURE() << "no step " << id;
    // It is static because the returned reference has to outlive the call.
    static const GuideStaticData none;
    return none;
}

TEST_F(StaticDatasTables, VariantSelectorsAndIdsOthersRelyOn) {
    EXPECT_EQ(StaticDatas::BigMapConfigVersion, "B");
    EXPECT_EQ(StaticDatas::WeaponAmmoVersion, "A");
    EXPECT_FALSE(StaticDatas::IsOpenGambler);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The same holds for the other braced values in these tests.
    EXPECT_EQ(StaticDatas::DefaultWeaponIdDic, (OrderedMap<int, int>{{0, 1003}}));
    EXPECT_EQ(StaticDatas::DefaultActorId, 101);
    EXPECT_EQ(StaticDatas::DefualtGrenadeWeaponId, 1091);
    EXPECT_EQ(StaticDatas::DroneId, 501);
    EXPECT_EQ(StaticDatas::WeaponLevelStarLibrary, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(StaticDatas::BattleShopFixedItemIds, (std::vector<int>{1005, 1013}));
    EXPECT_EQ(StaticDatas::DefaultUnlockedWeaponIds.size(), 10u);
    EXPECT_EQ(StaticDatas::UFORewardWeaponIds.front(), 108103);
    EXPECT_EQ(StaticDatas::UFORewardWeaponIds.back(), 103404);
}

// The two variants differ only in the battle part, where B lacks step 1010. The menu steps are
// appended to both, which makes 20 steps for A and 19 for B.
TEST_F(StaticDatasTables, GuideTablesInListOrder) {
    const std::vector<int> battleA = {101, 102, 103, 2001, 1007, 1008, 1009, 1010};
    const std::vector<int> battleB = {101, 102, 103, 2001, 1007, 1008, 1009};
    const std::vector<int> menu = {301, 110, 111, 112, 113, 114, 1141, 115, 119, 3001, 3002, 3003};
    std::vector<int> a = battleA, b = battleB;
    a.insert(a.end(), menu.begin(), menu.end());
    b.insert(b.end(), menu.begin(), menu.end());
    EXPECT_EQ(Ids(StaticDatas::GuideStaticDatas_A), a);
    EXPECT_EQ(Ids(StaticDatas::GuideStaticDatas_B), b);
}

TEST_F(StaticDatasTables, GuideStepsCarryTheirFields) {
    const auto& a = StaticDatas::GuideStaticDatas_A;
    const auto& b = StaticDatas::GuideStaticDatas_B;

    const auto& a101 = StepById(a, 101);
    EXPECT_EQ(a101.Name, "战斗讲解");
    EXPECT_EQ(a101.TriggerEvent, GuideEvent::StartPlay);
    EXPECT_EQ(a101.CompleteEvent, GuideEvent::EnterFire);
    EXPECT_EQ(a101.GuidePrefabPath, "UIPrefab/Guide/GuideStep1");
    EXPECT_EQ(a101.GuideObject, GuideObject::PlayCtrlPanel);
    EXPECT_TRUE(a101.ShowGuideGirl3D);
    EXPECT_EQ(a101.GuideGirlPoint, "10001");
    // In A, step 101 shows the 3D guide girl and step 102 removes her again. B does neither, so
    // the two flags have to change together.
    EXPECT_TRUE(StepById(a, 102).DespawnGuideGirl3D);
    EXPECT_FALSE(StepById(b, 101).ShowGuideGirl3D);
    EXPECT_FALSE(StepById(b, 102).DespawnGuideGirl3D);

    // B moves the cover step up and hangs the battle steps on the first one.
    const auto& b102 = StepById(b, 102);
    EXPECT_EQ(b102.Name, "点击切换掩体");
    EXPECT_EQ(b102.TriggerEvent, GuideEvent::EnemyWarning);
    EXPECT_EQ(b102.GuidePrefabPath, "UIPrefab/Guide/GuideStep4B");
    // These steps wait for step 102 in A but for 101 in B, because 102 is a different step there.
    for (int id : {103, 2001, 1007, 1008}) {
        EXPECT_EQ(StepById(a, id).PreId, 102) << id;
        EXPECT_EQ(StepById(b, id).PreId, 101) << id;
    }
    EXPECT_EQ(StepById(a, 1008).TriggerEvent, GuideEvent::OnLevelUpRewardPanelShowOnLevel7);
    EXPECT_EQ(StepById(b, 1008).TriggerEvent, GuideEvent::OnLevelUpRewardPanelShowOnLevel6);

    const auto& step115 = StepById(b, 115);
    // The step lists its own id among those it closes, along with the steps from 110 on that lead
    // up to it.
    EXPECT_EQ(step115.CloseIds, (std::vector<int>{110, 111, 112, 113, 114, 1141, 115}));
    EXPECT_EQ(step115.ClosedByIdOnInit, 110);
    EXPECT_EQ(StepById(b, 119).PreId, 1181);
    EXPECT_EQ(StepById(b, 119).ClosedByIdOnInit, 115);
    EXPECT_TRUE(StepById(b, 110).CloseIds.empty());
    // Order is a value of its own, separate from the id and the list position: step 301 has the
    // lower Order, 5, and step 110 has 10.
    EXPECT_EQ(StepById(b, 301).Order, 5);
    EXPECT_EQ(StepById(b, 110).Order, 10);
    EXPECT_EQ(StepById(b, 3001).Order, 30);
    EXPECT_EQ(StepById(b, 3003).GuideObject, GuideObject::WeaponPanelFirstWeapon);
}

TEST_F(StaticDatasTables, GuideStaticDatasFollowsTheMapVariant) {
    // Comparing addresses proves that the function returns the table itself and not a copy, so
    // changes to the table are visible through it.
    EXPECT_EQ(&StaticDatas::GuideStaticDatas(), &StaticDatas::GuideStaticDatas_B);
    // Only the exact text "B" selects the B table. Another case or a trailing space falls back to
    // A, as does any other value tried here.
    for (const char* other : {"A", "b", "", "B "}) {
        StaticDatas::BigMapConfigVersion = other;
        EXPECT_EQ(&StaticDatas::GuideStaticDatas(), &StaticDatas::GuideStaticDatas_A) << '"' << other << '"';
    }
    StaticDatas::BigMapConfigVersion = "B";
    EXPECT_EQ(&StaticDatas::GuideStaticDatas(), &StaticDatas::GuideStaticDatas_B);
}

TEST_F(StaticDatasTables, GuideStepSavesAndLoadsByPropertyName) {
    // The profile stores each step's definition with its state; enums are saved as their numbers.
    const auto& step = StepById(StaticDatas::GuideStaticDatas_A, 115);
    const nlohmann::ordered_json saved = step;
    // These numbers are stored in profiles, so renumbering the enums would change the meaning of
    // data already saved.
    EXPECT_EQ(saved.at("TriggerEvent"), 0);
    EXPECT_EQ(saved.at("CompleteEvent"), 2);
    EXPECT_EQ(saved.at("GuideObject"), 1);
    EXPECT_EQ(saved.at("CloseIds"), nlohmann::ordered_json({110, 111, 112, 113, 114, 1141, 115}));

    // The way back must restore the enums from their numbers and the id list in its order.
    const auto loaded = saved.get<GuideStaticData>();
    EXPECT_EQ(loaded.Id, 115);
    EXPECT_EQ(loaded.Name, step.Name);
    EXPECT_EQ(loaded.PreId, 1141);
    EXPECT_EQ(loaded.CompleteEvent, GuideEvent::ShowSelectLevelPanel);
    EXPECT_EQ(loaded.GuidePrefabPath, "UIPrefab/Guide/GuideStep115");
    EXPECT_EQ(loaded.CloseIds, step.CloseIds);
    EXPECT_EQ(loaded.ClosedByIdOnInit, 110);

    // A profile may lack some keys. Those fields keep their defaults instead of making the load
    // fail.
    const auto sparse = nlohmann::ordered_json{{"Id", 7}, {"ShowGuideGirl3D", true}}.get<GuideStaticData>();
    EXPECT_EQ(sparse.Id, 7);
    EXPECT_TRUE(sparse.ShowGuideGirl3D);
    EXPECT_EQ(sparse.GuideObject, GuideObject::None);
    EXPECT_TRUE(sparse.CloseIds.empty());
}

TEST_F(StaticDatasTables, ScopesLoginRewardsAndQualityWeights) {
    // A wrong size ends the test here, before the lookups below run on a table of another shape.
    ASSERT_EQ(StaticDatas::ScopeInfos.size(), 9u);
    const auto& first = *StaticDatas::ScopeInfos.at(1);
    EXPECT_EQ(first.Mode, ScopeMode::Zoom);
    EXPECT_EQ(first.Fov, 45.0f);
    EXPECT_EQ(first.AimOffset, glm::vec3(0.0f, 0.0f, -0.28f));
    EXPECT_EQ(first.ShakeForce, 20.0f);
    EXPECT_EQ(first.LockSpeed, 3.0f);
    // The keys are scope ids, not positions: the table has 9 entries, yet 16 is a key and 5 is
    // not. Code that reads it must look ids up rather than count through them.
    EXPECT_EQ(StaticDatas::ScopeInfos.at(6)->Mode, ScopeMode::Lock);
    EXPECT_EQ(StaticDatas::ScopeInfos.at(16)->Mode, ScopeMode::Scope);
    EXPECT_EQ(StaticDatas::ScopeInfos.at(16)->Fov, 6.0f);
    EXPECT_EQ(StaticDatas::ScopeInfos.at(16)->LockSpeed, 0.0f);
    EXPECT_EQ(StaticDatas::ScopeInfos.count(5), 0u);

    ASSERT_EQ(StaticDatas::LoginRewards.size(), 7u);
    EXPECT_EQ(StaticDatas::LoginRewards[0]->Type, RewardType::Diamond);
    EXPECT_EQ(StaticDatas::LoginRewards[0]->Count, 1000);
    EXPECT_EQ(StaticDatas::LoginRewards[2]->Type, RewardType::Weapon);
    EXPECT_EQ(StaticDatas::LoginRewards[2]->WeaponId, 102101);
    EXPECT_EQ(StaticDatas::LoginRewards[6]->WeaponId, 103103);
    EXPECT_EQ(StaticDatas::LoginRewards[5]->Count, 10000);

    ASSERT_EQ(StaticDatas::BattleQualityInfos.size(), 5u);
    // Exact comparison works for these floats because the table value and the literal round to the
    // same single-precision number.
    EXPECT_EQ(StaticDatas::BattleQualityInfos[3]->BaseRate, 0.0045f);
    ASSERT_EQ(StaticDatas::HighChestQualityInfo.size(), 4u);
    EXPECT_EQ(StaticDatas::HighChestQualityInfo[1]->GrowRate, 0.8f);
    EXPECT_EQ(StaticDatas::BattleEquipDropInfo->MaxCount, 3);
    EXPECT_EQ(StaticDatas::BattleItemDropInfo->BaseRate, 0.015f);
    // An equipment part can fit several slots: an accessory goes into slot 2 or 3, DNA only into
    // slot 4.
    EXPECT_EQ(StaticDatas::UserDefaultSlotTypeDic.at(EquipPartType::Accessory), (std::vector<int>{2, 3}));
    EXPECT_EQ(StaticDatas::UserDefaultSlotTypeDic.at(EquipPartType::DNA), (std::vector<int>{4}));
}

TEST_F(StaticDatasTables, ColoursAndLetters) {
    EXPECT_EQ(StaticDatas::EquipQualityBgColor[2], "#1a80fd");
    // The last two digits are the alpha: 66 is 102 of 255, or 0.4. The rest, ff4800, is 255, 72,
    // 0, the same colour as the last entry of ColorInfoList below.
    EXPECT_EQ(StaticDatas::WeaponBattleQualityTextColorAlpha[4], "#ff480066");
    ASSERT_EQ(StaticDatas::ColorInfoList.size(), 4u);
    // The expected channels are divided as floats, just like the stored ones must be, since the
    // vectors are compared exactly.
    EXPECT_EQ(StaticDatas::ColorInfoList[0].ColorValue,
              glm::vec4(80 / 255.0f, 167 / 255.0f, 54 / 255.0f, 1.0f));
    EXPECT_EQ(StaticDatas::ColorInfoList[3].ColorValue, glm::vec4(1.0f, 72 / 255.0f, 0.0f, 1.0f));
    ASSERT_EQ(StaticDatas::LetterLibrary.size(), 26u);
    EXPECT_EQ(StaticDatas::LetterLibrary.front(), "A");
    EXPECT_EQ(StaticDatas::LetterLibrary.back(), "Z");
}

// Reading the video and moving on are separate calls. With two entries the index goes 0, 1 and
// wraps to 0. If reading also advanced it, it would be back at 0 on each pass.
TEST_F(StaticDatasTables, LevelSucceedVideoRotates) {
    StaticDatas::_levelSucceedVideos = {2, 5};
    std::vector<int> indexes, values;
    for (int i = 0; i < 4; ++i) {
        indexes.push_back(StaticDatas::lastLevelSucceedVideosIndex);
        values.push_back(StaticDatas::LevelSucceedVideo());
        StaticDatas::UpdateLastLevelSucceedVideosIndex();
    }
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(values, (std::vector<int>{2, 5, 2, 5}));
}

TEST_F(StaticDatasTables, LevelSucceedVideoSurvivesAShortenedList) {
    // The remote configuration may replace the list while the index points past its new end.
    StaticDatas::_levelSucceedVideos = {2, 5, 7};
    // Index 2 is valid for three videos but not for the single one that follows. Reading must
    // still give an entry of the new list, and the next update must bring the index back to 0.
    StaticDatas::lastLevelSucceedVideosIndex = 2;
    StaticDatas::_levelSucceedVideos = {4};
    EXPECT_EQ(StaticDatas::LevelSucceedVideo(), 4);
    StaticDatas::UpdateLastLevelSucceedVideosIndex();
    EXPECT_EQ(StaticDatas::lastLevelSucceedVideosIndex, 0);

    // An empty list has nothing to play and no length to wrap by, so the video is 0 and the index
    // stays at 0.
    StaticDatas::_levelSucceedVideos.clear();
    EXPECT_EQ(StaticDatas::LevelSucceedVideo(), 0);
    StaticDatas::UpdateLastLevelSucceedVideosIndex();
    EXPECT_EQ(StaticDatas::lastLevelSucceedVideosIndex, 0);
}

// Overwrites one value of each kind, from plain numbers and text to lists, maps and shared
// records, since a reset has to restore each in its own way.
TEST_F(StaticDatasTables, ResetRestoresOverwrittenValues) {
    // This copies the shared pointer. A reference into the map would dangle once the map is
    // cleared below.
    const auto oldScope = StaticDatas::ScopeInfos.at(1);
    StaticDatas::targetFrameRate = 30;
    StaticDatas::InsterstialInterval = 5.0f;
    StaticDatas::BigMapConfigVersion = "A";
    StaticDatas::DiamondDropCountPerLevel = {10, 20};
    // This adds a key the defaults do not have, so the reset must replace the whole map. Writing
    // key 0 again would leave this entry behind.
    StaticDatas::DefaultWeaponIdDic[1] = 2000;
    StaticDatas::ScopeInfos.clear();
    StaticDatas::HighChestQualityInfo.clear();
    StaticDatas::BattleEquipDropInfo.reset();
    StaticDatas::GuideStaticDatas_B.clear();
    StaticDatas::lastLevelSucceedVideosIndex = 1;
    StaticDatas::IsOpenGambler = true;

    StaticDatas::ResetToDefaults();

    EXPECT_EQ(StaticDatas::targetFrameRate, 60);
    EXPECT_EQ(StaticDatas::InsterstialInterval, 120.0f);
    EXPECT_EQ(StaticDatas::BigMapConfigVersion, "B");
    EXPECT_EQ(StaticDatas::DiamondDropCountPerLevel, (std::vector<int>{15, 25}));
    EXPECT_EQ(StaticDatas::DefaultWeaponIdDic, (OrderedMap<int, int>{{0, 1003}}));
    ASSERT_EQ(StaticDatas::ScopeInfos.size(), 9u);
    EXPECT_EQ(StaticDatas::ScopeInfos.at(1)->Fov, 45.0f);
    EXPECT_EQ(StaticDatas::HighChestQualityInfo.size(), 4u);
    // The pointer was released above, so it has to be checked before the next line reads through
    // it.
    ASSERT_NE(StaticDatas::BattleEquipDropInfo, nullptr);
    EXPECT_EQ(StaticDatas::BattleEquipDropInfo->BaseRate, 0.005f);
    EXPECT_EQ(StaticDatas::GuideStaticDatas_B.size(), 19u);
    EXPECT_EQ(StaticDatas::lastLevelSucceedVideosIndex, 0);
    EXPECT_FALSE(StaticDatas::IsOpenGambler);
    // A reader holding an old record keeps it intact.
    EXPECT_EQ(oldScope->Fov, 45.0f);
}

}  // namespace
}  // namespace game
