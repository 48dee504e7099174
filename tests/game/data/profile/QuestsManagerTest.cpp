/*
 * Drives the quest manager through the life of a quest: table rows become records, reports from
 * play advance them, and a claim grants rewards and opens follow-up quests. Records live in the
 * static UserData::QuestsDynamicInfoDic and rows in GameDataManager, so a test that plays quests
 * loads a table with Quests, creates records with UpdateQuests or UserData::Start, and then calls
 * Check or Reward. Results are read from the records, from the two quest events the fixture
 * collects, and from the last analytics event in GameHelper::infos. Time is fixed through
 * ProfileTime, and the coin payment runs on a FrameLoop stepped by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/store/SettingsStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/feedback/EasyDiamondParameter.h"
#include "game/data/GameDataManager.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/UserData.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

/// A quest table written per test, an empty progress store, the first map passed and the clock at
/// 2026-02-05 10:00 (the last login earlier the same day). The quests screen's events are recorded.
class QuestsManagerTest : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        ProfileTime::SetNowForTesting(kNow);
        // The records and the map progress are static and outlast a test. With PassedBigMapIndex
        // at 0, a quest with ActiveSceneId 0 is open and one with 1 is not.
        UserData::QuestsDynamicInfoDic.clear();
        UserData::PassedBigMapIndex = 0;
        UserData::LastLoginDate = ProfileTime::FromCivil(2026, 2, 5, 8, 0, 0);
        EventDispatcher::AddEventListener<int>("EventUpdateQuestsItem", token_,
                                               [this](int id) { items_.push_back(id); });
        EventDispatcher::AddEventListener<bool>("EventUpdateQuestsHasFinished", token_,
                                                [this](bool any) { hasFinished_.push_back(any); });
    }

    void TearDown() override {
        EventDispatcher::RemoveEventListener<int>("EventUpdateQuestsItem", token_);
        EventDispatcher::RemoveEventListener<bool>("EventUpdateQuestsHasFinished", token_);
        UserData::QuestsDynamicInfoDic.clear();
        UserData::UseStore(nullptr);
        ProfileTime::SetNowForTesting(std::nullopt);
        DataSetFixture::TearDown();
    }

    /// Loads the quest table from a JSON array of rows.
    void Quests(const std::string& rows) {
        // The load reads the fixture's data files as they are now, so a test that needs weapons,
        // equipment or attachments has to write those tables before it calls this.
        Write("Datas/QuestsStaticData", rows);
        GameDataManager::LoadStaticDatas();
    }

    // at() throws for a quest without a record, so a missing record fails the test instead of
    // being created by the lookup.
    QuestsDynamicInfo& Record(int id) { return UserData::QuestsDynamicInfoDic.at(id); }

    static inline const double kNow = ProfileTime::FromCivil(2026, 2, 5, 10, 0, 0);
    QuestsManager& quests_ = QuestsManager::Instance();
    EventToken token_;
    std::vector<int> items_;
    std::vector<bool> hasFinished_;
};

TEST_F(QuestsManagerTest, StartCreatesTheActiveDefaultQuestsAndFinishesThoseAlreadyMet) {
    // A row without AcceptType is accepted by default. Quests 5 and 6 have another accept type and
    // 7 waits for map 1, so they get no record, while 8 needs map 0, which is passed.
    Quests(R"([
        {"Id": 1, "CompleteType": 0, "CompleteCount": 5},
        {"Id": 2, "CompleteType": 2, "CompleteCount": 0},
        {"Id": 3, "CompleteType": 13, "CompleteCount": 0},
        {"Id": 4, "CompleteType": 12, "CompleteCount": 9, "CompleteParams": [101, 102, 103]},
        {"Id": 5, "AcceptType": 2, "CompleteCount": 1},
        {"Id": 6, "AcceptType": 1, "CompleteCount": 1},
        {"Id": 7, "CompleteCount": 1, "ActiveSceneId": 1},
        {"Id": 8, "CompleteCount": 1, "ActiveSceneId": 0}
    ])");
    UserData::Start();

    std::vector<std::pair<int, QuestsState>> records;
    for (const auto& [id, info] : UserData::QuestsDynamicInfoDic) records.emplace_back(id, info.QuestsState);
    // Only default-accept quests whose map is reached get a record; a target of 0 is met at once, except
    // for a time limit, which only a pass can meet.
    EXPECT_THAT(records, ElementsAre(Pair(1, QuestsState::Doing), Pair(2, QuestsState::Finished),
                                     Pair(3, QuestsState::Doing), Pair(4, QuestsState::Doing),
                                     Pair(8, QuestsState::Doing)));
    // A parameter list is the target, whatever the count says.
    EXPECT_EQ(Record(4).StaticData->CompleteCount, 3);
    EXPECT_EQ(Record(1).StaticData, GameDataManager::QuestsStaticDataDic.at(1));
}

TEST_F(QuestsManagerTest, UpdateQuestsRelinksStoredRecordsToTheTableAndFinishesMetOnes) {
    Quests(R"([{"Id": 1, "CompleteType": 0, "CompleteCount": 5},
               {"Id": 2, "AcceptType": 2, "CompleteType": 0, "CompleteCount": 5}])");
    // Saved copies from an older table: the default-accept record is relinked and its new target met; the
    // follow-up record keeps its saved copy.
    for (int id : {1, 2}) {
        // Copies the row, so raising the target to 50 leaves the table at 5. With progress 7, the
        // relinked quest 1 meets its target (7 of 5) and quest 2 does not (7 of 50).
        auto saved = std::make_shared<QuestsStaticData>(*GameDataManager::QuestsStaticDataDic.at(id));
        saved->CompleteCount = 50;
        UserData::QuestsDynamicInfoDic[id] = QuestsDynamicInfo{id, QuestsState::Doing, 7, saved, {}};
    }
    quests_.UpdateQuests();

    EXPECT_EQ(Record(1).StaticData, GameDataManager::QuestsStaticDataDic.at(1));
    EXPECT_EQ(Record(1).QuestsState, QuestsState::Finished);
    EXPECT_EQ(Record(2).StaticData->CompleteCount, 50);
    EXPECT_EQ(Record(2).QuestsState, QuestsState::Doing);
}

// One call of QuestsManager::Check. The fields stand in the order of its parameters and the cases
// fill them by position, so a field moved or inserted here would shift the numbers of the cases.
struct Report {
    CompleteType type;
    // Compared with the row's CompleteParam1; a row value of -1 accepts any report.
    int param1 = 0;
    int param2 = 0;
    int add = 0;
    // Replaces the progress instead of adding to it, even by a lower value: 7 and then 4 leaves 4.
    int override = 0;
    // An id to tick off in the row's CompleteParams. It counts once, and an id outside the list is
    // ignored.
    int params = 0;
    // Makes an override of 0 count as a value. With add 3, override 0 and force set, the progress
    // becomes 0 and not 3 more.
    bool force = false;
    // Values to hold against CompleteParam1 by means of compare; the number that pass becomes the
    // progress. Without a list, Check gets a null pointer.
    std::optional<std::vector<int>> params1 = std::nullopt;
    CompareType compare = CompareType::Equal;
};

struct CheckCase {
    const char* name;
    const char* quest;  // the members of quest 1 besides its id
    std::vector<Report> reports;
    int progress;
    QuestsState state;
};

class QuestsCheckTest : public QuestsManagerTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(QuestsCheckTest, ReportsAdvanceMatchingQuests) {
    const CheckCase& c = GetParam();
    // The case's members are pasted behind the id, so they must be valid JSON without a leading or
    // trailing comma.
    Quests(std::string(R"([{"Id": 1, )") + c.quest + "}]");
    quests_.UpdateQuests();
    for (const Report& r : c.reports) {
        quests_.Check(r.type, r.param1, r.param2, r.add, r.override, r.params, r.force,
                      r.params1 ? &*r.params1 : nullptr, r.compare);
    }
    EXPECT_EQ(Record(1).Progress, c.progress);
    EXPECT_EQ(Record(1).QuestsState, c.state);
}

// The rows give the target, the reports the steps towards it. PassScene with parameter 4 misses a
// row asking for 5, and 5 matches it. Listed parameters 101, 101, 999 and 103 tick off two of
// three, so the quest stays open. Of the qualities 1, 3, 4 and 4, three are at least 3, one short
// of the target 4. A time limit is met from below: 250 finishes a limit of 300 and 301 does not,
// though both are kept as progress. Two reports of 2147483000 exceed the int range and stop at
// 2147483647.
const CheckCase kCheckCases[] = {
    {"KillsAddUp",
     R"("CompleteType": 0, "CompleteCount": 10, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::NormalKill, 0, 0, 4}, {CompleteType::NormalKill, 0, 0, 6}},
     10,
     QuestsState::Finished},
    {"OtherKindsDoNotCount",
     R"("CompleteType": 0, "CompleteCount": 10, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::HeadKill, 0, 0, 40}},
     0,
     QuestsState::Doing},
    {"FirstParameterMustEqual",
     R"("CompleteType": 10, "CompleteCount": 1, "CompleteParam1": 5, "CompleteParam2": -1)",
     {{CompleteType::PassScene, 4, 0, 0, 1}},
     0,
     QuestsState::Doing},
    {"FirstParameterMatches",
     R"("CompleteType": 10, "CompleteCount": 1, "CompleteParam1": 5, "CompleteParam2": -1)",
     {{CompleteType::PassScene, 5, 3, 0, 1}},
     1,
     QuestsState::Finished},
    {"SecondParameterMustEqual",
     R"("CompleteType": 10, "CompleteCount": 1, "CompleteParam1": -1, "CompleteParam2": 2)",
     {{CompleteType::PassScene, 5, 3, 0, 1}},
     0,
     QuestsState::Doing},
    {"SetModeReplacesTheProgress",
     R"("CompleteType": 9, "CompleteCount": 10, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::LevelUp, 0, 0, 0, 7}, {CompleteType::LevelUp, 0, 0, 0, 4}},
     4,
     QuestsState::Doing},
    {"ForcedOverrideSetsZero",
     R"("CompleteType": 9, "CompleteCount": 10, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::LevelUp, 0, 0, 0, 7}, {CompleteType::LevelUp, 0, 0, 3, 0, 0, true}},
     0,
     QuestsState::Doing},
    {"EachListedParameterCountsOnce",
     R"("CompleteType": 12, "CompleteCount": 9, "CompleteParam1": -1, "CompleteParam2": -1,
        "CompleteParams": [101, 102, 103])",
     {{CompleteType::PassWeapon, 0, 0, 0, 0, 101},
      {CompleteType::PassWeapon, 0, 0, 0, 0, 101},
      {CompleteType::PassWeapon, 0, 0, 0, 0, 999},
      {CompleteType::PassWeapon, 0, 0, 0, 0, 103}},
     2,
     QuestsState::Doing},
    {"AllListedParametersFinish",
     R"("CompleteType": 12, "CompleteCount": 9, "CompleteParam1": -1, "CompleteParam2": -1,
        "CompleteParams": [101, 102])",
     {{CompleteType::PassWeapon, 0, 0, 0, 0, 102}, {CompleteType::PassWeapon, 0, 0, 0, 0, 101}},
     2,
     QuestsState::Finished},
    {"AllEquipCountsQualitiesAtLeastTheTarget",
     R"("CompleteType": 16, "CompleteCount": 4, "CompleteParam1": 3, "CompleteParam2": -1)",
     {{CompleteType::AllEquip, 1, 0, 0, 0, 0, false, std::vector<int>{1, 3, 4, 4}, CompareType::EGreater}},
     3,
     QuestsState::Doing},
    {"PassTimerFinishesWithinTheLimit",
     R"("CompleteType": 13, "CompleteCount": 300, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::PassTimer, 0, 0, 0, 250}},
     250,
     QuestsState::Finished},
    {"PassTimerOverTheLimitStaysOpen",
     R"("CompleteType": 13, "CompleteCount": 300, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::PassTimer, 0, 0, 0, 301}},
     301,
     QuestsState::Doing},
    {"HugeCountsSaturate",
     R"("CompleteType": 0, "CompleteCount": 2147483647, "CompleteParam1": -1, "CompleteParam2": -1)",
     {{CompleteType::NormalKill, 0, 0, 2147483000}, {CompleteType::NormalKill, 0, 0, 2147483000}},
     2147483647,
     QuestsState::Finished},
};

// The case name becomes part of the test's name, so GoogleTest requires it to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, QuestsCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestsManagerTest, CheckRaisesAnItemEventPerMatchedQuestThenTheFinishedFlag) {
    Quests(R"([{"Id": 1, "CompleteType": 0, "CompleteCount": 3, "CompleteParam1": -1, "CompleteParam2": -1},
               {"Id": 2, "CompleteType": 0, "CompleteCount": 9, "CompleteParam1": -1, "CompleteParam2": -1},
               {"Id": 3, "CompleteType": 1, "CompleteCount": 1, "CompleteParam1": -1, "CompleteParam2": -1}])");
    quests_.UpdateQuests();
    quests_.Check(CompleteType::NormalKill, 0, 0, 2);
    quests_.Check(CompleteType::NormalKill, 0, 0, 2);
    // Each Check raises one item event for each matching open quest, here 1 and 2, and then one
    // finished flag. Quest 3 counts another kind and stays silent. The first call leaves progress
    // 2 of 3, the second makes it 4, so the flag turns true.
    EXPECT_THAT(items_, ElementsAre(1, 2, 1, 2));
    EXPECT_THAT(hasFinished_, ElementsAre(false, true));
    // A finished quest counts no further.
    quests_.Check(CompleteType::NormalKill, 0, 0, 2);
    // The progress stays at 4, past the target of 3: it is neither cut to the target nor raised by
    // the third report, which takes quest 2 from 4 to 6.
    EXPECT_EQ(Record(1).Progress, 4);
    EXPECT_EQ(Record(2).Progress, 6);
}

TEST_F(QuestsManagerTest, CheckSurvivesAListenerThatChangesTheStore) {
    Quests(R"([{"Id": 1, "CompleteType": 0, "CompleteCount": 9, "CompleteParam1": -1, "CompleteParam2": -1},
               {"Id": 2, "CompleteType": 0, "CompleteCount": 9, "CompleteParam1": -1, "CompleteParam2": -1},
               {"Id": 3, "AcceptType": 2, "CompleteType": 0, "CompleteCount": 9}])");
    quests_.UpdateQuests();
    EventToken screen;
    // A screen that opens a follow-up quest on the first item event: the store grows during the walk.
    EventDispatcher::AddEventListener<int>("EventUpdateQuestsItem", screen, [this](int) {
        // The event arrives for quest 1 and again for quest 2; the test for an existing record
        // keeps the second from adding quest 3 twice.
        if (!UserData::QuestsDynamicInfoDic.contains(3))
            quests_.AddQuestDynamicInfo(GameDataManager::QuestsStaticDataDic.at(3));
    });
    quests_.Check(CompleteType::NormalKill, 0, 0, 1);
    EventDispatcher::RemoveEventListener<int>("EventUpdateQuestsItem", screen);
    EXPECT_EQ(Record(1).Progress, 1);
    // Quest 2 is still reached after the store grew in the middle of the walk. Quest 3 is added as
    // Unaccept, not as Doing.
    EXPECT_EQ(Record(2).Progress, 1);
    EXPECT_EQ(Record(3).QuestsState, QuestsState::Unaccept);
}

/// Daily quests over restarts of the whole profile, through the store as the game runs it.
TEST_F(QuestsManagerTest, DailyQuestsResetOnANewCalendarDayOnly) {
    Quests(R"([{"Id": 1, "AcceptType": 1, "CompleteType": 0, "CompleteCount": 5}])");
    // The store outlives the reloads below, so a save followed by LoadUserData and Start stands
    // for leaving the game and starting it again.
    auto store = engine::SettingsStore::OpenInMemory();
    UserData::UseStore(store.get());
    UserData::LoadUserData();
    UserData::Start();
    // Only a stored profile holds a daily record: no code creates one.
    UserData::QuestsDynamicInfoDic[1] = QuestsDynamicInfo{1, QuestsState::Finished, 5, nullptr, {}};
    ASSERT_TRUE(UserData::SaveUserData());

    struct Restart {
        double at;
        int progress;
        QuestsState state;
    };
    // The two logins are two seconds apart on either side of midnight. The reset depends on the
    // date and not on the hours passed, so progress 5 survives the first and falls to 0 at the
    // second.
    const Restart restarts[] = {
        {ProfileTime::FromCivil(2026, 2, 5, 23, 59, 59), 5, QuestsState::Finished},  // the same day
        {ProfileTime::FromCivil(2026, 2, 6, 0, 0, 1), 0, QuestsState::Doing},        // the next day
    };
    for (const Restart& r : restarts) {
        ProfileTime::SetNowForTesting(r.at);
        UserData::LoadUserData();
        UserData::Start();
        EXPECT_EQ(Record(1).Progress, r.progress) << ProfileTime::FormatDate(r.at);
        EXPECT_EQ(Record(1).QuestsState, r.state) << ProfileTime::FormatDate(r.at);
        ASSERT_TRUE(UserData::SaveUserData());
    }
    // The login at 00:00:01 is kept as a date without its time of day.
    EXPECT_EQ(UserData::LastLoginDate, ProfileTime::FromCivil(2026, 2, 6));
}

TEST_F(QuestsManagerTest, RewardOfAQuestWithoutARecordIsRefusedWithAWarning) {
    Quests(R"([{"Id": 1, "CompleteCount": 5}])");
    engine::LogCapture log;
    // Quest 1 is in the table but has no record, because UpdateQuests has not run; quest 77 is in
    // neither. Both claims return false, and neither lookup leaves a record behind.
    EXPECT_FALSE(quests_.Reward(1, glm::vec3(0.0f)));
    EXPECT_FALSE(quests_.Reward(77, glm::vec3(0.0f)));
    EXPECT_TRUE(log.Contains("77", engine::LogLevel::Warning));
    EXPECT_TRUE(UserData::QuestsDynamicInfoDic.empty());
}

TEST_F(QuestsManagerTest, ClaimingOpensFollowUpQuestsAndCountsTheClaim) {
    Quests(R"([{"Id": 1, "CompleteCount": 0, "OpenOtherIds": [2, 3, 4, 99]},
               {"Id": 2, "AcceptType": 2, "CompleteType": 0, "CompleteCount": 5},
               {"Id": 3, "CompleteType": 0, "CompleteCount": 5, "ActiveSceneId": 4},
               {"Id": 4, "AcceptType": 2, "CompleteType": 0, "CompleteCount": 5},
               {"Id": 5, "CompleteType": 7, "CompleteCount": 1, "CompleteParam1": -1, "CompleteParam2": -1},
               {"Id": 6, "CompleteType": 7, "CompleteCount": 9, "CompleteParam1": -1, "CompleteParam2": -1,
                "CompleteParams": [1]}])");
    // Creates records for 1, 5 and 6. Quest 1 is finished at once by its target of 0, 2 and 4 need
    // an opener, and 3 waits for map 4.
    quests_.UpdateQuests();
    quests_.AddQuestDynamicInfo(GameDataManager::QuestsStaticDataDic.at(4)).QuestsState =
        QuestsState::Finished;
    ASSERT_EQ(Record(1).QuestsState, QuestsState::Finished);

    EXPECT_TRUE(quests_.Reward(1, glm::vec3(0.0f)));

    EXPECT_EQ(Record(1).QuestsState, QuestsState::Rewarded);
    EXPECT_EQ(Record(2).QuestsState, QuestsState::Doing);
    // A default-accept quest is not opened by a claim; a finished follow-up stays finished.
    EXPECT_FALSE(UserData::QuestsDynamicInfoDic.contains(3));
    EXPECT_EQ(Record(4).QuestsState, QuestsState::Finished);
    // The claim is a QuestsCompleted report: one more, and the claimed id for a parameter list.
    EXPECT_EQ(Record(5).QuestsState, QuestsState::Finished);
    // Quest 6 lists id 1, so the claimed quest's id is what gets ticked off; quest 5 has no list
    // and takes the plain count of one.
    EXPECT_THAT(Record(6).ParamsCompletedList, ElementsAre(1));
    EXPECT_EQ(hasFinished_.back(), true);
}

TEST_F(QuestsManagerTest, ClaimingGrantsWeaponsAttachmentsEquipmentAndChestOpens) {
    Write("Datas/RoleEquipInfo", R"([{"Id": 10001, "Quality": 1, "Name": "Helm"}])");
    Write("Datas/Weapons_A", R"([{"ID": 1002, "Name": "M4"}])");
    Write("Datas/Weapons_B", R"([{"ID": 1002, "Name": "M4"}])");
    Write("Datas/WeaponWidgetInfo", R"([{"Id": 7, "Type": 1, "Name": "Scope"}])");
    Quests(R"([{"Id": 1, "CompleteCount": 0, "Rewards": [
        {"Type": 7, "Id": 1002}, {"Type": 7, "Id": 4444}, {"Type": 14, "Id": 7}, {"Type": 13, "Id": 8},
        {"Type": 11, "Id": 2, "Count": 3}, {"Type": 11, "Id": 9, "Count": 50},
        {"Type": 12, "Id": 10001, "Quality": 1, "Count": 6},
        {"Type": 0, "Count": 100}, {"Type": 15, "Id": 1, "Count": 5}]}])");
    UserData::LoadUserData();
    quests_.UpdateQuests();
    const int diamonds = UserData::Diamond;
    const int highChestFree = UserData::RemainHighChestFreeTimes;

    ASSERT_TRUE(quests_.Reward(1, glm::vec3(0.0f)));

    // Unknown weapons and attachments are granted too; a chest kind other than 0 to 2 grants nothing.
    EXPECT_TRUE(GameHelper::Contains(UserData::UnlockedWeaponIds, 1002));
    EXPECT_TRUE(GameHelper::Contains(UserData::UnlockedWeaponIds, 4444));
    EXPECT_TRUE(GameHelper::Contains(UserData::UnlockedWidgetIds, 7));
    EXPECT_TRUE(GameHelper::Contains(UserData::UnlockedWidgetIds, 8));
    // Chest kind 2 adds its count of 3; had kind 9 been counted here, its 50 would show.
    EXPECT_EQ(UserData::RemainHighChestFreeTimes, highChestFree + 3);
    // One item of the equipment at the reward's quality, its level the reward's count.
    ASSERT_EQ(UserData::AllEquipDic.size(), 1u);
    const EquipDynamicData& item = UserData::AllEquipDic.begin()->second;
    EXPECT_EQ(item.EquipId, 10001);
    EXPECT_EQ(item.Quality, 1);
    EXPECT_EQ(item.Level, 6);
    // Diamonds and materials are the reward panel's to pay.
    EXPECT_EQ(UserData::Diamond, diamonds);
    EXPECT_TRUE(UserData::EquipLevelUpItemDic.empty());
}

TEST_F(QuestsManagerTest, ARepeatableQuestStartsAgainOnceClaimed) {
    Quests(R"([{"Id": 1, "CompleteType": 0, "CompleteCount": 2, "CompleteParam1": -1, "CompleteParam2": -1,
                "ActiveCount": -1}])");
    quests_.UpdateQuests();
    quests_.Check(CompleteType::NormalKill, 0, 0, 3);
    ASSERT_EQ(Record(1).QuestsState, QuestsState::Finished);
    ASSERT_TRUE(quests_.Reward(1, glm::vec3(0.0f)));
    EXPECT_EQ(Record(1).QuestsState, QuestsState::Doing);
    // The claim resets the record: the third kill, one more than the target of 2, is not carried
    // over into the new round. The ActiveCount of -1 is what makes the quest start again; a
    // claimed quest without it stays Rewarded.
    EXPECT_EQ(Record(1).Progress, 0);
}

TEST_F(QuestsManagerTest, ACoinRewardFliesAtOnceAndIsPaidAfterASecondAndAHalf) {
    Quests(R"([{"Id": 1, "CompleteCount": 0, "Rewards": [{"Type": 3, "Count": 250}]}])");
    quests_.UpdateQuests();
    engine::FrameLoop loop;
    // The delayed payment runs on the current loop, so this loop must be made current before the
    // claim.
    loop.MakeCurrent();
    std::vector<std::pair<int, std::string>> paid;
    // PayCoin and CoinCounterPosition are static hooks. This one captures a local by reference, so
    // it is set back to null at the end of the test.
    QuestsManager::PayCoin = [&](int count, const std::string& reason) { paid.emplace_back(count, reason); };
    QuestsManager::CoinCounterPosition = [] { return glm::vec3(9.0f, 8.0f, 0.0f); };
    std::vector<EasyDiamondParameter> flights;
    EventToken effect;
    EventDispatcher::AddEventListener<EasyDiamondParameter>(
        "EventSpawnUIDiamonds", effect, [&](const EasyDiamondParameter& p) { flights.push_back(p); });

    ASSERT_TRUE(quests_.Reward(1, glm::vec3(1.0f, 2.0f, 0.0f)));
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_EQ(flights[0].SpawnPosition, glm::vec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(flights[0].TargetPosition, glm::vec3(9.0f, 8.0f, 0.0f));
    EXPECT_EQ(flights[0].Type, DiamondSpawnerType::Coin);
    EXPECT_FALSE(flights[0].IsLevelFly);
    for (int frame = 0; frame < 80; ++frame) loop.Step();  // 1.33 s
    EXPECT_TRUE(paid.empty());
    // Eighty steps are 1.33 s, a sixtieth of a second each, so the payment is due at about step
    // 90. Twenty more reach step 100, 1.67 s, and by then it has run exactly once.
    for (int frame = 0; frame < 20; ++frame) loop.Step();
    EXPECT_THAT(paid, ElementsAre(Pair(250, "任务奖励")));

    EventDispatcher::RemoveEventListener<EasyDiamondParameter>("EventSpawnUIDiamonds", effect);
    QuestsManager::PayCoin = nullptr;
    QuestsManager::CoinCounterPosition = nullptr;
}

/// The pairs of the last analytics event after its header, as texts.
std::vector<std::pair<std::string, std::string>> LastEventPairs() {
    std::vector<std::pair<std::string, std::string>> pairs;
    int skip = 6;  // lev, scene_id, scene_lev, max_scene_lev, max_score_id, score
    for (const auto& [key, value] : GameHelper::infos) {
        // Drops the first six pairs, since skip is above zero for exactly six rounds; with six
        // pairs or fewer the result is empty.
        if (skip-- > 0) continue;
        pairs.emplace_back(key, std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                                                   : std::get<std::string>(value));
    }
    return pairs;
}

TEST_F(QuestsManagerTest, TheAchieveEventNamesAndCountsEachRewardInOrder) {
    Write("Datas/Weapons_A", R"([{"ID": 1002, "Name": "M4"}])");
    Write("Datas/Weapons_B", R"([{"ID": 1002, "Name": "M4"}])");
    Write("Datas/RoleEquipInfo", R"([{"Id": 10001, "Quality": 1, "Name": "Helm"}])");
    Write("Datas/WeaponWidgetInfo", R"([{"Id": 7, "Type": 1, "Name": "Scope"}])");
    Write("Datas/EquipLevelUpItem", R"([{"Id": 1, "Name": "Ore"}])");
    Quests(R"([{"Id": 9, "CompleteType": 0, "CompleteCount": 1, "Rewards": [
        {"Type": 0, "Count": 100}, {"Type": 7, "Id": 1002}, {"Type": 7, "Id": 4444},
        {"Type": 11, "Id": 2, "Count": 3}, {"Type": 11, "Id": 5, "Count": 4},
        {"Type": 12, "Id": 10001, "Quality": 1, "Count": 6}, {"Type": 12, "Id": 10001, "Quality": 2},
        {"Type": 14, "Id": 7}, {"Type": 13, "Id": 8}, {"Type": 15, "Id": 1, "Count": 20},
        {"Type": 15, "Id": 2, "Count": 30}, {"Type": 5, "Id": 1, "Count": 2}]}])");
    quests_.ReportFinishEvent(*GameDataManager::QuestsStaticDataDic.at(9));

    // The first reward's keys have no number and the twelfth is reward11. A row that is found
    // gives its name; weapon 4444 and the Helm at quality 2 have none, so they send an empty name
    // and 0. An unknown chest kind loses its name but keeps its count of 4, and material 2 falls
    // back to the name of its type with 30. Buff sends 0 although its count is 2.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"reward_type", "钻石"},      {"reward_name", "钻石"},
        {"reward_num", "100"},        {"reward1_type", "武器"},
        {"reward1_name", "M4"},       {"reward1_num", "1"},
        {"reward2_type", "武器"},     {"reward2_name", ""},
        {"reward2_num", "0"},         {"reward3_type", "宝箱"},
        {"reward3_name", "赤金宝箱"}, {"reward3_num", "3"},
        {"reward4_type", "宝箱"},     {"reward4_name", ""},
        {"reward4_num", "4"},         {"reward5_type", "装备"},
        {"reward5_name", "Helm"},     {"reward5_num", "6"},
        {"reward6_type", "装备"},     {"reward6_name", ""},
        {"reward6_num", "0"},         {"reward7_type", "武器皮肤"},
        {"reward7_name", "Scope"},    {"reward7_num", "1"},
        {"reward8_type", "武器配件"}, {"reward8_name", "武器配件"},
        {"reward8_num", "1"},         {"reward9_type", "材料"},
        {"reward9_name", "Ore"},      {"reward9_num", "20"},
        {"reward10_type", "材料"},    {"reward10_name", "材料"},
        {"reward10_num", "30"},       {"reward11_type", "Buff"},
        {"reward11_name", ""},        {"reward11_num", "0"},
        {"achieve_id", "9"},          {"status", "0"},
    };
    EXPECT_EQ(LastEventPairs(), expected);
}

TEST_F(QuestsManagerTest, FinishingAndClaimingEachSendTheAchieveEvent) {
    Quests(R"([{"Id": 9, "CompleteType": 0, "CompleteCount": 2, "CompleteParam1": -1, "CompleteParam2": -1,
                "Rewards": [{"Type": 0, "Count": 100}]}])");
    quests_.UpdateQuests();
    // infos keeps the pairs of the last event, so it is emptied to show that progress 1 of 2 sends
    // nothing.
    GameHelper::infos.clear();
    quests_.Check(CompleteType::NormalKill, 0, 0, 1);
    EXPECT_TRUE(GameHelper::infos.empty());
    quests_.Check(CompleteType::NormalKill, 0, 0, 1);
    EXPECT_EQ(LastEventPairs().back(), std::make_pair(std::string("status"), std::string("0")));
    ASSERT_TRUE(quests_.Reward(9, glm::vec3(0.0f)));
    EXPECT_THAT(LastEventPairs(),
                ElementsAre(Pair("reward_type", "钻石"), Pair("reward_name", "钻石"),
                            Pair("reward_num", "100"), Pair("achieve_id", "9"), Pair("status", "1")));
}

TEST(GetRewardNameTest, NamedTypesUseTheirTextOthersTheirOwnName) {
    EXPECT_EQ(GameHelper::GetRewardName(RewardType::Coin), "金币");
    EXPECT_EQ(GameHelper::GetRewardName(RewardType::WeaponSkin), "武器皮肤");
    EXPECT_EQ(GameHelper::GetRewardName(RewardType::Buff), "Buff");
    // Without a text of its own, a type gives its enumerator's name; 40 matches no enumerator and
    // gives the number.
    EXPECT_EQ(GameHelper::GetRewardName(RewardType::BattleShopNewWeaponProb), "BattleShopNewWeaponProb");
    EXPECT_EQ(GameHelper::GetRewardName(static_cast<RewardType>(40)), "40");
}

}  // namespace
}  // namespace game::test
