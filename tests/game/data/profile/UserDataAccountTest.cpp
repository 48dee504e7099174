#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

/// Three maps of 5, 8 and 10 waves, a study talent of 600 s and six secret missions, on a memory store of
/// the test's own, with the clock standing still.
class UserDataAccountTest : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        ProfileTime::SetNowForTesting(kNow);
        const char* maps = R"([{"Id": 11, "SubLayerCount": 5}, {"Id": 12, "SubLayerCount": 8},
                              {"Id": 13, "SubLayerCount": 10}])";
        Write("Datas/BigMapData_A", maps);
        Write("Datas/BigMapData_B", maps);
        Write("Datas/TalentInfo", R"([{"Id": 30, "TalentType": 1, "TotalTime": 600},
                                      {"Id": 1, "TalentType": 0, "MaxLevel": 10}])");
        // 1 open from the start; 2 an empty list; 3 diamonds only; 4 level >= 5; 5 map index 1 passed, or
        // level >= 20; 6 nothing passed yet.
        Write("Datas/SecretMissionInfo", R"([
            {"Id": 1},
            {"Id": 2, "UnlockInfos": []},
            {"Id": 3, "UnlockInfos": [{"UnlockType": 2, "CompareType": 1, "ParamInt": 0}]},
            {"Id": 4, "UnlockInfos": [{"UnlockType": 1, "CompareType": 1, "ParamInt": 5}]},
            {"Id": 5, "UnlockInfos": [{"UnlockType": 4, "CompareType": 0, "ParamInt": 1},
                                      {"UnlockType": 1, "CompareType": 1, "ParamInt": 20}]},
            {"Id": 6, "UnlockInfos": [{"UnlockType": 4, "CompareType": 4, "ParamInt": 0}]}])");
        GameDataManager::LoadStaticDatas();
        store_ = engine::SettingsStore::OpenInMemory();
        UserData::UseStore(store_.get());
        UserData::LoadUserData();
        ASSERT_TRUE(store_->Flush());
        UserData::InitTalentInfluenceData = [this] { ++rebuilds_; };
    }

    void TearDown() override {
        UserData::InitTalentInfluenceData = nullptr;
        UserData::UseStore(nullptr);
        ProfileTime::SetNowForTesting(std::nullopt);
        DataSetFixture::TearDown();
    }

    static inline const double kNow = ProfileTime::FromCivil(2026, 3, 1, 12, 0, 0);
    std::unique_ptr<engine::SettingsStore> store_;
    int rebuilds_ = 0;
};

TEST_F(UserDataAccountTest, TalentPurchasesEnterAtZeroThenCountEveryLevelBought) {
    UserData::TalentBuyTimes = 4;
    EXPECT_EQ(UserData::AddNewTalent(1), 0);
    EXPECT_EQ(UserData::TalentBuyTimes, 4);
    EXPECT_EQ(UserData::AddNewTalent(1), 1);
    EXPECT_EQ(UserData::AddNewTalent(1), 2);
    EXPECT_EQ(UserData::TalentBuyTimes, 6);
    EXPECT_EQ(rebuilds_, 3);
    // Each purchase is saved whole.
    EXPECT_EQ(store_->PendingCount(), 0u);
    EXPECT_EQ(store_->GetString("PPKey_TalentTrainingDic"), R"({"1":2})");
}

