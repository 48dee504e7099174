/*
 * Loads the saved player profile from a key-value settings store into the static fields of
 * UserData, reconciles it with the game's tables, and writes it back. LoadUserData reads the keys
 * in a fixed order, because later defaults and loaders depend on fields filled earlier, such as
 * the passed map and the list of owned weapons. The tables of GameDataManager and StaticDatas have
 * to be filled before that, since records whose id is not in its table are dropped. Start then
 * brings the quests up to date, and SaveUserData copies the fields to the store and flushes once.
 * Both writers refuse to run until a load has begun.
 */
#include "game/data/profile/UserData.h"

#include <algorithm>
#include <string>

#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/GameDataManager.h"
#include "game/data/GuideStaticData.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/RewardInfo.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/ProfileTime.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/SettingsStoreJson.h"

namespace game {

namespace {

// Not owned: whoever passes a store to UseStore keeps it alive for as long as it is in use. Null
// selects the fallbacks in Store.
engine::SettingsStore* chosenStore = nullptr;
// Set when the load starts: until then nothing of the profile in memory came from the store.
bool loaded = false;

// Readers of the stored kinds; each gives the default for an absent key.
int Int(const char* key, int def) {
    return UserData::Store().GetInt(key, def);
}

// Flags are kept as integers: SetFlag writes 1 or 0, and any stored value other than 0 reads as
// true.
bool Flag(const char* key, bool def) {
    return UserData::Store().GetInt(key, def ? 1 : 0) != 0;
}

// A date or a time in seconds that does not read back (damaged, or written in another form) is repaired
// to the first-start value, with a warning naming the key.
double Date(const char* key, double def) {
    auto& store = UserData::Store();
    // An absent key is the normal case of a first start, so it gives the default without the
    // warning that unreadable text causes.
    if (!store.HasKey(key)) return def;
    const std::string text = store.GetString(key, "");
    if (auto date = ProfileTime::ParseDate(text)) return *date;
    engine::Log::Warning("Profile: the stored {0} '{1}' is not a date; it is repaired to its default", key,
                         text);
    return def;
}

// The counterpart of SetSeconds. Dates and seconds go through different ProfileTime formats, so a
// key has to be read by the reader that matches its writer.
double Seconds(const char* key, double def) {
    auto& store = UserData::Store();
    if (!store.HasKey(key)) return def;
    const std::string text = store.GetString(key, "");
    if (auto seconds = ProfileTime::ParseSeconds(text)) return *seconds;
    engine::Log::Warning("Profile: the stored {0} '{1}' is not a number; it is repaired to its default", key,
                         text);
    return def;
}

// The default stands in for an absent key, a stored "null" and text that does not parse alike.
// Called with the key alone, it gives an empty container.
template <class T>
T Json(const char* key, T def = T{}) {
    auto value = SettingsStoreJson::GetObject<T>(UserData::Store(), key);
    return value ? std::move(*value) : std::move(def);
}

void SetInt(const char* key, int value) {
    UserData::Store().SetInt(key, value);
}
void SetFlag(const char* key, bool value) {
    UserData::Store().SetInt(key, value ? 1 : 0);
}
// Writes the text form that Date parses. A key moved from this to SetSeconds would need its reader
// changed as well.
void SetDate(const char* key, double value) {
    UserData::Store().SetString(key, ProfileTime::FormatDate(value));
}
void SetSeconds(const char* key, double value) {
    UserData::Store().SetString(key, ProfileTime::FormatSeconds(value));
}
template <class T>
void SetJson(const char* key, const T& value) {
    // A container that cannot be written is skipped; the others are still written.
    SettingsStoreJson::SetObject(UserData::Store(), key, value);
}

// A linear search that the loaders run before appending, which keeps an id already in the list
// from being added again.
bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Map indices whose unlock rewards the profile owns: 0 to one past the highest passed map.
template <class F>
void ForEachOpenUnlock(F&& visit) {
    if (!GameDataManager::BigMapUnlockRewards) return;
    const auto& unlocks = *GameDataManager::BigMapUnlockRewards;
    // With PassedBigMapIndex at -1 only index 0 is visited; at 2 the walk covers 0 to 3. The size
    // check ends it at the table's end once the last map is passed. PassedBigMapIndex must be
    // loaded before this runs.
    for (int i = 0; i <= UserData::PassedBigMapIndex + 1 && i < static_cast<int>(unlocks.size()); ++i) {
        if (unlocks[i]) visit(*unlocks[i]);
    }
}

// Collects the ids first and erases them afterwards, because erasing inside the range-for could
// invalidate the iterator it is walking with.
template <class Map, class Keep>
void RemoveUnless(Map& map, Keep&& keep) {
    std::vector<int> gone;
    for (const auto& [id, value] : map) {
        if (!keep(id)) gone.push_back(id);
    }
    for (int id : gone) map.erase(id);
}

}  // namespace

// Changes only where later reads and writes go. Fields already loaded keep their values, and
// passing null brings the fallbacks of Store back.
void UserData::UseStore(engine::SettingsStore* store) {
    chosenStore = store;
}

// Picks the store on each call: the one set by UseStore, else the running application's settings,
// else a store in memory. Callers therefore need no null check, even with no application running.
engine::SettingsStore& UserData::Store() {
    if (chosenStore) return *chosenStore;
    if (auto* app = engine::App::Current()) return app->Settings();
    // Static, so that all calls without an application share one store and a value written by one
    // is found by the next.
    static std::unique_ptr<engine::SettingsStore> memoryOnly = engine::SettingsStore::OpenInMemory();
    return *memoryOnly;
}

bool UserData::IsLoaded() {
    return loaded;
}

// Guards SaveUserData and RefreshDailyData, which give up when this returns false. The argument
// serves only to name the refused call in the log.
bool UserData::MayWrite(const char* write) {
    if (loaded) return true;
    engine::Log::Error(
        "Profile: refused {}: the profile was not loaded in this run, so it would put defaults over the "
        "stored save",
        write);
    return false;
}

// Clears the flag alone; the profile fields and the chosen store stay as they are. Until the next
// LoadUserData the writers refuse again.
void UserData::ResetForTests() {
    loaded = false;
}

// Fills every field from its key or a default and then repairs the containers. The order matters:
// the actor comes before the weapon default, the passed map before the unlock rewards, and the
// chest counts before the daily refresh.
void UserData::LoadUserData() {
    // Set before anything is read, because RefreshDailyData further down asks MayWrite and would
    // otherwise be refused in the middle of the load.
    loaded = true;
    const double now = ProfileTime::Now();
    const double yesterday = ProfileTime::YesterdayMidnight(now);

    IsNewUser = Flag(Texts::PPKey_IsNewUser, true);
    // Without a stored date the profile registers now, so the day check below leaves a first start
    // as a new user. A profile registered on an earlier calendar day loses the flag.
    RegisterTime = Date(Texts::PPKey_RegisterTime, now);
    if (IsNewUser && ProfileTime::Day(RegisterTime) != ProfileTime::Day(now)) IsNewUser = false;

    // Defaulting to yesterday makes a first start count as a new day, so both the daily refresh
    // below and the daily quest reset treat it like any other change of day.
    LastLoginDate = Date(Texts::PPKey_LastLoginDate, yesterday);
    CurrentLoginDate = now;
    LastLoginRewardData = Date(Texts::PPKey_LastLoginRewardData, yesterday);
    LoginRewardTimes = Int(Texts::PPKey_LoginRewardTimes, 0);

    UserLevel = Int(Texts::PPKey_UserLevel, 1);
    UserLevelSurplusExp = Int(Texts::PPKey_UserLevelSurplusExp, 0);
    Diamond = Int(Texts::DiamondCount, 0);

    EnableVoice = Flag(Texts::IsEnableVoice, true);
    EnableShake = Flag(Texts::IsEnableShake, true);
    // Unlike the two flags above, the default comes from the configuration, which is why
    // SaveUserData writes this key only under a condition.
    EnableSound = Flag(Texts::IsEnableSound, StaticDatas::IsEnableSound);
    // Has no key in the store: each load sets it to true and SaveUserData does not write it.
    IsCenterCrosshair = true;
    UserData::IsGDPRAgreed = Flag(Texts::IsGDPRAgreed, false);

    // Read before the weapon, because the actor's own weapon is the default for the selected one.
    SelectedActorId = Int(Texts::PPKey_SelectedActorId, StaticDatas::DefaultActorId);
    int actorWeapon = 0;
    if (GameDataManager::ActorInfos) {
        auto it = GameDataManager::ActorInfos->find(SelectedActorId);
        // A stored actor missing from the table leaves no weapon default rather than failing the load.
        if (it != GameDataManager::ActorInfos->end() && it->second) actorWeapon = it->second->WeaponId;
    }
    // The actor's weapon counts only while no selection is stored. Without an actor table or a
    // matching row the default stays 0.
    CurrentSelectedWeaponId = Int(Texts::PPKey_SelectedWeaponId, actorWeapon);

    LastEarningCycleTime = Seconds(Texts::PPKey_LastEarningCycleTime, now);
    GrandTotalEarning = Int(Texts::PPKey_GrandTotalEarning, 0);
    UserData::IsNewRateShown = Flag(Texts::IsNewRateShown, false);
    UserData::NewRatePanelShowTimes = Int(Texts::NewRatePanelShowTimes, 0);

    // -1 stands for no map passed, which makes index 0 the first open one.
    PassedBigMapIndex = Int(Texts::PPKey_PassedBigMapIndex, -1);
    const auto& maps = GameDataManager::BigMapInfos();
    const int mapCount = maps ? static_cast<int>(maps->size()) : 0;
    // The open map is the one after the last passed, held to the end of the list. With 10 maps, -1
    // passed gives 0, 4 gives 5, and 9 gives min(10, 9) = 9. With no maps at all the result is -1.
    OpenBigMapIndex = std::min(PassedBigMapIndex + 1, mapCount - 1);

    TotalNormalKillEnemyCount = Int(Texts::PPKey_TotalNormalKillEnemyCount, 0);
    TotalHeadKillEnemyCount = Int(Texts::PPKey_TotalHeadKillEnemyCount, 0);
    TotalGetDiamondCount = Int(Texts::PPKey_TotalGetDiamondCount, 0);
    SelectedBigMapIndex = Int(Texts::PPKey_SelectedBigMapIndex, 0);
    ContinuousDeathTimes = Int(Texts::PPKey_ContinuousDeathTimes, 0);
    currentItemUniqueId = Int(Texts::PPKey_currentItemUniqueId, 0);

    // The key is spelled differently from the field, but SaveUserData uses the same one. Renaming
    // it on either side would lose the stored choice.
    IsAutoScope = Flag(Texts::PPKey_IsAutoScore, StaticDatas::DefaultAUTOScope);

    IsFirstLowChest = Flag(Texts::PPKey_IsFirstLowChest, true);
    HasOwnedEquip = Flag(Texts::PPKey_HasOwnedEquip, false);
    HasOpenedHighChest = Flag(Texts::PPKey_HasOpenedHighChest, false);
    NeverScopeBattle = Flag(Texts::PPKey_NeverScopeBattle, true);
    GuideBattleResultOver = Flag(Texts::PPKey_GuideBattleResultOver, false);

    // Used only as a default for the key below: a profile that already has progress but lacks the
    // key counts as having entered the guide battle. It needs the level, the surplus experience
    // and the open map read above.
    const bool brandNew = OpenBigMapIndex == 0 && UserLevel == 1 && UserLevelSurplusExp == 0;
    HasEnteredGuideBattle = Flag(Texts::PPKey_HasEnteredGuideBattle, !brandNew);

    // The language chosen in the settings counts only once the player chose one; else the device's.
    HasChangeLanguage = Flag(Texts::PPKey_HasChangeLanguage, false);
    CurrentLanguage = Int(Texts::PPKey_CurrentLanguage, SystemLanguage());
    if (!HasChangeLanguage) CurrentLanguage = SystemLanguage();
    // Holds the raw system code, while GameLanguage gets the converted value. Both are set before
    // SyncLanguages, so that it runs with the new language in place.
    GameDataManager::CurrentLanguage = CurrentLanguage;
    GameDataManager::GameLanguage = ConvertLanguage(CurrentLanguage);
    GameDataManager::SyncLanguages();
    // Overrides a stored false: once the open map is past index 0, the guide result counts as
    // done.
    if (OpenBigMapIndex > 0) GuideBattleResultOver = true;

    LoadGuideInfoDic();
    LoadTalentLevelDic();
    LoadChestRemainTimes();

    // Must follow LoadChestRemainTimes, since the refresh raises the chest counts held in memory.
    // Run earlier, it would work from the fields' previous values and write those over the stored
    // counts. Only the calendar day is compared, so a second start on the same day changes
    // nothing.
    if (ProfileTime::Day(LastLoginDate) != ProfileTime::Day(CurrentLoginDate)) RefreshDailyData();

    LoadLevelPassWaveDic();
    LoadLevelPassLevelDic();
    LoadLevelPassInfoDic();
    LoadEquipDatas();
    LoadEquipLevelItems();
    LoadWeaponWidgetDatas();
    LoadUnlockedWidgets();
    // Comes before LoadWeaponLevelDic, which walks UnlockedWeaponIds. The other way round, weapons
    // first added here would be left without a level.
    LoadWeaponOwnedList();
    LoadWeaponLevelDic();
    LoadTalentStudyDic();
    LoadSecretMissionStartTimeDic();
    LoadSecretMissionUnlockInfo();

    // Saved as the enumerator's integer, so the numeric values of the enum are part of the save
    // format and reordering them would change the meaning of stored profiles.
    UserData::EquipSortType = static_cast<game::EquipSortType>(Int(Texts::PPKey_EquipSortType, 0));
    NewWeaponNoBattleIds = Json<std::vector<int>>(Texts::PPKey_NewWeaponNoBattleIds);
    NewUnlockWeaponIds = Json<std::vector<int>>(Texts::PPKey_NewUnlockWeaponIds);
    NewUnlockWidgetIds = Json<std::vector<int>>(Texts::PPKey_NewUnlockWidgetIds);
    NewEquipIds = Json<std::vector<int>>(Texts::PPKey_NewEquipIds);

    QuestsDynamicInfoDic = Json<OrderedMap<int, QuestsDynamicInfo>>(Texts::PPKey_QuestsDynamicInfoDic);
    // Drops records of quests that are no longer in the table. The rest are linked to their table
    // rows later, by the quest update that Start runs.
    RemoveUnless(QuestsDynamicInfoDic,
                 [](int id) { return GameDataManager::QuestsStaticDataDic.contains(id); });

    // The default set of weapons applies only when the key is absent or unreadable. A stored empty
    // map is a valid value and stays empty.
    auto inventory =
        SettingsStoreJson::GetObject<OrderedMap<int, int>>(Store(), Texts::PPKey_CharacterInventorysDict);
    CharacterInventorys = inventory ? std::move(*inventory) : StaticDatas::DefaultWeaponIdDic;

    // Derived on each load and not saved: level 1 gives 2 points, level 10 gives 11.
    CurrentTalentPoint = UserLevel + 1;
    EnterLevelTimes = Json<OrderedMap<int, int>>(Texts::PPKey_EnterLevelTimes);
    WatchUFOTimes = Int(Texts::PPKey_WatchUFOTimes, 0);
}

// Merges the saved guide steps with the table: adds the missing steps, drops those the table
// lacks, and works out again which are active. Of the saved states only Finished is carried over;
// Active and Deactive follow from the predecessors.
void UserData::LoadGuideInfoDic() {
    const auto& steps = StaticDatas::GuideStaticDatas();
    auto fresh = [](const std::shared_ptr<GuideStaticData>& step) {
        GuideInfo info;
        info.Id = step->Id;
        // A PreId below 1 means that the step has no predecessor, so it is open from the start;
        // the others wait.
        info.GuideState = step->PreId < 1 ? GuideState::Active : GuideState::Deactive;
        info.StaticData = step;
        return info;
    };
    GuideInfoDic = Json<OrderedMap<int, GuideInfo>>(Texts::PPKey_GuideInfoDic);
    // With no saved steps nothing can be finished, so the fresh states already hold and the walk
    // below is not needed.
    if (GuideInfoDic.empty()) {
        for (const auto& step : steps) {
            if (step) GuideInfoDic[step->Id] = fresh(step);
        }
        return;
    }
    for (const auto& step : steps) {
        if (!step) continue;
        auto it = GuideInfoDic.find(step->Id);
        if (it != GuideInfoDic.end()) {
            // Points the record at the current table row, whose PreId and ClosedByIdOnInit the
            // walk below reads.
            it->second.StaticData = step;
        } else {
            GuideInfoDic[step->Id] = fresh(step);
        }
    }
    // Has to run before the walk below, which dereferences StaticData without a check. Once the
    // steps unknown to the table are gone, each remaining record was linked or created from a row
    // just above.
    RemoveUnless(GuideInfoDic, [&](int id) {
        return std::any_of(steps.begin(), steps.end(),
                           [&](const auto& step) { return step && step->Id == id; });
    });
    // An id without a record counts as not finished, so a ClosedByIdOnInit that names no step
    // closes nothing.
    auto finished = [](int id) {
        auto it = GuideInfoDic.find(id);
        return it != GuideInfoDic.end() && it->second.GuideState == GuideState::Finished;
    };
    // In map order: a step finished earlier in this walk counts as finished for the steps after it.
    for (auto& [id, info] : GuideInfoDic) {
        if (info.GuideState == GuideState::Finished) continue;
        // Starts from Deactive and opens the step only if its predecessor is finished, or if it
        // has none. A predecessor id of 1 or more that has no record leaves the step closed.
        info.GuideState = GuideState::Deactive;
        const int pre = info.StaticData->PreId;
        if (GuideInfoDic.contains(pre)) {
            if (finished(pre)) info.GuideState = GuideState::Active;
        } else if (pre < 1) {
            info.GuideState = GuideState::Active;
        }
        // A step that has just opened is finished at once if the step named by ClosedByIdOnInit is
        // finished. Say 1 is finished, 2 follows 1 and is closed by 1, and 3 follows 2: walked in
        // that order, 2 becomes Finished and 3 opens in the same pass.
        if (info.GuideState == GuideState::Active && finished(info.StaticData->ClosedByIdOnInit)) {
            info.GuideState = GuideState::Finished;
        }
    }
}

void UserData::LoadTalentLevelDic() {
    TalentLevelDic = Json<OrderedMap<int, int>>(Texts::PPKey_TalentTrainingDic);
    // The sum of all talent levels, not saved: levels 2 and 3 give 5. It is reset first because
    // the field is static, and a second load would otherwise add to the old sum.
    TalentBuyTimes = 0;
    for (const auto& [id, level] : TalentLevelDic) TalentBuyTimes += level;
}

// Without stored values each chest starts with its full daily allowance, so these counts must be
// in place before RefreshDailyData compares them with the same limits.
void UserData::LoadChestRemainTimes() {
    RemainDiamondChestTimes =
        Int(Texts::PPKey_RemainDiamondChestTimes, StaticDatas::DiamondChestMaxTimesOneDay);
    LastOpenDiamondChestTime = Seconds(Texts::PPKey_LastOpenDiamondChestTime, 0.0);
    TotalOpenDiamondChestTimes = Int(Texts::PPKey_TotalOpenDiamondChestTimes, 0);
    RemainLowChestTimes = Int(Texts::PPKey_RemainLowChestTimes, StaticDatas::LowChestMaxTimesOneDay);
    LastOpenLowChestTime = Seconds(Texts::PPKey_LastOpenLowChestTime, 0.0);
    TotalOpenLowChestTimes = Int(Texts::PPKey_TotalOpenLowChestTimes, 0);
    // The high chest's two times default to the moment of loading, while the other chests' last
    // opening defaults to 0.
    const double now = ProfileTime::Now();
    RemainHighChestTimes = Int(Texts::PPKey_RemainHighChestTimes, StaticDatas::HighChestMaxTimesOneDay);
    RemainHighChestFreeTimes = Int(Texts::PPKey_RemainHighChestFreeTimes, 0);
    LastOpenHighChestTime = Seconds(Texts::PPKey_LastOpenHighChestTime, now);
    IsHighChestRecoverTimer = Flag(Texts::PPKey_IsHighChestRecoverTimer, true);
    LastHighChestNoFreeTime = Seconds(Texts::PPKey_LastHighChestNoFreeTime, now);
    HighChestADProbTimes = Int(Texts::PPKey_HighChestADProbTimes, 0);
    TotalOpenHighChestTimes = Int(Texts::PPKey_TotalOpenHighChestTimes, 0);
}

// The read replaces the whole map, so the update comes after it; entries put in earlier would be
// lost.
void UserData::LoadLevelPassWaveDic() {
    LevelPassWaveDic = Json<OrderedMap<int, int>>(Texts::PPKey_LevelPassWaveCount);
    UpdateLevelPassWave();
}

void UserData::LoadLevelPassLevelDic() {
    LevelPassLevelDic = Json<OrderedMap<int, int>>(Texts::PPKey_LevelPassLevelCount);
}

// Counts and times lie under separate keys, so if one is damaged it becomes empty while the other
// still loads.
void UserData::LoadLevelPassInfoDic() {
    LevelPassCountDic = Json<OrderedMap<int, int>>(Texts::PPKey_LevelPassCount);
    LevelPassTimeDic = Json<OrderedMap<int, int>>(Texts::PPKey_LevelPassTime);
}

// Only AllEquipDic is stored. The equipped and unequipped maps are cleared so that nothing from an
// earlier load stays in them when UpdateEquipedEquip runs.
void UserData::LoadEquipDatas() {
    AllEquipDic = Json<OrderedMap<int, EquipDynamicData>>(Texts::PPKey_AllEquipDic);
    EquipedEquipDic.clear();
    UnequipedEquipDic.clear();
    UpdateEquipedEquip();
}

void UserData::LoadEquipLevelItems() {
    EquipLevelUpItemDic = Json<OrderedMap<int, int>>(Texts::PPKey_EquipLevelUpItemDic);
}

void UserData::LoadWeaponWidgetDatas() {
    WeaponWidgetDynamicDataDic =
        Json<OrderedMap<int, WeaponWidgetDynamicData>>(Texts::PPKey_WeaponWidgetDynamicDataDic);
}

// Joins the stored ids with the default widgets and the rewards of the open maps. As this happens
// on each load, a widget newly added to those tables also reaches profiles saved before.
// PassedBigMapIndex must already be read.
void UserData::LoadUnlockedWidgets() {
    UnlockedWidgetIds = Json<std::vector<int>>(Texts::PPKey_UnlockedWidgetIds);
    for (int id : GameDataManager::DefaultUnlockedWidgetIds) {
        if (!Contains(UnlockedWidgetIds, id)) UnlockedWidgetIds.push_back(id);
    }
    ForEachOpenUnlock([](const BigMapUnlockReward& unlock) {
        for (const RewardInfo& reward : unlock.WeaponWidgets) {
            if (!Contains(UnlockedWidgetIds, reward.WeaponWidgetId))
                UnlockedWidgetIds.push_back(reward.WeaponWidgetId);
        }
    });
}

// Owned weapons: the stored ones, the default ones, then the weapon rewards of every map up to the first
// one not passed.
void UserData::LoadWeaponOwnedList() {
    UnlockedWeaponIds = Json<std::vector<int>>(Texts::PPKey_UnlockedWeaponIds);
    auto own = [](int id) {
        // A weapon already owned is left alone, so its default widget is added only when the
        // weapon first enters the list and not again on each load.
        if (Contains(UnlockedWeaponIds, id)) return;
        UnlockedWeaponIds.push_back(id);
        AddWeaponDefaultWidget(id);
    };
    for (int id : GameDataManager::DefaultUnlockedWeaponIds) own(id);
    ForEachOpenUnlock([&](const BigMapUnlockReward& unlock) {
        for (int weaponId : GameDataManager::GetUnlockRewardWeaponIds(unlock)) own(weaponId);
    });
}

// Gives level 1 to owned weapons without an entry, such as those just added from the defaults or
// map rewards. Stored levels are not touched.
void UserData::LoadWeaponLevelDic() {
    WeaponLevelDic = Json<OrderedMap<int, int>>(Texts::PPKey_WeaponLevelDic);
    for (int id : UnlockedWeaponIds) {
        if (!WeaponLevelDic.contains(id)) WeaponLevelDic[id] = 1;
    }
}

void UserData::LoadTalentStudyDic() {
    TalentStudyDic = Json<OrderedMap<int, TalentStudyDynamicData>>(Texts::PPKey_TalentStudyDic);
}

// Keeps the stored start times of missions still in the table and starts the missing ones now.
// Saved with the profile, a start time then survives later loads instead of beginning anew.
void UserData::LoadSecretMissionStartTimeDic() {
    SecretMissionStartTimeDic = Json<OrderedMap<int, double>>(Texts::PPKey_SecretMissionStartTimeDic);
    RemoveUnless(SecretMissionStartTimeDic,
                 [](int id) { return GameDataManager::SecretMissionInfoDic.contains(id); });
    if (!GameDataManager::SecretMissionInfos) return;
    // Read once, so all missions added in this pass share the same start moment.
    const double now = ProfileTime::Now();
    for (const auto& mission : *GameDataManager::SecretMissionInfos) {
        if (mission && !SecretMissionStartTimeDic.contains(mission->Id))
            SecretMissionStartTimeDic[mission->Id] = now;
    }
}

void UserData::LoadSecretMissionUnlockInfo() {
    SecretMissionUnlockDic = Json<OrderedMap<int, bool>>(Texts::PPKey_SecretMissionUnlockDic);
    // Entries of removed missions go first, so that the unlock update afterwards meets only ids
    // the table knows.
    RemoveUnless(SecretMissionUnlockDic,
                 [](int id) { return GameDataManager::SecretMissionInfoDic.contains(id); });
    UpdateSecretMissionUnlock();
}

// Copies the fields into the store and returns the result of the flush, or false if the profile
// was not loaded. A container that fails to serialise does not change that result. Values such as
// OpenBigMapIndex, TalentBuyTimes and CurrentTalentPoint are left out because the load derives
// them. A field added here needs a reader of the same kind and key in LoadUserData.
bool UserData::SaveUserData() {
    if (!MayWrite("SaveUserData")) return false;
    SetFlag(Texts::PPKey_IsNewUser, IsNewUser);
    SetDate(Texts::PPKey_RegisterTime, RegisterTime);
    SetInt(Texts::PPKey_SelectedActorId, SelectedActorId);
    SetInt(Texts::PPKey_SelectedWeaponId, CurrentSelectedWeaponId);
    SetSeconds(Texts::PPKey_LastEarningCycleTime, LastEarningCycleTime);
    SetInt(Texts::PPKey_GrandTotalEarning, GrandTotalEarning);
    SetFlag(Texts::IsNewRateShown, UserData::IsNewRateShown);
    SetInt(Texts::NewRatePanelShowTimes, UserData::NewRatePanelShowTimes);
    SetJson(Texts::PPKey_UnlockedWeaponIds, UnlockedWeaponIds);
    SetJson(Texts::PPKey_WeaponLevelDic, WeaponLevelDic);
    SetJson(Texts::PPKey_GuideInfoDic, GuideInfoDic);
    // This run's login moment becomes the last login of the next start. LastLoginDate itself is
    // not written; the daily quest reset moves it to today's midnight in memory.
    SetDate(Texts::PPKey_LastLoginDate, CurrentLoginDate);
    SetDate(Texts::PPKey_LastLoginRewardData, LastLoginRewardData);
    SetInt(Texts::PPKey_LoginRewardTimes, LoginRewardTimes);
    SetJson(Texts::PPKey_AllEquipDic, AllEquipDic);
    SetInt(Texts::PPKey_PassedBigMapIndex, PassedBigMapIndex);
    SetInt(Texts::PPKey_SelectedBigMapIndex, SelectedBigMapIndex);
    SetJson(Texts::PPKey_EquipLevelUpItemDic, EquipLevelUpItemDic);
    SetInt(Texts::PPKey_UserLevel, UserLevel);
    SetInt(Texts::PPKey_UserLevelSurplusExp, UserLevelSurplusExp);
    SetJson(Texts::PPKey_TalentTrainingDic, TalentLevelDic);
    SetJson(Texts::PPKey_LevelPassWaveCount, LevelPassWaveDic);
    SetJson(Texts::PPKey_LevelPassLevelCount, LevelPassLevelDic);
    SetJson(Texts::PPKey_LevelPassCount, LevelPassCountDic);
    SetJson(Texts::PPKey_LevelPassTime, LevelPassTimeDic);
    SetJson(Texts::PPKey_QuestsDynamicInfoDic, QuestsDynamicInfoDic);
    SetInt(Texts::PPKey_ContinuousDeathTimes, ContinuousDeathTimes);
    SetInt(Texts::PPKey_EquipSortType, static_cast<int>(UserData::EquipSortType));
    SetInt(Texts::PPKey_currentItemUniqueId, currentItemUniqueId);
    SetFlag(Texts::PPKey_IsAutoScore, IsAutoScope);
    SetJson(Texts::PPKey_WeaponWidgetDynamicDataDic, WeaponWidgetDynamicDataDic);
    SetJson(Texts::PPKey_UnlockedWidgetIds, UnlockedWidgetIds);
    SetInt(Texts::PPKey_TotalNormalKillEnemyCount, TotalNormalKillEnemyCount);
    SetInt(Texts::PPKey_TotalHeadKillEnemyCount, TotalHeadKillEnemyCount);
    SetJson(Texts::PPKey_NewWeaponNoBattleIds, NewWeaponNoBattleIds);
    SetJson(Texts::PPKey_NewUnlockWeaponIds, NewUnlockWeaponIds);
    SetJson(Texts::PPKey_NewUnlockWidgetIds, NewUnlockWidgetIds);
    SetJson(Texts::PPKey_NewEquipIds, NewEquipIds);
    SetInt(Texts::PPKey_TotalGetDiamondCount, TotalGetDiamondCount);
    SetInt(Texts::PPKey_RemainDiamondChestTimes, RemainDiamondChestTimes);
    SetSeconds(Texts::PPKey_LastOpenDiamondChestTime, LastOpenDiamondChestTime);
    SetInt(Texts::PPKey_RemainLowChestTimes, RemainLowChestTimes);
    SetSeconds(Texts::PPKey_LastOpenLowChestTime, LastOpenLowChestTime);
    SetInt(Texts::PPKey_RemainHighChestTimes, RemainHighChestTimes);
    SetInt(Texts::PPKey_RemainHighChestFreeTimes, RemainHighChestFreeTimes);
    SetSeconds(Texts::PPKey_LastOpenHighChestTime, LastOpenHighChestTime);
    SetSeconds(Texts::PPKey_LastHighChestNoFreeTime, LastHighChestNoFreeTime);
    SetFlag(Texts::PPKey_IsHighChestRecoverTimer, IsHighChestRecoverTimer);
    SetInt(Texts::PPKey_HighChestADProbTimes, HighChestADProbTimes);
    SetFlag(Texts::PPKey_IsFirstLowChest, IsFirstLowChest);
    SetFlag(Texts::PPKey_HasOwnedEquip, HasOwnedEquip);
    SetFlag(Texts::PPKey_HasOpenedHighChest, HasOpenedHighChest);
    SetInt(Texts::PPKey_TotalOpenDiamondChestTimes, TotalOpenDiamondChestTimes);
    SetInt(Texts::PPKey_TotalOpenLowChestTimes, TotalOpenLowChestTimes);
    SetInt(Texts::PPKey_TotalOpenHighChestTimes, TotalOpenHighChestTimes);
    SetFlag(Texts::PPKey_NeverScopeBattle, NeverScopeBattle);
    SetInt(Texts::DiamondCount, Diamond);
    SetFlag(Texts::IsEnableVoice, EnableVoice);
    SetFlag(Texts::IsEnableShake, EnableShake);
    // Written only once it differs from what the store yields, so a player who never touched the sound
    // setting keeps following the configured default.
    if (EnableSound != Flag(Texts::IsEnableSound, StaticDatas::IsEnableSound))
        SetFlag(Texts::IsEnableSound, EnableSound);
    SetFlag(Texts::IsGDPRAgreed, UserData::IsGDPRAgreed);
    SetFlag(Texts::PPKey_GuideBattleResultOver, GuideBattleResultOver);
    SetJson(Texts::PPKey_CharacterInventorysDict, CharacterInventorys);
    SetFlag(Texts::PPKey_HasEnteredGuideBattle, HasEnteredGuideBattle);
    SetJson(Texts::PPKey_TalentStudyDic, TalentStudyDic);
    SetJson(Texts::PPKey_EnterLevelTimes, EnterLevelTimes);
    SetJson(Texts::PPKey_SecretMissionStartTimeDic, SecretMissionStartTimeDic);
    SetJson(Texts::PPKey_SecretMissionUnlockDic, SecretMissionUnlockDic);
    SetInt(Texts::PPKey_WatchUFOTimes, WatchUFOTimes);
    SetFlag(Texts::PPKey_HasChangeLanguage, HasChangeLanguage);
    // While HasChangeLanguage is false the next load ignores this code and asks the device again.
    SetInt(Texts::PPKey_CurrentLanguage, CurrentLanguage);
    // One flush is one transaction: the file holds the whole previous profile or the whole new one.
    return Store().Flush();
}

// Lifts the chest counts to the daily limits without cutting a surplus: with a limit of 3, a count
// of 1 becomes 3 and a count of 5 stays 5. The new counts are put in the store but not flushed
// here; SaveUserData does that.
void UserData::RefreshDailyData() {
    if (!MayWrite("RefreshDailyData")) return;
    RemainDiamondChestTimes = std::max(RemainDiamondChestTimes, StaticDatas::DiamondChestMaxTimesOneDay);
    RemainLowChestTimes = std::max(RemainLowChestTimes, StaticDatas::LowChestMaxTimesOneDay);
    RemainHighChestTimes = std::max(RemainHighChestTimes, StaticDatas::HighChestMaxTimesOneDay);
    SetInt(Texts::PPKey_RemainDiamondChestTimes, RemainDiamondChestTimes);
    SetInt(Texts::PPKey_RemainLowChestTimes, RemainLowChestTimes);
    SetInt(Texts::PPKey_RemainHighChestTimes, RemainHighChestTimes);
}

// Takes a system language code, not a GameLanguage. The flag has to be set with it, or the next
// load would go back to the device's language. Neither the store nor GameDataManager is updated
// here.
void UserData::ChangeLanguage(int systemLanguage) {
    CurrentLanguage = systemLanguage;
    HasChangeLanguage = true;
}

// Maps 0 to 1 and returns other indices unchanged; the stored selection itself is not altered.
int UserData::CalculateSelectedBigMapIndex() {
    return SelectedBigMapIndex == 0 ? 1 : SelectedBigMapIndex;
}

// Call after LoadUserData: the quest update works on the loaded records, PassedBigMapIndex and
// LastLoginDate, and a later load would replace what it did.
void UserData::Start() {
    QuestsManager::Instance().Init();
}

// Returns the same kind of code that CurrentLanguage stores and ConvertLanguage takes.
int UserData::SystemLanguage() {
    return engine::Application::SystemLanguageCode();
}

// Several codes may share one game language, and a code not listed falls back to English, so the
// result can be used without a check for unsupported languages.
GameLanguage UserData::ConvertLanguage(int systemLanguage) {
    switch (systemLanguage) {
        case 6:
        case 40:
        case 41:
            return GameLanguage::CN;
        case 22:
            return GameLanguage::JP;
        case 23:
            return GameLanguage::KR;
        default:
            return GameLanguage::EN;
    }
}

}  // namespace game
