/*
 * Checks how the static UserData profile handles weapons and attachments: ownership, levels, the
 * loadout, what is fitted and the figures added up from it. The fixture writes small tables, loads
 * them, then loads a profile on top, so each test starts with weapon 1002 owned. Tests call
 * UserData and then read its public maps and lists directly. Saves are seen through the settings
 * store, and reports through the recorded analytics lines. As all this state is static, whatever a
 * test installs or appends has to be cleared between tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/profile/UserData.h"
#include "sdk/Analytics.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using W = WepaonWidgetType;

// SlotLimit is also the loadout key the selection tests expect: 0 for 1002, 1 for 1500, 2 for
// 1600. Weapon 1500 mixes two usable defaults with 99, which the attachment table lacks, and 0, so
// only 11 and 12 can end up fitted.
constexpr const char* kWeapons = R"([
    {"ID": 1002, "SlotLimit": 0},
    {"ID": 1500, "SlotLimit": 1, "SlotInfos": [
        {"Type": 0, "DefaultWidgetId": 11}, {"Type": 1, "DefaultWidgetId": 12},
        {"Type": 3, "DefaultWidgetId": 99}, {"Type": 2, "DefaultWidgetId": 0}]},
    {"ID": 1600, "SlotLimit": 2, "NoShowInLib": true},
    {"ID": 1700, "SlotLimit": 1, "SlotInfos": [{"Type": 1, "DefaultWidgetId": 0}]},
    {"ID": 1800, "SlotLimit": 1, "SlotInfos": [{"Type": 0, "DefaultWidgetId": 19},
                                               {"Type": 1, "DefaultWidgetId": 12}]}
])";

// 19 names a kind no weapon has.
constexpr const char* kWidgets = R"([
    {"Id": 11, "Type": 0, "Name": "Silencer", "Attack": 0.25, "BuffId": [1, 2]},
    {"Id": 12, "Type": 1, "Name": "Red dot", "Accuracy": 0.5, "BuffId": [7]},
    {"Id": 13, "Type": 1, "Name": "Scope", "Accuracy": 0.75},
    {"Id": 14, "Type": 2, "Name": "Drum", "Capacity": 5, "BulletInventory": 20, "BuffId": [2]},
    {"Id": 15, "Type": 4, "Name": "Tiger", "Attack": 0.5},
    {"Id": 19, "Type": 9, "Name": "Odd"}
])";

// Keeps the order of the input, so a match with ElementsAre checks the order of the widgets as
// well as their ids. Every pointer is dereferenced, so the list must hold no null.
std::vector<int> Ids(const std::vector<std::shared_ptr<WeaponWidgetInfo>>& widgets) {
    std::vector<int> ids;
    for (const auto& widget : widgets) ids.push_back(widget->Id);
    return ids;
}

/// A few weapons (one with default attachments, one hidden from the library, one whose defaults name
/// no attachment), the attachment table, one character, and a first-start profile in the memory store.
class UserDataWeaponsTest : public DataSetFixture {
protected:
    // The tables must be written before LoadStaticDatas reads them, and the default weapon id must
    // be set before LoadUserData builds the first-start profile that owns 1002. Both weapon tables
    // get the same text, so the rows are the same whichever one is read.
    void SetUp() override {
        DataSetFixture::SetUp();
        StaticDatas::DefaultUnlockedWeaponIds = {1002};
        Write("Datas/Actors", R"({"101": {"Id": 101, "WeaponId": 1002}})");
        Write("Datas/Weapons_A", kWeapons);
        Write("Datas/Weapons_B", kWeapons);
        Write("Datas/WeaponWidgetInfo", kWidgets);
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        UserData::BattleWeaponTrialLevel = nullptr;
        // Emptied after the load, so the exact matches in the tests see only the ids that the test
        // itself unlocked.
        UserData::NewUnlockWeaponIds.clear();
        UserData::NewWeaponNoBattleIds.clear();
        UserData::NewUnlockWidgetIds.clear();
    }

    // A trial hook set by one test would otherwise go on deciding weapon levels in whatever test
    // runs next in this process.
    void TearDown() override {
        UserData::BattleWeaponTrialLevel = nullptr;
        DataSetFixture::TearDown();
    }

    static size_t AnalyticsLines() { return GameHelper::AnalyticsSdk().Lines().size(); }
    static std::string LastAnalyticsLine() {
        auto lines = GameHelper::AnalyticsSdk().Lines();
        // Calling back() on an empty list is undefined, so no report at all reads as an empty
        // string and the substring checks fail normally.
        return lines.empty() ? "" : lines.back();
    }

    /// Marks an unsaved change, so a test can tell whether the full save ran.
    static void MarkUnsaved() {
        // The stored count has to go first. A test may mark twice, and the 4321 written by an
        // earlier save would make Saved() true before the next call has saved anything.
        UserData::Store().DeleteKey(Texts::DiamondCount);
        UserData::Diamond = 4321;
    }
    // A missing key reads as 0, so this turns true only once the in-memory 4321 has been written
    // to the store.
    static bool Saved() { return UserData::Store().GetInt(Texts::DiamondCount, 0) == 4321; }
};

TEST_F(UserDataWeaponsTest, UnlockWeaponGrantsAtLevelOneFitsDefaultsMarksNewAndReports) {
    // A level of 0 stored before the weapon is owned must be raised to 1 by the unlock.
    UserData::WeaponLevelDic[1500] = 0;
    UserData::UnlockWeapon(1500);

    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1002, 1500));
    EXPECT_EQ(UserData::WeaponLevelDic.at(1500), 1);
    EXPECT_THAT(UserData::NewUnlockWeaponIds, ElementsAre(1500));
    EXPECT_THAT(UserData::NewWeaponNoBattleIds, ElementsAre(1500));
    // Of the four defaults of 1500, the ones for kinds 3 and 2 drop out because 99 is not in the
    // attachment table and 0 names nothing.
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1500).WidgetSkinIds,
                ElementsAre(Pair(W::Muzzle, 11), Pair(W::Sight, 12)));
    EXPECT_THAT(LastAnalyticsLine(), HasSubstr("gt_weapon_unlock"));
    EXPECT_THAT(LastAnalyticsLine(), HasSubstr("\"weapon_id\":\"1500\""));
}

TEST_F(UserDataWeaponsTest, UnlockWeaponKeepsAHigherLevelAndGrantsUnlistedWeaponsWithoutMarks) {
    // Weapon 1600 is in the table, so it is marked new, and its stored 7 is above the starting
    // level and stays. Weapon 4242 has no row: it is owned at level 1 but gets neither a mark nor
    // a fitting record.
    UserData::WeaponLevelDic[1600] = 7;
    UserData::UnlockWeapon(1600);
    UserData::UnlockWeapon(4242);

    EXPECT_EQ(UserData::WeaponLevelDic.at(1600), 7);
    EXPECT_EQ(UserData::WeaponLevelDic.at(4242), 1);
    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1002, 1600, 4242));
    EXPECT_THAT(UserData::NewUnlockWeaponIds, ElementsAre(1600));
    EXPECT_FALSE(UserData::WeaponWidgetDynamicDataDic.contains(4242));
}

TEST_F(UserDataWeaponsTest, UnlockingAnOwnedWeaponChangesNothingAndReportsNothing) {
    // The 0 is a probe. An unlock that went on past the ownership check would raise it to 1.
    UserData::WeaponLevelDic[1002] = 0;
    const size_t before = AnalyticsLines();
    UserData::UnlockWeapon(1002);

    EXPECT_EQ(AnalyticsLines(), before);
    EXPECT_THAT(UserData::UnlockedWeaponIds, ElementsAre(1002));
    EXPECT_EQ(UserData::WeaponLevelDic.at(1002), 0);
    EXPECT_THAT(UserData::NewUnlockWeaponIds, ElementsAre());
}

TEST_F(UserDataWeaponsTest, DefaultAttachmentsReplaceTheirKindOnlyAndAreNotGranted) {
    // Starts with another sight and a skin already fitted, so the test can tell replacing one kind
    // from rebuilding the whole record.
    UserData::WeaponWidgetDynamicDataDic[1500] = {1500, {{W::Sight, 13}, {W::Skin, 15}}};
    UserData::AddWeaponDefaultWidget(1500);
    // A default the table does not list still makes the record, but fits nothing.
    UserData::AddWeaponDefaultWidget(1700);

    // Sight goes from 13 to 12 and keeps its first place, the skin is untouched, and the muzzle,
    // new to the record, is added at the end.
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1500).WidgetSkinIds,
                ElementsAre(Pair(W::Sight, 12), Pair(W::Skin, 15), Pair(W::Muzzle, 11)));
    // Fitting a default does not make the player own it. Code that reads fittings checks ownership
    // separately, so 11 stays unowned here.
    EXPECT_FALSE(UserData::IsWidgetUnlocked(11));
    EXPECT_FALSE(UserData::WeaponWidgetDynamicDataDic.contains(1700));
    EXPECT_FALSE(UserData::WeaponWidgetDynamicDataDic.contains(1002));
}

TEST_F(UserDataWeaponsTest, AnAttachmentOfAnUnknownKindIsNeverFittedSoTheFittingsStillLoad) {
    engine::LogCapture log;
    UserData::AddWeaponDefaultWidget(1800);
    // Both ids are owned before the change below, so 19 is turned away for its kind and not for
    // lack of ownership.
    UserData::UnlockWidget(19);
    UserData::UnlockWidget(12);
    UserData::ChangeWeaponWidget(1800, static_cast<WepaonWidgetType>(9), 19);

    EXPECT_TRUE(log.Contains("19", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("attachment kind 9 does not exist", engine::LogLevel::Warning));
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1800).WidgetSkinIds, ElementsAre(Pair(W::Sight, 12)));
    // The save and the next load keep what was fitted.
    UserData::SaveUserData();
    // Memory is emptied between the save and the load, so the record found afterwards can only
    // have come from the store.
    UserData::WeaponWidgetDynamicDataDic.clear();
    UserData::LoadUserData();
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1800).WidgetSkinIds, ElementsAre(Pair(W::Sight, 12)));
}

// Levels are capped at 100, but one already above the cap is not pulled down: 120 plus 5 stays
// 120. A weapon without a stored level counts from 0, so adding 5 gives 5. The case 50 plus
// INT_MAX does not fit in an int, so the cap must be applied without forming that sum in one.
TEST_F(UserDataWeaponsTest, WeaponLevelUpStopsAtTheMaximum) {
    struct Case {
        std::optional<int> stored;
        int add;
        int expected;
    };
    const Case cases[] = {
        {98, 5, 100},  {100, 5, 100},      {std::nullopt, 5, 5}, {std::nullopt, 500, 100},
        {120, 5, 120}, {50, INT_MAX, 100},
    };
    for (const Case& c : cases) {
        UserData::WeaponLevelDic.clear();
        // An empty optional leaves the weapon out of the map altogether, which is a different case
        // from a stored 0.
        if (c.stored) UserData::WeaponLevelDic[1500] = *c.stored;
        UserData::WeaponLevelUp(1500, c.add);
        EXPECT_EQ(UserData::WeaponLevelDic.at(1500), c.expected) << c.stored.value_or(-1) << " + " << c.add;
    }
}

// The expected order of decisions is the trial level first, then 0 for a weapon without a table
// row, then 1 for one hidden from the library, and last the stored level, or 0 if there is none.
// The stored 30 of weapon 1600 and the 9 of 4242 are there to show that they are passed over.
TEST_F(UserDataWeaponsTest, WeaponLevelComesFromTheTrialTheTableOrTheStore) {
    UserData::WeaponLevelDic = {{1500, 50}, {1600, 30}, {4242, 9}};
    EXPECT_EQ(UserData::GetWeaponLevel(1500), 50);
    EXPECT_EQ(UserData::GetWeaponLevel(1600), 1);  // hidden from the library
    EXPECT_EQ(UserData::GetWeaponLevel(4242), 0);  // not in the table
    EXPECT_EQ(UserData::GetWeaponLevel(1700), 0);  // no stored level

    // A weapon on trial fights at the trial level, even one owned higher or missing from the table.
    UserData::BattleWeaponTrialLevel = [](int id) -> std::optional<int> {
        if (id == 1500 || id == 4242) return 3;
        // No value means the weapon is not on trial and the usual rules apply, which is why 1600
        // still reads 1 below.
        return std::nullopt;
    };
    EXPECT_EQ(UserData::GetWeaponLevel(1500), 3);
    EXPECT_EQ(UserData::GetWeaponLevel(4242), 3);
    EXPECT_EQ(UserData::GetWeaponLevel(1600), 1);
}

TEST_F(UserDataWeaponsTest, SlotWeaponTakesOwnedListedWeaponsAndAlwaysSaves) {
    UserData::UnlockWeapon(1500);
    // Owned but without a table row, so the refusal in the loop below rests on the table alone.
    UserData::UnlockWeapon(4242);
    UserData::CharacterInventorys = {{0, 1002}};

    for (int unusable : {1600, 4242}) {  // not owned; not in the table
        // Marked again on each pass, because the save in the first pass would otherwise answer for
        // the second.
        MarkUnsaved();
        UserData::UpdateSlotWeapon(1, unusable);
        EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(0, 1002))) << unusable;
        EXPECT_TRUE(Saved()) << unusable;
    }
    UserData::UpdateSlotWeapon(1, 1500);
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(0, 1002), Pair(1, 1500)));
}

TEST_F(UserDataWeaponsTest, SelectedWeaponIsTheOnlyOneInTheLoadout) {
    UserData::CharacterInventorys = {{0, 1002}, {1, 1500}};
    // The old loadout is dropped and the weapon goes in under its own SlotLimit, 2 for 1600.
    // Ownership is not asked for here, unlike in UpdateSlotWeapon.
    UserData::UpdateSelectedWeapon(1600);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1600);
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(2, 1600)));

    // Without a table row there is no slot to put the weapon in, so it becomes the selected one
    // while the loadout ends up empty.
    UserData::UpdateSelectedWeapon(4242);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 4242);
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre());

    // Falls back to the WeaponId of the selected character's row, 1002, which goes into slot 0.
    UserData::UnequipWeapon();
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1002);
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(0, 1002)));
}

TEST_F(UserDataWeaponsTest, UnequipWithACharacterMissingFromTheTableKeepsTheWeapon) {
    UserData::UpdateSelectedWeapon(1500);
    // The selection accepts an id that has no row in the actor table, so the missing row is first
    // noticed when UnequipWeapon looks up the character's weapon.
    UserData::UpdateSelectedActor(999);
    engine::LogCapture log;
    UserData::UnequipWeapon();

    EXPECT_EQ(UserData::SelectedActorId, 999);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1500);
    EXPECT_THAT(UserData::CharacterInventorys, ElementsAre(Pair(1, 1500)));
    EXPECT_TRUE(log.Contains("999", engine::LogLevel::Warning));
}

TEST_F(UserDataWeaponsTest, UnlockWidgetRecordsOwnershipOnceAndMarksListedOnes) {
    UserData::UnlockedWidgetIds.clear();
    // The second 11 must add neither an entry nor a mark. Id 777 is not in the attachment table,
    // so it is owned without being marked new.
    for (int id : {11, 11, 777}) UserData::UnlockWidget(id);

    EXPECT_THAT(UserData::UnlockedWidgetIds, ElementsAre(11, 777));
    EXPECT_THAT(UserData::NewUnlockWidgetIds, ElementsAre(11));
    EXPECT_TRUE(UserData::IsWidgetUnlocked(777));
    EXPECT_FALSE(UserData::IsWidgetUnlocked(12));
    // Owning 11 does not fit it, although it is the default muzzle of 1500.
    EXPECT_FALSE(UserData::WeaponWidgetDynamicDataDic.contains(1500));
}

TEST_F(UserDataWeaponsTest, ChangeWeaponWidgetFitsOwnedAttachmentsClearsOthersAndSaves) {
    UserData::UnlockWidget(13);
    UserData::UnlockWidget(777);

    MarkUnsaved();
    UserData::ChangeWeaponWidget(1500, W::Sight, 13);
    EXPECT_TRUE(Saved());
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1500).WidgetSkinIds, ElementsAre(Pair(W::Sight, 13)));
    EXPECT_EQ(UserData::WeaponWidgetDynamicDataDic.at(1500).WeaponId, 1500);
    // The report carries a display label for the kind and the Name from the attachment table, so
    // an id without a row has no name to send.
    const std::string growup = LastAnalyticsLine();
    EXPECT_THAT(growup, HasSubstr("gt_weapon_growup"));
    EXPECT_THAT(growup, HasSubstr("\"slot_type\":\"瞄具\""));
    EXPECT_THAT(growup, HasSubstr("\"part_name\":\"Scope\""));

    // An owned id the table does not list is fitted without a report.
    const size_t before = AnalyticsLines();
    UserData::ChangeWeaponWidget(1500, W::Grip, 777);
    EXPECT_EQ(AnalyticsLines(), before);

    MarkUnsaved();
    // Id 0 is not owned, so the sight is taken off. Only that kind is cleared, and the grip fitted
    // above stays.
    UserData::ChangeWeaponWidget(1500, W::Sight, 0);
    EXPECT_TRUE(Saved());
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1500).WidgetSkinIds, ElementsAre(Pair(W::Grip, 777)));

    // Taking off from a weapon without a record still makes its record.
    UserData::ChangeWeaponWidget(1700, W::Muzzle, 12);
    // Calling at() throws for a missing key, so reading an empty list here also proves that the
    // record was made.
    EXPECT_THAT(UserData::WeaponWidgetDynamicDataDic.at(1700).WidgetSkinIds, ElementsAre());
}

/// Weapon 1500 with a muzzle, an unowned sight, a magazine, a skin and an owned grip the table does
/// not list.
class FittedWidgetsTest : public UserDataWeaponsTest {
protected:
    // The base set-up loads the profile, so the lists below must be filled after it or the load
    // could replace them.
    void SetUp() override {
        UserDataWeaponsTest::SetUp();
        UserData::UnlockedWidgetIds = {11, 14, 15, 777};
        UserData::WeaponWidgetDynamicDataDic[1500] = {
            1500, {{W::Skin, 15}, {W::Muzzle, 11}, {W::Sight, 12}, {W::Magazine, 14}, {W::Grip, 777}}};
    }
};

TEST_F(FittedWidgetsTest, ListsSeparateAttachmentsFromSkinsInFittingOrderAndSkipUnownedOrUnlisted) {
    // Fitting order is skin, muzzle, sight, magazine, grip. The skin belongs to the other list, 12
    // is not owned and 777 has no row, which leaves 11 and 14.
    EXPECT_THAT(Ids(UserData::GetWeaponWidgets(1500)), ElementsAre(11, 14));
    EXPECT_THAT(Ids(UserData::GetWeaponWidgetSkins(1500)), ElementsAre(15));
    // Widget 11 gives 1 and 2, and 14 gives 2 again. Repeats are kept, and the 7 of the unowned
    // sight is missing.
    EXPECT_THAT(UserData::GetWeaponWidgetBuffIds(1500), ElementsAre(1, 2, 2));
    EXPECT_THAT(UserData::GetWeaponWidgets(1002), ElementsAre());
    EXPECT_THAT(UserData::GetWeaponWidgetBuffIds(1002), ElementsAre());
}

TEST_F(FittedWidgetsTest, AttachmentOfOneKindIsNullUnlessOwnedAndListed) {
    struct Case {
        int weapon;
        WepaonWidgetType type;
        int expected;  // 0 for null
    };
    const Case cases[] = {
        {1500, W::Muzzle, 11}, {1500, W::Skin, 15},  {1500, W::Sight, 0},
        {1500, W::Grip, 0},    {1002, W::Muzzle, 0},
    };
    // Leaves the magazine kind empty, so the last check asks for a kind with no entry at all.
    UserData::WeaponWidgetDynamicDataDic[1500].WidgetSkinIds.erase(W::Magazine);
    UserData::UnlockedWidgetIds.push_back(0);  // an owned 0 still finds nothing for an empty kind
    for (const Case& c : cases) {
        auto widget = UserData::GetWeaponWidgetInfoByType(c.weapon, c.type);
        EXPECT_EQ(widget ? widget->Id : 0, c.expected) << c.weapon << " kind " << static_cast<int>(c.type);
    }
    EXPECT_EQ(UserData::GetWeaponWidgetInfoByType(1500, W::Magazine), nullptr);
}

TEST_F(FittedWidgetsTest, AttributeFactorSumsTheOwnedListedAttachments) {
    struct Case {
        WeaponWidgetAttrType type;
        float expected;
    };
    // Attack is 0.25 from the muzzle plus 0.5 from the skin, so skins count here although
    // GetWeaponWidgets leaves them out. Accuracy is 0 because the sight is fitted but not owned,
    // and a value outside the enum also gives 0.
    const Case cases[] = {
        {WeaponWidgetAttrType::Attack, 0.75f},         {WeaponWidgetAttrType::Accuracy, 0.0f},
        {WeaponWidgetAttrType::Capacity, 5.0f},        {WeaponWidgetAttrType::BulletInventory, 20.0f},
        {WeaponWidgetAttrType::ReloadSpeed, 0.0f},     {WeaponWidgetAttrType::ZoomRatio, 0.0f},
        {static_cast<WeaponWidgetAttrType>(42), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UserData::GetWeaponWidgetAttrFactor(1500, c.type), c.expected)
            << static_cast<int>(c.type);
    }
    EXPECT_EQ(UserData::GetWeaponWidgetAttrFactor(1002, WeaponWidgetAttrType::Attack), 0.0f);
    // Owning the sight makes it count.
    UserData::UnlockWidget(12);
    // The sight was never fitted again, so ownership is checked when the factor is read and not
    // when the attachment is fitted.
    EXPECT_FLOAT_EQ(UserData::GetWeaponWidgetAttrFactor(1500, WeaponWidgetAttrType::Accuracy), 0.5f);
}

}  // namespace
}  // namespace game::test