TEST_F(UserDataAccountTest, AStudyTalentGoesFromEntryToRunningToCompleteToItsNextLevel) {
    const TalentStudyDynamicData ignored{99, 7, 1.0, true, true};
    UserData::ChangeStudyState(30, ignored);
    UserData::CheckCompleteState(30, ignored);
    EXPECT_TRUE(UserData::TalentStudyDic.empty()) << "no record, nothing to start or complete";

    EXPECT_EQ(UserData::AddNewStudyTalent(30, ignored), 0);
    const TalentStudyDynamicData& study = UserData::TalentStudyDic.at(30);
    EXPECT_EQ(study.Id, 30);
    EXPECT_EQ(study.Level, 0);
    EXPECT_FALSE(study.IsStartStudyState);
    EXPECT_FALSE(study.IsCompleteGetState);
    EXPECT_EQ(store_->PendingCount(), 0u);

    ProfileTime::SetNowForTesting(kNow + 5.0);
    UserData::ChangeStudyState(30, ignored);
    EXPECT_EQ(study.Time, kNow + 5.0);
    EXPECT_TRUE(study.IsStartStudyState);
    EXPECT_FALSE(study.IsCompleteGetState);
    EXPECT_EQ(store_->PendingCount(), 0u) << "starting a study writes nothing";

    // Completed early: the start becomes the duration, so the study counts as run out at any later time.
    UserData::CheckCompleteState(30, ignored);
    EXPECT_EQ(study.Time, 600.0);
    EXPECT_TRUE(study.IsStartStudyState);
    EXPECT_TRUE(study.IsCompleteGetState);

    EXPECT_EQ(UserData::AddNewStudyTalent(30, ignored), 1);
    EXPECT_EQ(study.Level, 1);
    EXPECT_TRUE(study.IsStartStudyState);
    EXPECT_TRUE(study.IsCompleteGetState);
    EXPECT_EQ(rebuilds_, 2);

    // A record of a talent the table no longer has completes without a duration to set.
    UserData::TalentStudyDic[77] = TalentStudyDynamicData{77, 0, 123.0, true, false};
    UserData::CheckCompleteState(77, ignored);
    EXPECT_EQ(UserData::TalentStudyDic.at(77).Time, 123.0);
    EXPECT_TRUE(UserData::TalentStudyDic.at(77).IsCompleteGetState);
}

TEST_F(UserDataAccountTest, EnteringAMapCountsTheSelectedMapAndAlwaysSaves) {
    UserData::SelectedBigMapIndex = 1;
    UserData::EnterBigMap();
    UserData::EnterBigMap();
    UserData::SelectedBigMapIndex = 0;
    UserData::EnterBigMap();
    EXPECT_THAT(UserData::EnterLevelTimes, ElementsAre(Pair(12, 2), Pair(11, 1)));
    for (int outside : {3, -1}) {
        UserData::SelectedBigMapIndex = outside;
        UserData::Diamond = 40 + outside;
        UserData::EnterBigMap();
        EXPECT_EQ(store_->GetInt("DiamondCount"), 40 + outside) << outside;
    }
    EXPECT_EQ(UserData::EnterLevelTimes.size(), 2u);
}

TEST_F(UserDataAccountTest, PassedWavesAreFullUpToTheHighestPassedMapAndNeverAboveAMapsWaves) {
    struct Case {
        int passed;
        OrderedMap<int, int> stored;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {-1, {}, {}},
        {-1, {{12, 3}, {13, 40}}, {{12, 3}, {13, 10}}},
        {0, {{13, 2}}, {{13, 2}, {11, 5}}},
        {1, {{11, 1}, {12, 99}, {13, 10}}, {{11, 5}, {12, 8}, {13, 10}}},
        {2, {}, {{11, 5}, {12, 8}, {13, 10}}},
    };
    for (const Case& c : cases) {
        UserData::PassedBigMapIndex = c.passed;
        UserData::LevelPassWaveDic = c.stored;
        UserData::UpdateLevelPassWave();
        std::vector<std::pair<int, int>> got(UserData::LevelPassWaveDic.begin(),
                                             UserData::LevelPassWaveDic.end());
        EXPECT_EQ(got, c.expected) << "passed " << c.passed;
    }
    // The load repairs what was stored.
    store_->SetInt("PPKey_PassedBigMapIndex", 0);
    store_->SetString("PPKey_LevelPassWaveCount", R"({"12": 30})");
    UserData::LoadUserData();
    EXPECT_THAT(UserData::LevelPassWaveDic, ElementsAre(Pair(12, 8), Pair(11, 5)));
}

