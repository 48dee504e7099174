/*
 * Checks how the static profile in UserData is loaded from, saved to and protected in a
 * SettingsStore. The fixture writes small JSON tables, loads them through GameDataManager, fixes
 * the clock and attaches a store backed by a real file. Tests then seed raw keys or change
 * UserData fields, call LoadUserData or SaveUserData, and compare memory with the stored text.
 * UserData, StaticDatas, the clock and the system language are process-wide state, so order
 * matters: tables before the static load, store before the profile load, profile load before a
 * save. The last test forks processes and kills them while they save.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/GuideStaticData.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/UserData.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Builds one tutorial step. A pre of 0 means no predecessor, so such a step is Active on a first
// start, and a closedBy of 0 means no other step closes it at load.
std::shared_ptr<GuideStaticData> Step(int id, int pre, int closedBy = 0) {
    auto step = std::make_shared<GuideStaticData>();
    step->Id = id;
    step->PreId = pre;
    step->ClosedByIdOnInit = closedBy;
    return step;
}

/// A small data set (two maps, one actor, weapon rewards, attachments, tutorial steps, one quest) and a
/// profile store in a file of the fixture's folder, with the clock standing at 2026-02-05 10:00.
class UserDataTest : public DataSetFixture {
protected:
    // The order counts: the base fixture comes first, the tables have to be written before
    // LoadStaticDatas reads them, and the store is attached last. No profile is loaded here, so
    // each test decides what the store holds before it calls LoadUserData.
    void SetUp() override {
        DataSetFixture::SetUp();
        engine::Application::SetSystemLanguage("en");
        ProfileTime::SetNowForTesting(kNow);
        StaticDatas::DefaultUnlockedWeaponIds = {1002};
        Write("Datas/Actors", R"({"101": {"Id": 101, "WeaponId": 1002}})");
        // The _A and _B variants of a table get the same rows, so the expected values do not
        // depend on which variant is in use.
        Write("Datas/Weapons_A", R"([{"ID": 1002}, {"ID": 1500}, {"ID": 1600}])");
        Write("Datas/Weapons_B", R"([{"ID": 1002}, {"ID": 1500}, {"ID": 1600}])");
        Write("Datas/LevelUpRewardInfo_A", R"([{"Id": 50, "Type": 7, "WeaponId": 1500},
                                                {"Id": 52, "Type": 7, "WeaponId": 1600}])");
        Write("Datas/LevelUpRewardInfo_B", R"([{"Id": 50, "Type": 7, "WeaponId": 1500},
                                                {"Id": 52, "Type": 7, "WeaponId": 1600}])");
        // Row position is the map index and Skills points into LevelUpRewardInfo. Row 0 leads
        // through reward 50 to weapon 1500 and gives attachment 7; row 1 leads through reward 52
        // to weapon 1600 and gives attachment 8.
        Write("Datas/BigMapUnlockRewardInfo", R"([{"Skills": [50], "WeaponWidgets": [{"WeaponWidgetId": 7}]},
                                                  {"Skills": [52], "WeaponWidgets": [{"WeaponWidgetId": 8}]}])");
        Write("Datas/BigMapData_A", R"([{"Id": 1}, {"Id": 2}])");
        Write("Datas/BigMapData_B", R"([{"Id": 1}, {"Id": 2}])");
        Write("Datas/QuestsStaticData", R"([{"Id": 300}])");
        // Step 3 follows 2, step 4 is closed at load once 1 is finished.
        for (auto* steps : {&StaticDatas::GuideStaticDatas_A, &StaticDatas::GuideStaticDatas_B}) {
            *steps = {Step(1, 0), Step(2, 1), Step(3, 2), Step(4, 0, 1)};
        }
        GameDataManager::LoadStaticDatas();
        OpenStore();
    }

    void TearDown() override {
        // UserData only gets a raw pointer, so it is detached before the owning store_ is
        // destroyed.
        UserData::UseStore(nullptr);
        store_.reset();
        // The fixed time is static and would otherwise carry over into tests that run later in
        // this process.
        ProfileTime::SetNowForTesting(std::nullopt);
        DataSetFixture::TearDown();
    }

    /// (Re)opens the store from its file, as a new run would.
    void OpenStore() {
        // The old store is detached and destroyed before the file is opened again, so two stores
        // never have it open at once and later reads come from the file, not from the old object.
        UserData::UseStore(nullptr);
        store_.reset();
        store_ = engine::SettingsStore::Open(root_ / "settings.db");
        UserData::UseStore(store_.get());
    }

    // Times are doubles counted in seconds, so kNow + 86400.0 is the same hour on the next day.
    static inline const double kNow = ProfileTime::FromCivil(2026, 2, 5, 10, 0, 0);
    std::unique_ptr<engine::SettingsStore> store_;
};

// Until the profile is loaded in this run, what it holds in memory is the first-start values: every path
// that writes it refuses, in one line naming the write, so a stored save keeps every key.
TEST_F(UserDataTest, EveryWriteIsRefusedUntilTheProfileIsLoaded) {
    // Seeded directly through the store, past UserData, and flushed, so the pending count is zero
    // before the refused writes are tried.
    store_->SetInt(Texts::DiamondCount, 500);
    store_->SetString(Texts::PPKey_UnlockedWeaponIds, "[1002,1500]");
    ASSERT_TRUE(store_->Flush());
    // The loaded state is static and may be left over from an earlier test; without the reset the
    // writes below could be accepted.
    UserData::ResetForTests();
    SecretMissionInfo mission;
    mission.Id = 1;
    // Pairs the name expected in the log with the call. AddOneOpenLowChestTimes is listed under
    // SaveUserData because the refusal comes from the save it triggers.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"SaveUserData", [] { EXPECT_FALSE(UserData::SaveUserData()); }},
        {"SaveUserData", [] { UserData::AddOneOpenLowChestTimes(); }},  // an operation that saves
        {"RefreshDailyData", [] { UserData::RefreshDailyData(); }},
        {"SetIsFirstLowChestOver", [] { UserData::SetIsFirstLowChestOver(); }},
        {"UpdateSecretMissionUnlock", [] { UserData::UpdateSecretMissionUnlock(); }},
        {"UpdateSecretMissionStartTime", [&] { UserData::UpdateSecretMissionStartTime(mission); }},
        {"ClearBattleSnapshot", [] { UserData::ClearBattleSnapshot(); }},
    };
    for (const auto& [name, write] : writes) {
        // A new capture for each write, so the count of exactly one error belongs to that write
        // alone.
        engine::LogCapture log;
        write();
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << name;
        EXPECT_TRUE(log.Contains(std::string("Profile: refused ") + name + ":", engine::LogLevel::Error))
            << name;
        // A refused write must not leave a queued change either, since a later flush would carry
        // it to the file.
        EXPECT_EQ(store_->PendingCount(), 0u) << name;
    }
    EXPECT_EQ(store_->GetInt(Texts::DiamondCount), 500);

    UserData::LoadUserData();
    EXPECT_TRUE(UserData::IsLoaded());
    // The same save is accepted once the load has run, and it writes back 500 and both weapons
    // because memory now holds the stored values.
    EXPECT_TRUE(UserData::SaveUserData());
    EXPECT_EQ(store_->GetInt(Texts::DiamondCount), 500);
    EXPECT_EQ(store_->GetString(Texts::PPKey_UnlockedWeaponIds), "[1002,1500]");
}

TEST_F(UserDataTest, FirstStartOnAnEmptyStoreGivesTheFirstStartProfile) {
    UserData::LoadUserData();

    EXPECT_EQ(UserData::UserLevel, 1);
    EXPECT_EQ(UserData::Diamond, 0);
    EXPECT_TRUE(UserData::IsNewUser);
    EXPECT_EQ(UserData::RegisterTime, kNow);
    // Midnight of the day before the fixed clock, so a first start already counts as a new
    // calendar day.
    EXPECT_EQ(UserData::LastLoginDate, ProfileTime::FromCivil(2026, 2, 4));
    // -1 stands for no map passed. The open map is the one after it, so -1 gives 0 here, and a
    // passed index of 0 gives 1 in the round-trip test.
    EXPECT_EQ(UserData::PassedBigMapIndex, -1);
    EXPECT_EQ(UserData::OpenBigMapIndex, 0);
    EXPECT_EQ(UserData::SelectedBigMapIndex, 0);
    EXPECT_EQ(UserData::CalculateSelectedBigMapIndex(), 1);
    EXPECT_FALSE(UserData::HasEnteredGuideBattle);
    EXPECT_FALSE(UserData::GuideBattleResultOver);
    EXPECT_TRUE(UserData::NeverScopeBattle);
    EXPECT_TRUE(UserData::IsFirstLowChest);
    EXPECT_TRUE(UserData::IsAutoScope);
    EXPECT_EQ(UserData::RemainDiamondChestTimes, 8);
    EXPECT_EQ(UserData::RemainLowChestTimes, 8);
    EXPECT_EQ(UserData::RemainHighChestTimes, 5);
    EXPECT_EQ(UserData::LastOpenDiamondChestTime, 0.0);
    EXPECT_EQ(UserData::LastOpenHighChestTime, kNow);
    EXPECT_EQ(UserData::SelectedActorId, 101);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1002);
    EXPECT_EQ(UserData::CurrentTalentPoint, 2);
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(0, 1003)));
    // The default weapon and map 0's rewards, each at level 1; map 1's rewards only once map 0 is passed.
    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1002, 1500));
    EXPECT_THAT(UserData::WeaponLevelDic, ElementsAre(Pair(1002, 1), Pair(1500, 1)));
    EXPECT_THAT(UserData::UnlockedWidgetIds, ElementsAre(7));
    // Copied into pairs so that order and state are compared together. Steps 1 and 4 have no
    // predecessor and start Active; 2 and 3 wait for 1 and 2.
    std::vector<std::pair<int, GuideState>> steps;
    for (const auto& [id, info] : UserData::GuideInfoDic) steps.emplace_back(id, info.GuideState);
    EXPECT_THAT(steps, ElementsAre(Pair(1, GuideState::Active), Pair(2, GuideState::Deactive),
                                   Pair(3, GuideState::Deactive), Pair(4, GuideState::Active)));
    EXPECT_EQ(UserData::CurrentLanguage, 10);
    EXPECT_EQ(GameDataManager::GameLanguage, GameLanguage::EN);
    // The load never flushes, and leaves the stored profile to the first save.
    EXPECT_FALSE(store_->HasKey("PPKey_UserLevel"));
}

// Fills the profile with values that differ from the defaults, saves, checks some of the stored
// text, then reloads from the file a day later. It covers both what is read back and what the load
// derives again.
TEST_F(UserDataTest, SaveThenLoadGivesTheSameProfileWithInvariantTexts) {
    UserData::LoadUserData();
    UserData::PassedBigMapIndex = 0;
    UserData::UserLevel = 7;
    UserData::Diamond = 1234;
    UserData::RemainHighChestTimes = 2;
    // The fraction .25 has an exact binary form, so the text and the reloaded number can be
    // compared for equality.
    UserData::LastOpenLowChestTime = 63900000000.25;
    // Deliberately not in ascending order, as are the weapon levels and the equipment below, so a
    // container or format that sorts by id would fail the order checks after the reload.
    UserData::UnlockedWeaponIds = {1600, 1002};
    UserData::WeaponLevelDic = {{1600, 4}, {1002, 9}};
    UserData::AllEquipDic[5] = EquipDynamicData{5, 40, 2, 3, true, 1};
    UserData::AllEquipDic[2] = EquipDynamicData{2, 41, 0, 1, false, 0};
    UserData::WeaponWidgetDynamicDataDic[1002].WeaponId = 1002;
    UserData::WeaponWidgetDynamicDataDic[1002].WidgetSkinIds = {{WepaonWidgetType::Skin, 9},
                                                                {WepaonWidgetType::Muzzle, 7}};
    UserData::TalentStudyDic[3] = TalentStudyDynamicData{3, 2, 63900000100.5, true, false};
    UserData::QuestsDynamicInfoDic[300].Id = 300;
    UserData::QuestsDynamicInfoDic[300].Progress = 4;
    UserData::QuestsDynamicInfoDic[300].StaticData = GameDataManager::QuestsStaticDataDic.at(300);
    UserData::GuideInfoDic.at(1).GuideState = GuideState::Finished;
    // No secret mission table is written by this fixture, so id 11 matches nothing when the
    // profile is loaded again.
    UserData::SecretMissionStartTimeDic = {{11, 63900000200.0}};
    UserData::ChangeLanguage(23);
    ASSERT_TRUE(UserData::SaveUserData());
    // Nothing is pending after the save: SaveUserData flushes by itself, and callers need no
    // separate Flush.
    EXPECT_EQ(store_->PendingCount(), 0u);
    EXPECT_EQ(store_->GetString("PPKey_RegisterTime"), "2026-02-05 10:00:00");
    // Memory still held 2026-02-04 from the first start; the save stores the current time instead.
    // That is why the next load reports kNow as the last login.
    EXPECT_EQ(store_->GetString("PPKey_LastLoginDate"), "2026-02-05 10:00:00");
    EXPECT_EQ(store_->GetString("PPKey_LastOpenLowChestTime"), "63900000000.25");
    // Attachment types are stored by name, not by number, and in insertion order, so Skin stays
    // ahead of Muzzle.
    EXPECT_EQ(store_->GetString("PPKey_WeaponWidgetDynamicDataDic"),
              R"({"1002":{"WeaponId":1002,"WidgetSkinIds":{"Skin":9,"Muzzle":7}}})");
    // The sound flag follows the configured default while the player never changed it.
    EXPECT_FALSE(store_->HasKey("IsEnableSound"));

    // A later start on the next day, from the file.
    OpenStore();
    ProfileTime::SetNowForTesting(kNow + 86400.0);
    // Spoils the values in memory, so the 7 and the two equipment entries expected below can only
    // come from the file.
    UserData::UserLevel = 0;
    UserData::AllEquipDic.clear();
    UserData::LoadUserData();

    EXPECT_FALSE(UserData::IsNewUser);
    EXPECT_EQ(UserData::LastLoginDate, kNow);
    EXPECT_EQ(UserData::UserLevel, 7);
    EXPECT_EQ(UserData::Diamond, 1234);
    EXPECT_EQ(UserData::OpenBigMapIndex, 1);
    EXPECT_TRUE(UserData::GuideBattleResultOver);
    EXPECT_EQ(UserData::RemainHighChestTimes, 5);  // raised by the new day
    EXPECT_EQ(UserData::LastOpenLowChestTime, 63900000000.25);
    // The stored order stays; map 1's reward weapon was already owned, map 1's attachment joins.
    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1600, 1002, 1500));
    // Weapon 1500 was missing from the saved list. The load grants map 0's reward again, appends
    // it at the end and gives it level 1, while the stored levels 4 and 9 stay untouched.
    EXPECT_THAT(UserData::WeaponLevelDic, ElementsAre(Pair(1600, 4), Pair(1002, 9), Pair(1500, 1)));
    EXPECT_THAT(UserData::UnlockedWidgetIds, ElementsAre(7, 8));
    ASSERT_EQ(UserData::AllEquipDic.size(), 2u);
    EXPECT_EQ(UserData::AllEquipDic.begin()->first, 5);
    EXPECT_EQ(UserData::AllEquipDic.at(5).EquipId, 40);
    EXPECT_TRUE(UserData::AllEquipDic.at(5).IsEquiped);
    // The test never fills these two dictionaries itself; the load sorts AllEquipDic into them by
    // IsEquiped. Item 5 is worn and found under key 1, item 2 is not worn.
    EXPECT_EQ(UserData::EquipedEquipDic.at(1).Id, 5);
    EXPECT_TRUE(UserData::UnequipedEquipDic.contains(2));
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1002).WidgetSkinIds,
                ElementsAre(Pair(WepaonWidgetType::Skin, 9), Pair(WepaonWidgetType::Muzzle, 7)));
    EXPECT_EQ(UserData::TalentStudyDic.at(3).Time, 63900000100.5);
    EXPECT_EQ(UserData::QuestsDynamicInfoDic.at(300).Progress, 4);
    // The link to the static row has to be restored at load, as the saved text holds only the
    // dynamic part.
    ASSERT_TRUE(UserData::QuestsDynamicInfoDic.at(300).StaticData);
    EXPECT_EQ(UserData::QuestsDynamicInfoDic.at(300).StaticData->Id, 300);
    // Step 1 finished: 2 becomes active, 4 is closed by it.
    EXPECT_EQ(UserData::GuideInfoDic.at(2).GuideState, GuideState::Active);
    EXPECT_EQ(UserData::GuideInfoDic.at(4).GuideState, GuideState::Finished);
    EXPECT_TRUE(UserData::HasChangeLanguage);
    EXPECT_EQ(UserData::CurrentLanguage, 23);
    EXPECT_EQ(GameDataManager::GameLanguage, GameLanguage::KR);
    // Missions no longer in the table are dropped.
    EXPECT_TRUE(UserData::SecretMissionStartTimeDic.empty());
}

// A stored 23 alone is ignored: without the mark that ChangeLanguage leaves, the system language
// decides, and zh-CN gives 40.
TEST_F(UserDataTest, StoredLanguageCountsOnlyOnceThePlayerChoseOne) {
    store_->SetInt("PPKey_CurrentLanguage", 23);
    engine::Application::SetSystemLanguage("zh-CN");
    UserData::LoadUserData();
    EXPECT_EQ(UserData::CurrentLanguage, 40);
    EXPECT_EQ(GameDataManager::GameLanguage, GameLanguage::CN);
}

// The calendar date decides, not the elapsed time. 23:59:59 yesterday is only about ten hours
// before the fixed 10:00 and still refreshes, while 00:00:01 today does not. The January 5 cases
// share the day number with February 5, so comparing the day of the month alone would miss them. A
// refresh raises 3 to 8 but never lowers 10.
TEST_F(UserDataTest, DailyRefreshRunsOnANewCalendarDayOnly) {
    struct Case {
        double lastLogin;
        int remainBefore;
        int remainAfter;
    };
    const Case cases[] = {
        {ProfileTime::FromCivil(2026, 1, 5, 23, 0, 0), 3, 8},    // a month earlier
        {ProfileTime::FromCivil(2026, 2, 4, 23, 59, 59), 3, 8},  // late yesterday
        {ProfileTime::FromCivil(2026, 1, 5), 10, 10},            // above the daily maximum stays
        {ProfileTime::FromCivil(2026, 2, 5, 0, 0, 1), 3, 3},     // earlier today
    };
    for (const Case& c : cases) {
        // Clears the keys of the previous case, so each load sees only the two values set here.
        store_->DeleteAll();
        store_->SetString("PPKey_LastLoginDate", ProfileTime::FormatDate(c.lastLogin));
        store_->SetInt("PPKey_RemainLowChestTimes", c.remainBefore);
        UserData::LoadUserData();
        EXPECT_EQ(UserData::RemainLowChestTimes, c.remainAfter) << ProfileTime::FormatDate(c.lastLogin);
    }
}

TEST_F(UserDataTest, DamagedStoredValuesAreRepairedToTheirDefaultsAndTheRestLoads) {
    struct Case {
        const char* key;
        const char* text;
    };
    // Different kinds of damage: cut-off JSON, an entry of the wrong shape, a key that is not a
    // number, text that is no JSON, a date in another format, and a decimal comma.
    const Case cases[] = {
        {"PPKey_UnlockedWeaponIds", "[1002,"},
        {"PPKey_AllEquipDic", R"({"1": 5})"},
        {"PPKey_CharacterInventorysDict", R"({"slot": 1002})"},
        {"PPKey_GuideInfoDic", "not json"},
        {"PPKey_RegisterTime", "05/02/2025 10:00:00"},
        {"PPKey_LastOpenHighChestTime", "63900000000,5"},
    };
    for (const Case& c : cases) {
        store_->DeleteAll();
        // An intact neighbour: it must still load as 7, which shows that one bad value does not
        // discard the rest of the profile.
        store_->SetInt("PPKey_UserLevel", 7);
        store_->SetString(c.key, c.text);
        engine::LogCapture log;
        UserData::LoadUserData();
        // The warning has to name the key, so a repaired value can be traced in the log.
        EXPECT_TRUE(log.Contains(c.key, engine::LogLevel::Warning)) << c.key;
        EXPECT_EQ(UserData::UserLevel, 7) << c.key;
    }
    // Each repaired field holds its first-start value.
    EXPECT_EQ(UserData::LastOpenHighChestTime, kNow);
    store_->DeleteAll();
    store_->SetString("PPKey_RegisterTime", "garbage");
    // Valid JSON but not a list, so it is repaired like broken text, and the default weapon and
    // map 0's reward come back.
    store_->SetString("PPKey_UnlockedWeaponIds", "null");
    store_->SetString("PPKey_CharacterInventorysDict", "[");
    UserData::LoadUserData();
    EXPECT_EQ(UserData::RegisterTime, kNow);
    EXPECT_TRUE(UserData::IsNewUser);
    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1002, 1500));
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(0, 1003)));
}

TEST_F(UserDataTest, QuestProgressOfAQuestNoLongerInTheTableIsDroppedAndNotSavedAgain) {
    // The quest table holds only 300, so 999 is dropped at load. Entry 300 has no Progress and is
    // kept, so a missing field does not cost the whole entry.
    store_->SetString("PPKey_QuestsDynamicInfoDic",
                      R"({"999": {"Id": 999, "Progress": 3}, "300": {"Id": 300}})");
    UserData::LoadUserData();
    ASSERT_TRUE(UserData::SaveUserData());
    EXPECT_EQ(store_->GetString("PPKey_QuestsDynamicInfoDic").find("999"), std::string::npos);
    EXPECT_TRUE(UserData::QuestsDynamicInfoDic.contains(300));
}

// Every field of the profile at one generation: a mix of two saves shows as two generations.
void Fill(int generation) {
    UserData::UserLevel = generation;
    UserData::Diamond = generation;
    UserData::TotalOpenLowChestTimes = generation;
    UserData::WatchUFOTimes = generation;
    // Emptied first so no entry from an earlier load remains; the size check of 50 after a kill
    // relies on keys 0 to 49 only.
    UserData::EnterLevelTimes.clear();
    UserData::LevelPassCountDic.clear();
    for (int i = 0; i < 50; ++i) {
        UserData::EnterLevelTimes[i] = generation;
        UserData::LevelPassCountDic[i] = generation;
    }
}

TEST_F(UserDataTest, ASaveKilledAtAnyPointLeavesTheOldOrTheNewProfile) {
    UserData::LoadUserData();
    Fill(1);
    ASSERT_TRUE(UserData::SaveUserData());
    // Closed before the fork, so the child does not inherit an open store and each process opens
    // the file for itself.
    store_.reset();
    UserData::UseStore(nullptr);

    int lastSeen = 1;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves ever newer generations until killed.
            auto store = engine::SettingsStore::Open(root_ / "settings.db");
            // After the fork the child has its own copy of the static profile, so what it loads
            // and fills never reaches the parent's memory. Only the file is shared.
            UserData::UseStore(store.get());
            UserData::LoadUserData();
            // Continues from the stored generation, so numbers only grow from one child to the
            // next. The loop has no exit: the child must never return into the test runner, and
            // only the kill ends it.
            for (int generation = UserData::UserLevel + 1;; ++generation) {
                Fill(generation);
                UserData::SaveUserData();
            }
        }
        // The delay grows from 2 ms to 30.5 ms over the 20 attempts, so the kills land at
        // different points of opening, loading and saving.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + attempt * 1500));
        // SIGKILL cannot be caught, so no destructor or closing flush runs in the child.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone before the file is opened again, and collects it so
        // no zombie process stays behind.
        waitpid(child, &status, 0);

        OpenStore();
        UserData::LoadUserData();
        const int generation = UserData::UserLevel;
        // Equal is allowed, since the child may die before its first save completes. A smaller
        // number would mean a finished save was lost.
        EXPECT_GE(generation, lastSeen);
        EXPECT_EQ(UserData::Diamond, generation);
        EXPECT_EQ(UserData::TotalOpenLowChestTimes, generation);
        EXPECT_EQ(UserData::WatchUFOTimes, generation);
        // Stops the test here if entries are missing, because at(49) below would throw. Scalars
        // and both dictionaries must show the same generation.
        ASSERT_EQ(UserData::EnterLevelTimes.size(), 50u);
        EXPECT_EQ(UserData::EnterLevelTimes.at(49), generation);
        EXPECT_EQ(UserData::LevelPassCountDic.at(0), generation);
        lastSeen = generation;
        store_.reset();
        UserData::UseStore(nullptr);
    }
    // The children got somewhere: the kills did not all land before the first save.
    EXPECT_GT(lastSeen, 1);
}

}  // namespace
}  // namespace game::test
