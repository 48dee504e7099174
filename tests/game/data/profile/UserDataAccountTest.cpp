/*
 * Exercises the account side of the static UserData profile: talents, map progress, chests, secret
 * missions, battle time and user levels. Each test starts from JSON tables written to a data set,
 * loads them, then loads the profile from an in-memory store, so tables and clock have to be in
 * place before the profile. Tests then set UserData fields directly, call one operation and look
 * at three places: the fields, the store and the fake battle world. The store's pending count
 * tells a flushed save from a write that is still waiting, which is how the tests pin down who is
 * responsible for saving.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/GameHelper.h"
#include "game/data/GameDataManager.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"
#include "sdk/Analytics.h"
#include "tests/game/data/FakeBattleWorld.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

/// Three maps of 5, 8 and 10 waves, a study talent of 600 s and six secret missions, on a memory store of
/// the test's own, with a fake battle world in use and the clock standing still.
class UserDataAccountTest : public DataSetFixture {
protected:
    // The order matters: the first load stamps mission start times with the current time and reads
    // the tables, so the clock and the tables come first, and the store has to be in use before
    // LoadUserData reads from it.
    void SetUp() override {
        DataSetFixture::SetUp();
        ProfileTime::SetNowForTesting(kNow);
        // Profile fields such as SelectedBigMapIndex hold positions in this list, while the
        // per-map dictionaries are keyed by Id: index 0 is map 11, index 1 is map 12, index 2 is
        // map 13.
        const char* maps = R"([{"Id": 11, "SubLayerCount": 5}, {"Id": 12, "SubLayerCount": 8},
                              {"Id": 13, "SubLayerCount": 10}])";
        // Both tables get the same rows, so the expected values hold whichever of the two is read.
        Write("Datas/BigMapData_A", maps);
        Write("Datas/BigMapData_B", maps);
        // Talent 30 is the studied kind, whose TotalTime is written into its record on early
        // completion; talent 1 is bought level by level.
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
        WriteTables();
        GameDataManager::LoadStaticDatas();
        store_ = engine::SettingsStore::OpenInMemory();
        UserData::UseStore(store_.get());
        UserData::LoadUserData();
        // Empties the pending writes of the first load, so that a later PendingCount counts just
        // what the test itself caused.
        ASSERT_TRUE(store_->Flush());
        IBattleWorld::Current = &world_;
    }

    // UserData and IBattleWorld hold plain pointers to members of this fixture, which are
    // destroyed after TearDown; both are cleared here so that the next test cannot reach a dead
    // object. Passing nullopt ends the fixed clock.
    void TearDown() override {
        IBattleWorld::Current = nullptr;
        UserData::UseStore(nullptr);
        ProfileTime::SetNowForTesting(std::nullopt);
        DataSetFixture::TearDown();
    }

    /// More tables of a derived fixture, written before the load.
    virtual void WriteTables() {}

    // Noon, so the small steps forward that tests make stay within the same day; the one that
    // needs another day adds 86400 s.
    static inline const double kNow = ProfileTime::FromCivil(2026, 3, 1, 12, 0, 0);
    std::unique_ptr<engine::SettingsStore> store_;
    /// The battle world's talent modifiers were rebuilt since the last call.
    bool TalentsRebuilt() {
        // A rebuild is recognised by a new object behind the pointer, not by changed values, so it
        // shows even when the modifiers come out equal. Holding the old pointer in talents_ keeps
        // its address from being reused by the new object.
        const bool rebuilt = world_.influences.TalentProperty != talents_;
        talents_ = world_.influences.TalentProperty;
        return rebuilt;
    }

    FakeBattleWorld world_;
    // Initialised from world_, so it has to stay declared after it.
    std::shared_ptr<TalentInfluenceData> talents_ = world_.influences.TalentProperty;
};

TEST_F(UserDataAccountTest, TalentPurchasesEnterAtZeroThenCountEveryLevelBought) {
    // A start other than zero shows that the entry purchase leaves the counter alone: 4 stays 4 at
    // level 0, then levels 1 and 2 bring it to 6.
    UserData::TalentBuyTimes = 4;
    EXPECT_EQ(UserData::AddNewTalent(1), 0);
    EXPECT_EQ(UserData::TalentBuyTimes, 4);
    EXPECT_TRUE(TalentsRebuilt());
    EXPECT_EQ(UserData::AddNewTalent(1), 1);
    EXPECT_TRUE(TalentsRebuilt());
    EXPECT_EQ(UserData::AddNewTalent(1), 2);
    EXPECT_TRUE(TalentsRebuilt());
    EXPECT_EQ(UserData::TalentBuyTimes, 6);
    // Each purchase is saved whole.
    EXPECT_EQ(store_->PendingCount(), 0u);
    EXPECT_EQ(store_->GetString("PPKey_TalentTrainingDic"), R"({"1":2})");
}

TEST_F(UserDataAccountTest, AStudyTalentGoesFromEntryToRunningToCompleteToItsNextLevel) {
    // Each field differs from what the calls should produce (Id 99 against 30, level 7 against 0,
    // both flags set), so a value copied from this argument would show up in the expectations.
    const TalentStudyDynamicData ignored{99, 7, 1.0, true, true};
    UserData::ChangeStudyState(30, ignored);
    UserData::CheckCompleteState(30, ignored);
    EXPECT_TRUE(UserData::TalentStudyDic.empty()) << "no record, nothing to start or complete";

    EXPECT_EQ(UserData::AddNewStudyTalent(30, ignored), 0);
    EXPECT_TRUE(TalentsRebuilt());
    // A reference into the map, so the checks below see changes made in place. Its last use comes
    // before the insert of talent 77, which might move entries.
    const TalentStudyDynamicData& study = UserData::TalentStudyDic.at(30);
    EXPECT_EQ(study.Id, 30);
    EXPECT_EQ(study.Level, 0);
    EXPECT_FALSE(study.IsStartStudyState);
    EXPECT_FALSE(study.IsCompleteGetState);
    EXPECT_EQ(store_->PendingCount(), 0u);

    // Moves the clock off the time of entry, so that the recorded time can only be that of the
    // start.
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
    // Taking the next level leaves both flags set; nothing but the level moves from 0 to 1.
    EXPECT_TRUE(study.IsStartStudyState);
    EXPECT_TRUE(study.IsCompleteGetState);
    EXPECT_TRUE(TalentsRebuilt());

    // A record of a talent the table no longer has completes without a duration to set.
    UserData::TalentStudyDic[77] = TalentStudyDynamicData{77, 0, 123.0, true, false};
    UserData::CheckCompleteState(77, ignored);
    // With no table row for 77 there is no TotalTime to copy, so 123 stays while the completion
    // flag is still set.
    EXPECT_EQ(UserData::TalentStudyDic.at(77).Time, 123.0);
    EXPECT_TRUE(UserData::TalentStudyDic.at(77).IsCompleteGetState);
}

TEST_F(UserDataAccountTest, EnteringAMapCountsTheSelectedMapAndAlwaysSaves) {
    UserData::SelectedBigMapIndex = 1;
    UserData::EnterBigMap();
    UserData::EnterBigMap();
    UserData::SelectedBigMapIndex = 0;
    UserData::EnterBigMap();
    // Keys are map ids, not indexes, and the order is that of first entry: index 1 (map 12) was
    // entered first, twice, then index 0 (map 11) once.
    EXPECT_THAT(UserData::EnterLevelTimes, ElementsAre(Pair(12, 2), Pair(11, 1)));
    // One past the last of the three maps, and one before the first. Neither is counted, but the
    // profile is still saved.
    for (int outside : {3, -1}) {
        UserData::SelectedBigMapIndex = outside;
        // A different amount in each round, 43 and then 39, so the value in the store proves a
        // save in that very round.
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
    // Maps up to the passed index are raised to their full wave count, and stored counts above a
    // map's waves are cut down, as with 40 to 10 for map 13. Counts of maps not passed are
    // otherwise kept, as with 3 for map 12. Missing entries are appended: passing index 0 with
    // only map 13 stored gives 13 first, then 11.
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
        // Copied into a vector so that the comparison covers the order of the entries as well as
        // their values.
        std::vector<std::pair<int, int>> got(UserData::LevelPassWaveDic.begin(),
                                             UserData::LevelPassWaveDic.end());
        EXPECT_EQ(got, c.expected) << "passed " << c.passed;
    }
    // The load repairs what was stored.
    store_->SetInt("PPKey_PassedBigMapIndex", 0);
    store_->SetString("PPKey_LevelPassWaveCount", R"({"12": 30})");
    UserData::LoadUserData();
    // The stored 30 is cut to the 8 waves of map 12, and map 11, at the passed index 0, gets its
    // missing entry with all 5 waves.
    EXPECT_THAT(UserData::LevelPassWaveDic, ElementsAre(Pair(12, 8), Pair(11, 5)));
}

TEST_F(UserDataAccountTest, DailyChestOpensUseTheDaysOpensAndCountEveryOpen) {
    ProfileTime::SetNowForTesting(kNow + 30.0);
    // Two opens of each chest follow. The diamond chest goes 1, 0, 0 and the low chest stays at 0,
    // so the day's count stops at zero while the total still reaches 2.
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
    // Read from the store to show that the total was saved and not merely changed in memory.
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
    // A time clearly apart from kNow, so each case shows whether the start of the recovery timer
    // was kept or set anew.
    const double earlier = kNow - 1000.0;
    // With a free open left, it is spent and the video count stays 0; without one, the video count
    // rises. The day's opens drop by one either way, but not below 0. The timer starts at kNow
    // when no free open is left and it is not yet running; a running timer keeps its earlier
    // start, since restarting it would lengthen the wait.
    const Case cases[] = {
        {"last free open", 1, 3, false, 0, 2, 0, true, kNow},
        {"free opens left", 2, 3, false, 1, 2, 0, false, earlier},
        {"video open, timer running", 0, 1, true, 0, 0, 1, true, earlier},
        {"video open, timer stopped", 0, 0, false, 0, 0, 1, true, kNow},
    };
    // The profile is static and carries over from case to case, so every field that a case depends
    // on is set again first.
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
    // The flag tells a reward from the recovery cycle. Both add to the count, 0 + 2 + 1 = 3, but
    // only the call with true stops the timer.
    UserData::AddHighChestFreeTimes(2, false);  // a quest reward
    EXPECT_EQ(UserData::RemainHighChestFreeTimes, 2);
    EXPECT_TRUE(UserData::IsHighChestRecoverTimer);
    UserData::AddHighChestFreeTimes(1, true);  // the recovery cycle
    EXPECT_EQ(UserData::RemainHighChestFreeTimes, 3);
    EXPECT_FALSE(UserData::IsHighChestRecoverTimer);
    EXPECT_EQ(store_->GetInt("PPKey_RemainHighChestFreeTimes"), 3);

    // The diamond amount serves as a marker: a chest grant does not touch it, so finding it in the
    // store shows that the whole profile was written. It changes to 10 before the second grant to
    // tell the two saves apart.
    UserData::Diamond = 9;
    UserData::RemainDiamondChestTimes = 2;
    UserData::RemainLowChestTimes = 3;
    UserData::AddDiamondChestFreeTimes(5);
    EXPECT_EQ(store_->GetInt("DiamondCount"), 9) << "the grant saves the profile";
    UserData::Diamond = 10;
    UserData::AddLowChestFreeTimes(5);
    EXPECT_EQ(store_->GetInt("DiamondCount"), 10);
    // The amount of 5 is not added for these two chests: they keep 2 and 3.
    EXPECT_EQ(UserData::RemainDiamondChestTimes, 2);
    EXPECT_EQ(UserData::RemainLowChestTimes, 3);
    EXPECT_EQ(store_->PendingCount(), 0u);
}

TEST_F(UserDataAccountTest, SingleKeyWritesAreNotFlushed) {
    // Changed in memory only. If the setter below saved the whole profile instead of its own key,
    // this amount would turn up in the store.
    UserData::Diamond = 77;
    UserData::SetIsFirstLowChestOver();
    EXPECT_FALSE(UserData::IsFirstLowChest);
    EXPECT_EQ(store_->PendingCount(), 1u);
    // The default of 1 makes a missing key fail the check; the 0 must have been written.
    EXPECT_EQ(store_->GetInt("PPKey_IsFirstLowChest", 1), 0);
    EXPECT_NE(store_->GetInt("DiamondCount"), 77);

    ProfileTime::SetNowForTesting(kNow + 60.0);
    SecretMissionInfo mission;
    // The id alone picks the start time to renew; the other fields keep their defaults.
    mission.Id = 4;
    UserData::UpdateSecretMissionStartTime(mission);
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(4), kNow + 60.0);
    EXPECT_EQ(store_->PendingCount(), 2u);
    auto stored =
        SettingsStoreJson::GetObject<OrderedMap<int, double>>(*store_, "PPKey_SecretMissionStartTimeDic");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at(4), kNow + 60.0);
    // All start times share one key, so renewing mission 4 writes the entry of mission 1 along
    // with it, at its old time.
    EXPECT_EQ(stored->at(1), kNow);
}

TEST_F(UserDataAccountTest, BattleTimeCountsUntilTheRatingThreshold) {
    // 299.5 + 0.5 is exactly 300 in a float, so the final equality is reliable. Reaching 300
    // already sets the flag, and once it is set the further 10 seconds are not added.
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
    // Lists the open missions in the order of the dictionary, which also holds the locked ones
    // with the value false.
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
    // A value that no clock in this test gives, so any restart of the timer of mission 1 would
    // show.
    UserData::SecretMissionStartTimeDic[1] = 5.0;
    UserData::UserLevel = 4;
    // Meets the first condition of mission 5, whose other condition, level 20, stays unmet. It
    // also ends the condition of mission 6, which has to remain open all the same. Level 4 keeps
    // mission 4 locked.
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
    // The load below takes the profile from the store, so the new level and the start time of
    // mission 5 have to be saved first to survive it.
    ASSERT_TRUE(UserData::SaveUserData());
    const double nextDay = kNow + 86400.0;
    ProfileTime::SetNowForTesting(nextDay);
    UserData::LoadUserData();
    EXPECT_THAT(unlocked(), ElementsAre(1, 4, 5, 6));
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(4), nextDay);
    EXPECT_EQ(UserData::SecretMissionStartTimeDic.at(5), later);
}

/// The maps' unlock rewards and quests on top of the account fixture: unlock record 1 opens attachment 8 and
/// weapon 1600 (reward 51 is no weapon), record 2 attachment 9 and weapon 1800; the quests count wins of map
/// 1 on its first pass count, wins on pass count 4, the best time under a minute, wins with 1500 or 1600
/// carried alone, and reaching account level 3.
class UserDataMapsTest : public UserDataAccountTest {
protected:
    void WriteTables() override {
        // Runs before the tables are loaded. With no default weapons left over, the unlocked ids
        // compared in the tests come from the data written here.
        StaticDatas::DefaultUnlockedWeaponIds.clear();
        Write("Datas/Weapons_A", R"([{"ID": 1500}, {"ID": 1600}, {"ID": 1700}, {"ID": 1800}])");
        Write("Datas/Weapons_B", R"([{"ID": 1500}, {"ID": 1600}, {"ID": 1700}, {"ID": 1800}])");
        const char* rewards = R"([{"Id": 50, "Type": 7, "WeaponId": 1500},
                                  {"Id": 51, "Type": 0, "WeaponId": 1700},
                                  {"Id": 52, "Type": 7, "WeaponId": 1600},
                                  {"Id": 53, "Type": 7, "WeaponId": 1800}])";
        Write("Datas/LevelUpRewardInfo_A", rewards);
        Write("Datas/LevelUpRewardInfo_B", rewards);
        // These records have no id and go by position. Skills holds reward ids, which lead on to
        // weapons: record 2 names reward 53, of type 7, which gives weapon 1800.
        Write("Datas/BigMapUnlockRewardInfo", R"([
            {"Skills": [50], "WeaponWidgets": [{"WeaponWidgetId": 7}]},
            {"Skills": [51, 52], "WeaponWidgets": [{"WeaponWidgetId": 8}]},
            {"Skills": [53], "WeaponWidgets": [{"WeaponWidgetId": 9}]}])");
        // A parameter of -1 leaves that condition open: quest 401 accepts a win on any map as long
        // as the pass count is 4, while quest 400 asks for map index 1 with pass count 0.
        Write("Datas/QuestsStaticData", R"([
            {"Id": 400, "CompleteType": 10, "CompleteCount": 1, "CompleteParam1": 1, "CompleteParam2": 0},
            {"Id": 401, "CompleteType": 10, "CompleteCount": 1, "CompleteParam1": -1, "CompleteParam2": 4},
            {"Id": 402, "CompleteType": 13, "CompleteCount": 60, "CompleteParam1": -1, "CompleteParam2": -1},
            {"Id": 403, "CompleteType": 12, "CompleteParam1": -1, "CompleteParam2": -1,
             "CompleteParams": [1500, 1600]},
            {"Id": 404, "CompleteType": 9, "CompleteCount": 3, "CompleteParam1": -1, "CompleteParam2": -1}])");
    }

    void SetUp() override {
        UserDataAccountTest::SetUp();
        // Takes up the quests once tables and profile are loaded. Quest() uses at(), so it throws
        // for a quest that was not taken up.
        QuestsManager::Instance().UpdateQuests();
    }

    static const QuestsDynamicInfo& Quest(int id) { return UserData::QuestsDynamicInfoDic.at(id); }

    /// The analytics lines recorded since the last call, parsed.
    std::vector<nlohmann::json> NewAnalytics() {
        const auto lines = GameHelper::AnalyticsSdk().Lines();
        std::vector<nlohmann::json> fresh;
        // The SDK hands out its whole trace each time, so reading resumes at the count reached by
        // the previous call.
        for (size_t i = seen_; i < lines.size(); ++i) fresh.push_back(nlohmann::json::parse(lines[i]));
        seen_ = lines.size();
        return fresh;
    }

    // Starting at 0, the first call also returns what was recorded before it; a test that wants
    // only its own lines calls once beforehand and drops the result.
    size_t seen_ = 0;
};

TEST_F(UserDataMapsTest, OnlyWinningTheNewestOpenMapOpensTheNextAndGrantsItsRewards) {
    IBattleWorld::Current = nullptr;  // the wins need no battle world
    ASSERT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1500));
    struct Win {
        int selected;
        int passed, open;
        std::vector<int> weapons, widgets;
    };
    // The rows run in order on one profile, each building on the one before, so they cannot be
    // reordered. Winning index 0 while it is the newest open map opens index 1 and grants record
    // 1; the repeat finds index 1 open already and must add neither progress nor a second 1600 or
    // 8.
    const Win wins[] = {
        {0, 0, 1, {1500, 1600}, {7, 8}},
        {0, 0, 1, {1500, 1600}, {7, 8}},  // an older map again
        {1, 1, 2, {1500, 1600, 1800}, {7, 8, 9}},
        {2, 2, 2, {1500, 1600, 1800}, {7, 8, 9}},  // the last map: the open index stays on it
        {2, 2, 2, {1500, 1600, 1800}, {7, 8, 9}},
        {1, 2, 2, {1500, 1600, 1800}, {7, 8, 9}},  // the passed index never goes back
    };
    for (const Win& win : wins) {
        UserData::SelectedBigMapIndex = win.selected;
        UserData::PassBigMap();
        EXPECT_EQ(UserData::PassedBigMapIndex, win.passed) << "won " << win.selected;
        EXPECT_EQ(UserData::OpenBigMapIndex, win.open) << "won " << win.selected;
        EXPECT_EQ(UserData::UnlockedWeaponIds, win.weapons) << "won " << win.selected;
        EXPECT_EQ(UserData::UnlockedWidgetIds, win.widgets) << "won " << win.selected;
    }
    EXPECT_EQ(store_->PendingCount(), 0u) << "the caller saves";

    // A profile that passed more maps than the table now has keeps its progress.
    UserData::PassedBigMapIndex = 5;
    UserData::SelectedBigMapIndex = 2;
    UserData::PassBigMap();
    EXPECT_EQ(UserData::PassedBigMapIndex, 5);
    EXPECT_EQ(UserData::OpenBigMapIndex, 2);
}

TEST_F(UserDataMapsTest, AWinReportsTheMapIndexTheStoredPassCountAndThePlayTime) {
    UserData::LevelPassCountDic = {{12, 4}};
    UserData::LevelPassTimeDic = {{12, 50}};
    UserData::OpenBigMapIndex = UserData::SelectedBigMapIndex = 1;
    // Below the stored 50 seconds. The stored time stays at 50 after this win, while the best-time
    // quest receives 45 from the battle world and finishes, being within its 60.
    world_.menu.LevelPlaySeconds = 45;
    world_.menu.LevelUseWeaponIds = {1500};
    UserData::PassBigMap();
    EXPECT_THAT(UserData::LevelPassCountDic, ElementsAre(Pair(12, 4))) << "the pass count stays as stored";
    EXPECT_THAT(UserData::LevelPassTimeDic, ElementsAre(Pair(12, 50)));
    EXPECT_EQ(Quest(400).QuestsState, QuestsState::Doing) << "pass count 4, not 0";
    EXPECT_EQ(Quest(401).QuestsState, QuestsState::Finished);
    EXPECT_EQ(Quest(402).Progress, 45);
    EXPECT_EQ(Quest(402).QuestsState, QuestsState::Finished);
    EXPECT_EQ(Quest(403).Progress, 1);

    // A first win of map 0 creates its entries; two weapons carried report no weapon.
    UserData::SelectedBigMapIndex = 0;
    world_.menu.LevelPlaySeconds = 70;
    // Both weapons are on the list of quest 403, but it counts wins with a single weapon carried,
    // so its progress stays at 1.
    world_.menu.LevelUseWeaponIds = {1600, 1500};
    UserData::PassBigMap();
    EXPECT_THAT(UserData::LevelPassCountDic, ElementsAre(Pair(12, 4), Pair(11, 0)));
    EXPECT_THAT(UserData::LevelPassTimeDic, ElementsAre(Pair(12, 50), Pair(11, 70)));
    EXPECT_EQ(Quest(403).Progress, 1);
    // One listed weapon alone counts again: progress 2 finishes the quest, whose list has two
    // weapons.
    world_.menu.LevelUseWeaponIds = {1600};
    UserData::PassBigMap();
    EXPECT_EQ(Quest(403).Progress, 2);
    EXPECT_EQ(Quest(403).QuestsState, QuestsState::Finished);

    // Map index 1 on its first pass count.
    UserData::LevelPassCountDic.clear();
    UserData::SelectedBigMapIndex = 1;
    UserData::PassBigMap();
    EXPECT_EQ(Quest(400).QuestsState, QuestsState::Finished);
}

TEST_F(UserDataMapsTest, OneGainCanPayForSeveralLevelsEachReportedInTurn) {
    // 100 experience at level 1, 150 at level 2, 200 at level 3.
    StaticDatas::BaseExpPerUserLevel = 50;
    StaticDatas::BaseGrowExpPerUserLevel = 50;
    StaticDatas::ExpPerUserLevelDanFactor = 1000.0f;
    // Drops the lines recorded so far, so that only those of the level-ups are compared.
    NewAnalytics();
    // Level 1 takes 100 and level 2 takes 150, leaving 260 - 250 = 10, which is short of the 200
    // needed at level 3.
    UserData::AddUserLevelExp(260);
    EXPECT_EQ(UserData::UserLevel, 3);
    EXPECT_EQ(UserData::UserLevelSurplusExp, 10);
    EXPECT_EQ(UserData::CurrentTalentPoint, 4);
    EXPECT_EQ(GameHelper::_level, 3);
    EXPECT_EQ(Quest(404).Progress, 3);
    EXPECT_EQ(Quest(404).QuestsState, QuestsState::Finished);
    // Both kinds of call go into one list of short strings, so a single comparison covers their
    // content and their order.
    std::vector<std::string> calls;
    for (const auto& line : NewAnalytics()) {
        if (line["call"] == "userLevel") {
            calls.push_back("level " + line["level"].dump());
        } else if (line["call"] == "event" && line["name"] == "gt_levelup") {
            const auto& p = line["params"];
            calls.push_back(p["method"].get<std::string>() + " " + p["get_exp"].get<std::string>() + " " +
                            p["aflev"].get<std::string>());
        }
    }
    // For each level gained the event comes before the level call. The whole gain of 260 is
    // reported with the first level and 0 with the second, so adding up the events does not count
    // it twice.
    EXPECT_THAT(calls, ElementsAre("闯关成功 260 2", "level 2", "闯关成功 0 3", "level 3"));

    // 10 + 189 = 199, one short of the 200 for level 3, so the level holds and the experience is
    // kept.
    UserData::AddUserLevelExp(189);
    EXPECT_EQ(UserData::UserLevel, 3);
    EXPECT_EQ(UserData::UserLevelSurplusExp, 199);
    EXPECT_EQ(store_->PendingCount(), 0u) << "the caller saves";
}

TEST_F(UserDataMapsTest, ALevelThatNeedsNoExperienceIsNotTakenForEver) {
    // With both at 0 a level costs nothing, so a loop that takes levels while the experience
    // suffices would never end. The gain must instead leave level 1 in place, keep the 5 points
    // and log a warning.
    StaticDatas::BaseExpPerUserLevel = 0;
    StaticDatas::BaseGrowExpPerUserLevel = 0;
    // Created before the call, since it has to be listening when the warning is written.
    engine::LogCapture log;
    UserData::AddUserLevelExp(5);
    EXPECT_EQ(UserData::UserLevel, 1);
    EXPECT_EQ(UserData::UserLevelSurplusExp, 5);
    EXPECT_TRUE(log.Contains("no level-up", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace game::test