TEST_F(UserDataAccountTest, DailyChestOpensUseTheDaysOpensAndCountEveryOpen) {
    ProfileTime::SetNowForTesting(kNow + 30.0);
    UserData::RemainDiamondChestTimes = 1;
    UserData::RemainLowChestTimes = 0;
    for (int i = 0; i < 2; ++i) {
        UserData::AddOneOpenDiamondChestTimes();
        UserData::AddOneOpenLowChestTimes();
    }
    EXPECT_EQ(UserData::RemainDiamondChestTimes, 0);
    EXPECT_EQ(UserData::TotalOpenDiamondChestTimes, 2);
    EXPECT_EQ(UserData::LastOpenDiamondChestTime, kNow + 30.0);
    EXPECT_EQ(UserData::RemainLowChestTimes, 0);
    EXPECT_EQ(UserData::TotalOpenLowChestTimes, 2);
    EXPECT_EQ(UserData::LastOpenLowChestTime, kNow + 30.0);
    EXPECT_EQ(store_->PendingCount(), 0u);
    EXPECT_EQ(store_->GetInt("PPKey_TotalOpenLowChestTimes"), 2);
}

TEST_F(UserDataAccountTest, HighChestOpensUseFreeOpensFirstAndStartTheRecoveryTimerWhenTheyRunOut) {
    struct Case {
        const char* name;
        int free, remain;
        bool timer;
        int freeAfter, remainAfter, videoOpensAfter;
        bool timerAfter;
        double noFreeTimeAfter;
    };
    const double earlier = kNow - 1000.0;
    const Case cases[] = {
        {"last free open", 1, 3, false, 0, 2, 0, true, kNow},
        {"free opens left", 2, 3, false, 1, 2, 0, false, earlier},
        {"video open, timer running", 0, 1, true, 0, 0, 1, true, earlier},
        {"video open, timer stopped", 0, 0, false, 0, 0, 1, true, kNow},
    };
    for (const Case& c : cases) {
        UserData::RemainHighChestFreeTimes = c.free;
        UserData::RemainHighChestTimes = c.remain;
        UserData::IsHighChestRecoverTimer = c.timer;
        UserData::LastHighChestNoFreeTime = earlier;
        UserData::HighChestADProbTimes = 0;
        UserData::TotalOpenHighChestTimes = 4;
        UserData::HasOpenedHighChest = false;
        UserData::AddOneOpenHighChestTimes();
        EXPECT_EQ(UserData::RemainHighChestFreeTimes, c.freeAfter) << c.name;
        EXPECT_EQ(UserData::RemainHighChestTimes, c.remainAfter) << c.name;
        EXPECT_EQ(UserData::HighChestADProbTimes, c.videoOpensAfter) << c.name;
        EXPECT_EQ(UserData::IsHighChestRecoverTimer, c.timerAfter) << c.name;
        EXPECT_EQ(UserData::LastHighChestNoFreeTime, c.noFreeTimeAfter) << c.name;
        EXPECT_EQ(UserData::LastOpenHighChestTime, kNow) << c.name;
        EXPECT_TRUE(UserData::HasOpenedHighChest) << c.name;
        EXPECT_EQ(UserData::TotalOpenHighChestTimes, 5) << c.name;
        EXPECT_EQ(store_->PendingCount(), 0u) << c.name;
    }
}

TEST_F(UserDataAccountTest, FreeChestGrantsOnlyTheHighChestKeepsAndOnlyRecoveryStopsItsTimer) {
    UserData::RemainHighChestFreeTimes = 0;
    UserData::IsHighChestRecoverTimer = true;
    UserData::AddHighChestFreeTimes(2, false);  // a quest reward
    EXPECT_EQ(UserData::RemainHighChestFreeTimes, 2);
    EXPECT_TRUE(UserData::IsHighChestRecoverTimer);
    UserData::AddHighChestFreeTimes(1, true);  // the recovery cycle
    EXPECT_EQ(UserData::RemainHighChestFreeTimes, 3);
    EXPECT_FALSE(UserData::IsHighChestRecoverTimer);
    EXPECT_EQ(store_->GetInt("PPKey_RemainHighChestFreeTimes"), 3);

    UserData::Diamond = 9;
    UserData::RemainDiamondChestTimes = 2;
    UserData::RemainLowChestTimes = 3;
    UserData::AddDiamondChestFreeTimes(5);
    EXPECT_EQ(store_->GetInt("DiamondCount"), 9) << "the grant saves the profile";
    UserData::Diamond = 10;
    UserData::AddLowChestFreeTimes(5);
    EXPECT_EQ(store_->GetInt("DiamondCount"), 10);
    EXPECT_EQ(UserData::RemainDiamondChestTimes, 2);
    EXPECT_EQ(UserData::RemainLowChestTimes, 3);
    EXPECT_EQ(store_->PendingCount(), 0u);
}

TEST_F(UserDataAccountTest, SingleKeyWritesAreNotFlushed) {
    UserData::Diamond = 77;
    UserData::SetIsFirstLowChestOver();
    EXPECT_FALSE(UserData::IsFirstLowChest);
    EXPECT_EQ(store_->PendingCount(), 1u);
    EXPECT_EQ(store_->GetInt("PPKey_IsFirstLowChest", 1), 0);
    EXPECT_NE(store_->GetInt("DiamondCount"), 77);

    ProfileTime::SetNowForTesting(kNow + 60.0);
    SecretMissionInfo mission;
    mission.Id = 4;
    UserData::UpdateSecretMissionStartTime(mission);
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(4), kNow + 60.0);
    EXPECT_EQ(store_->PendingCount(), 2u);
    auto stored =
        SettingsStoreJson::GetObject<OrderedMap<int, double>>(*store_, "PPKey_SecretMissionStartTimeDic");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at(4), kNow + 60.0);
    EXPECT_EQ(stored->at(1), kNow);
}

TEST_F(UserDataAccountTest, BattleTimeCountsUntilTheRatingThreshold) {
    UserData::AccumulativeBattleTime = 0.0f;
    UserData::AccumulativeBattleTimeOver = false;
    UserData::AddAccumulativeBattleTime(299.5f);
    EXPECT_FALSE(UserData::AccumulativeBattleTimeOver);
    UserData::AddAccumulativeBattleTime(0.5f);
    EXPECT_TRUE(UserData::AccumulativeBattleTimeOver);
    UserData::AddAccumulativeBattleTime(10.0f);
    EXPECT_EQ(UserData::AccumulativeBattleTime, 300.0f);
}

TEST_F(UserDataAccountTest, SecretMissionsUnlockOnTheirFirstHoldingConditionAndStayUnlocked) {
    auto unlocked = [] {
        std::vector<int> ids;
        for (const auto& [id, open] : UserData::SecretMissionUnlockDic)
            if (open) ids.push_back(id);
        return ids;
    };
    // The first-start load: the mission without conditions and the one waiting for no map passed.
    EXPECT_THAT(unlocked(), ElementsAre(1, 6));
    EXPECT_EQ(UserData::SecretMissionUnlockDic.size(), 6u);

    const double later = kNow + 3600.0;
    ProfileTime::SetNowForTesting(later);
    UserData::SecretMissionStartTimeDic[1] = 5.0;
    UserData::UserLevel = 4;
    UserData::PassedBigMapIndex = 1;
    UserData::UpdateSecretMissionUnlock();
    EXPECT_THAT(unlocked(), ElementsAre(1, 5, 6));
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(5), later);
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(6), kNow) << "an unlocked mission keeps its timer";
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(1), 5.0) << "an open mission keeps its timer";
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(4), kNow);
    // Written alone, not flushed.
    EXPECT_EQ(store_->PendingCount(), 1u);
    EXPECT_EQ(store_->GetString("PPKey_SecretMissionUnlockDic"),
              R"({"1":true,"2":false,"3":false,"4":false,"5":true,"6":true})");

    // The level-up to 5 unlocks mission 4 at the next load, which starts its timer then.
    UserData::UserLevel = 5;
    ASSERT_TRUE(UserData::SaveUserData());
    const double nextDay = kNow + 86400.0;
    ProfileTime::SetNowForTesting(nextDay);
    UserData::LoadUserData();
    EXPECT_THAT(unlocked(), ElementsAre(1, 4, 5, 6));
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(4), nextDay);
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(5), later);
}

}  // namespace
}  // namespace game::test
