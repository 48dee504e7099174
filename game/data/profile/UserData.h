#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/GameLanguage.h"
#include "game/core/OrderedMap.h"
#include "game/data/profile/ProfileRecords.h"

namespace engine {
class SettingsStore;
}

namespace game {

class BattleSnapshot;
class SecretMissionInfo;
class WeaponWidgetInfo;

/// How the equipment list is sorted.
enum class EquipSortType : int {
    Quality = 0,
    EquipType = 1,
};

/// The player's whole persistent profile (static: one per process, from the load to the end). Every
/// field is read and changed directly; `SaveUserData` writes them all and flushes the store in one
/// transaction. Dates and times are profile seconds (`ProfileTime`).
class UserData {
public:
    // Stored fields, with their first-start values.
    static inline double RegisterTime = 0.0;
    static inline bool IsNewUser = true;
    static inline double LastLoginDate = 0.0;
    static inline double LastLoginRewardData = 0.0;
    static inline int LoginRewardTimes = 0;
    static inline int UserLevel = 1;
    static inline int UserLevelSurplusExp = 0;
    static inline int Diamond = 0;
    static inline int SelectedActorId = 101;
    static inline int CurrentSelectedWeaponId = 0;
    /// Battle loadout: weapon slot to weapon id.
    static inline OrderedMap<int, int> CharacterInventorys;
    /// Owned weapon ids.
    static inline std::vector<int> UnlockedWeaponIds;
    static inline OrderedMap<int, int> WeaponLevelDic;
    static inline std::vector<int> UnlockedWidgetIds;
    static inline OrderedMap<int, WeaponWidgetDynamicData> WeaponWidgetDynamicDataDic;
    static inline std::vector<int> NewWeaponNoBattleIds;
    static inline std::vector<int> NewUnlockWeaponIds;
    static inline std::vector<int> NewUnlockWidgetIds;
    /// Index in `GameDataManager::BigMapInfos` of the highest map won; -1 when none.
    static inline int PassedBigMapIndex = -1;
    static inline int SelectedBigMapIndex = 0;
    static inline OrderedMap<int, int> LevelPassWaveDic;
    static inline OrderedMap<int, int> LevelPassLevelDic;
    static inline OrderedMap<int, int> LevelPassCountDic;
    static inline OrderedMap<int, int> LevelPassTimeDic;
    static inline OrderedMap<int, int> EnterLevelTimes;
    static inline OrderedMap<int, EquipDynamicData> AllEquipDic;
    static inline OrderedMap<int, int> EquipLevelUpItemDic;
    static inline int currentItemUniqueId = 0;
    static inline std::vector<int> NewEquipIds;
    static inline bool HasOwnedEquip = false;
    static inline game::EquipSortType EquipSortType = game::EquipSortType::Quality;
    static inline OrderedMap<int, int> TalentLevelDic;
    static inline OrderedMap<int, TalentStudyDynamicData> TalentStudyDic;
    static inline OrderedMap<int, QuestsDynamicInfo> QuestsDynamicInfoDic;
    static inline OrderedMap<int, GuideInfo> GuideInfoDic;
    static inline bool HasEnteredGuideBattle = false;
    static inline bool GuideBattleResultOver = false;
    static inline bool NeverScopeBattle = true;
    /// Diamond-chest opens left today; the daily maximum (8) for a new profile.
    static inline int RemainDiamondChestTimes = 8;
    static inline double LastOpenDiamondChestTime = 0.0;
    static inline int TotalOpenDiamondChestTimes = 0;
    /// Low-chest opens left today; the daily maximum (8) for a new profile.
    static inline int RemainLowChestTimes = 8;
    static inline double LastOpenLowChestTime = 0.0;
    static inline int TotalOpenLowChestTimes = 0;
    static inline int RemainHighChestTimes = 5;
    static inline int RemainHighChestFreeTimes = 0;
    static inline double LastOpenHighChestTime = 0.0;
    static inline bool IsHighChestRecoverTimer = true;
    static inline double LastHighChestNoFreeTime = 0.0;
    static inline int HighChestADProbTimes = 0;
    static inline int TotalOpenHighChestTimes = 0;
    static inline bool IsFirstLowChest = true;
    static inline bool HasOpenedHighChest = false;
    static inline int TotalNormalKillEnemyCount = 0;
    static inline int TotalHeadKillEnemyCount = 0;
    static inline int TotalGetDiamondCount = 0;
    static inline int ContinuousDeathTimes = 0;
    static inline int GrandTotalEarning = 0;
    static inline double LastEarningCycleTime = 0.0;
    static inline bool IsNewRateShown = false;
    static inline int NewRatePanelShowTimes = 0;
    static inline int WatchUFOTimes = 0;
    static inline OrderedMap<int, double> SecretMissionStartTimeDic;
    static inline OrderedMap<int, bool> SecretMissionUnlockDic;
    static inline bool EnableVoice = true;
    static inline bool EnableShake = true;
    static inline bool EnableSound = true;
    static inline bool IsGDPRAgreed = false;
    static inline bool IsAutoScope = true;
    static inline bool HasChangeLanguage = false;
    /// The player's language as an engine system-language code.
    static inline int CurrentLanguage = 10;

    // Fields that are not stored.
    /// The moment of this run's load; saved as the last login date.
    static inline double CurrentLoginDate = 0.0;
    /// Highest map index open to play.
    static inline int OpenBigMapIndex = 0;
    static inline int CurrentTalentPoint = 2;
    /// Sum of the bought levels of all talents; set by the load and raised by each later purchase.
    static inline int TalentBuyTimes = 0;
    /// Equipment slot to equipped item, rebuilt from `AllEquipDic`.
    static inline OrderedMap<int, EquipDynamicData> EquipedEquipDic;
    /// Unique id to unequipped item, rebuilt from `AllEquipDic`.
    static inline OrderedMap<int, EquipDynamicData> UnequipedEquipDic;
    static inline float AccumulativeBattleTime = 0.0f;
    static inline bool AccumulativeBattleTimeOver = false;
    static inline bool IsCenterCrosshair = true;
    static inline int MaxHP = 0;
    static inline int CurrentHP = 0;
    static inline std::vector<int> params1;

    /// The settings store the profile lives in: the one set here, else the current App's. Tests set their
    /// own; null goes back to the App's.
    static void UseStore(engine::SettingsStore* store);
    /// The store in use (the App's, or a memory-only one when no App runs).
    static engine::SettingsStore& Store();
    /// True once the profile has been loaded in this process. Until then every write of the profile to
    /// the store (`SaveUserData`, the single-key writes, the battle snapshot) is refused, so no path (a
    /// quit, a loss of focus, an ad callback, a quest update after a start-up that stopped) can put the
    /// first-start values over a stored save.
    static bool IsLoaded();
    /// True when the profile may be written; otherwise one error line names the refused write and the
    /// caller writes nothing.
    static bool MayWrite(const char* write);
    /// Forgets that the profile was loaded (tests start a process afresh).
    static void ResetForTests();

    /// Loads the whole profile from the store, repairing it against the static tables. Writes only the
    /// daily refresh and the secret-mission unlocks, and never flushes. From its start the profile counts
    /// as loaded (each of its writes follows the read of what it writes).
    static void LoadUserData();
    /// Writes every stored field in its fixed order and flushes: the profile on disk is the old one or
    /// the new one, never a mix. False when the flush failed (the writes stay pending for the next one),
    /// or when the profile was not loaded (nothing is written).
    static bool SaveUserData();
    /// Starts the profile's run-time parts: quest progress (`QuestsManager::Init`). Run once at start-up,
    /// after the load.
    static void Start();
    /// Raises the three daily chest counts to their daily maxima (a count above stays) and writes them,
    /// without a flush.
    static void RefreshDailyData();
    /// Chooses a language for the next load; neither saves nor switches the language in use.
    static void ChangeLanguage(int systemLanguage);
    /// `SelectedBigMapIndex`, or 1 when it is 0.
    static int CalculateSelectedBigMapIndex();

    /// The device's language as a system-language code, from the engine's language code: 6 for "zh",
    /// 22 for "ja", 23 for "ko", 10 (English) for every other.
    static int SystemLanguage();
    /// The lookup column for a system-language code: CN for 6, 40 and 41, JP for 22, KR for 23, else EN.
    static GameLanguage ConvertLanguage(int systemLanguage);

    /// Rebuilds the equipped and unequipped maps from `AllEquipDic`. An item equipped in a slot the slot
    /// table lacks, or the earlier of two items claiming one slot, is released to the unequipped items.
    static void UpdateEquipedEquip();

    // ---- Account level, talents, maps, chests and secret missions (UserDataAccount.cpp) ----------
    // A talent change rebuilds the talent modifiers of the battle world in use (`IBattleWorld::Current`); a
    // map win reads the won battle's play time and carried weapons from its main-menu counters.

    /// Adds account experience and takes every level-up it pays for. Writes nothing.
    static void AddUserLevelExp(int exp);
    /// Takes one level-up when the gathered experience pays for it, then tries the next; exp is the gain
    /// reported to analytics for the first of them. Writes nothing.
    static void CheckUserLevelUp(int exp);
    /// Enters a training talent at level 0, or buys its next level; saves. The talent's stored level.
    static int AddNewTalent(int id);
    /// Enters a study talent at level 0, or collects its completed study as the next level; saves. The
    /// study talent's level. The record argument is not read: the stored record is.
    static int AddNewStudyTalent(int id, TalentStudyDynamicData studyDynamicData);
    /// Starts the study of a stored study talent now. Writes nothing.
    static void ChangeStudyState(int id, TalentStudyDynamicData talentInfo);
    /// Marks the study of a stored study talent complete, so its study time counts as run out. Writes
    /// nothing.
    static void CheckCompleteState(int id, TalentStudyDynamicData talentInfo);
    /// Counts an entry into the selected map; saves.
    static void EnterBigMap();
    /// The selected map was won: pass time, the next map and its rewards when it was the newest open map,
    /// the quest reports. Without a battle world the battle counts as 0 seconds with no weapon carried.
    /// Writes nothing (the caller saves).
    static void PassBigMap();
    /// Every map up to the highest passed counts all its waves passed; no map counts more waves than it
    /// has. Writes nothing.
    static void UpdateLevelPassWave();
    /// One diamond-chest open: a daily open is used when one is left; saves.
    static void AddOneOpenDiamondChestTimes();
    /// One low-chest open: a daily open is used when one is left; saves.
    static void AddOneOpenLowChestTimes();
    /// One high-chest open: a free open when one is left, else a video open; the free-open recovery
    /// timer starts when the free opens run out. Saves.
    static void AddOneOpenHighChestTimes();
    /// Free diamond-chest opens (from quest rewards): the profile keeps no count of them; only saves.
    static void AddDiamondChestFreeTimes(int count);
    /// Free low-chest opens (from quest rewards): the profile keeps no count of them; only saves.
    static void AddLowChestFreeTimes(int count);
    /// Grants free high-chest opens; a grant by the recovery timer stops the timer. Saves.
    static void AddHighChestFreeTimes(int count, bool isFromTimeRecover);
    /// The first low chest was opened; writes that flag alone, without a flush.
    static void SetIsFirstLowChestOver();
    /// Counts battle time towards the rating prompt until `StaticDatas::RateMinBattleTime` is reached.
    static void AddAccumulativeBattleTime(float t);
    /// Unlocks the secret missions whose conditions hold now (an unlocked one stays unlocked) and writes
    /// the unlock map alone, without a flush.
    static void UpdateSecretMissionUnlock();
    /// Restarts a secret mission's timer now and writes the timer map alone, without a flush.
    static void UpdateSecretMissionStartTime(const SecretMissionInfo& info);

    // ---- Weapons and attachments (UserDataWeapons.cpp) ---------------------------------------
    // Grants, levels, the chosen weapon, the battle loadout and the fitted attachments. Only
    // `UpdateSlotWeapon` and `ChangeWeaponWidget` save; the others leave the save to their caller.

    /// The level a weapon on trial fights at in the running battle; nullopt for a weapon not on trial.
    /// The battle world installs it when it is built; unset, nothing is on trial (the menu).
    static inline std::function<std::optional<int>(int weaponId)> BattleWeaponTrialLevel;

    /// Grants a weapon: owned, at level 1 or more, its default attachments fitted, marked new when the
    /// weapon table lists it, and reported. An owned weapon changes nothing.
    static void UnlockWeapon(int weaponId);
    /// Fits a weapon's default attachments, replacing what is fitted in those kinds; the defaults are
    /// not granted. A weapon whose slots name no default gets no record.
    static void AddWeaponDefaultWidget(int weaponId);
    /// Raises a weapon's stored level (0 when none) by add, to `StaticDatas::WeaponLevelMax` at most; a
    /// level at the maximum stays.
    static void WeaponLevelUp(int weaponId, int add);
    /// Level used for a weapon's statistics: the battle's trial level for a weapon on trial, 0 for a
    /// weapon the table does not list, 1 for one hidden from the weapon library, else the stored level
    /// (0 when none).
    static int GetWeaponLevel(int weaponId);
    /// Puts a listed, owned weapon into a loadout slot (others are skipped), then saves in every case.
    static void UpdateSlotWeapon(int slot, int weaponId);
    /// Makes a weapon the chosen one and the only one in the loadout, in its own slot (an empty loadout
    /// for a weapon the table does not list). Ownership is the caller's.
    static void UpdateSelectedWeapon(int weaponId);
    /// Goes back to the selected character's own weapon; a character the table does not list changes
    /// nothing.
    static void UnequipWeapon();
    /// Selects a character.
    static void UpdateSelectedActor(int actorId);
    /// Grants an attachment, marked new when the attachment table lists it; nothing is fitted.
    static void UnlockWidget(int id);
    /// Whether the attachment is owned.
    static bool IsWidgetUnlocked(int id);
    /// Fits an owned attachment in one kind of a weapon, or clears the kind for any other id (0 takes it
    /// off), then saves. A kind outside the five changes nothing.
    static void ChangeWeaponWidget(int weaponId, WepaonWidgetType widgetType, int newWidgetId);
    /// The fitted, owned, listed attachments of a weapon other than skins, in fitting order.
    static std::vector<std::shared_ptr<WeaponWidgetInfo>> GetWeaponWidgets(int weaponId);
    /// The fitted, owned, listed skins of a weapon, in fitting order.
    static std::vector<std::shared_ptr<WeaponWidgetInfo>> GetWeaponWidgetSkins(int weaponId);
    /// The fitted, owned, listed attachment of one kind; null when there is none.
    static std::shared_ptr<WeaponWidgetInfo> GetWeaponWidgetInfoByType(int weaponId, WepaonWidgetType type);
    /// The sum of one statistic over the fitted, owned, listed attachments of a weapon.
    static float GetWeaponWidgetAttrFactor(int weaponId, WeaponWidgetAttrType attrType);
    /// One attachment's value of a statistic: attack, accuracy, capacity and reserve ammunition; 0 for
    /// the others.
    static float GetWidgetFactorByType(const WeaponWidgetInfo& widgetInfo, WeaponWidgetAttrType attrType);
    /// The buff ids of the fitted, owned, listed attachments of a weapon, in fitting order, repeats kept.
    static std::vector<int> GetWeaponWidgetBuffIds(int weaponId);

    // ---- Equipment (UserDataEquip.cpp) -------------------------------------------------------
    // Owned items in three views kept consistent: `AllEquipDic` (the stored one), `EquipedEquipDic` by
    // slot and `UnequipedEquipDic` by unique id. The views hold copies: every operation here writes an
    // item's change to `AllEquipDic` and to the view that holds it. A change of the equipped set or of a
    // level rebuilds the equipment modifiers of the battle world in use (`IBattleWorld::Current`).

    /// Creates an owned, unequipped item with the next unique id, marked new, then saves and reports it
    /// when the table has its record.
    static void AddOneEquip(int equipId, int quality, int level, const std::string& source);
    /// Adds a signed count of a level-up material and saves. A count that would leave fewer than none
    /// held, or more than an int holds, changes nothing (false).
    static bool AddEquipLevelItems(int id, int count);
    /// Merges `StaticDatas::CompoundEquipsCount` distinct items of one equipment id and quality into the
    /// first (the kept item): one quality higher, the highest level of the three, equipped only when a
    /// consumed item was, in its slot. The levels of the others are refunded as materials. A list that
    /// does not qualify changes nothing (false).
    static bool CompoundEquips(const std::vector<int>& ids);
    /// Reports the equipped set (lowest quality, count, qualities) to the all-equip quests.
    static void CheckEquipSlots();
    /// Equips an unequipped item into a slot of the slot table; the slot's previous item goes back to
    /// the unequipped items. Then the quest report, the save and the modifier rebuild. An id that is not
    /// unequipped, or a slot that does not exist, changes nothing.
    static void EquipOneEquip(int id, int slotIndex);
    /// Unequips the item of a slot (it keeps `EquipedSlot`), then the quest report, the save and the
    /// modifier rebuild, also for an empty slot.
    static void UnequipOneEquip(int slotIndex);
    /// Whether an item can go up one level now: its record exists, it is below the record's `MaxLv`, and
    /// the materials and diamonds held cover the cost.
    static bool CheckEquipCanLevelUp(int id);
    /// Raises an item one level when `CheckEquipCanLevelUp` holds, rebuilds the modifiers and reports it.
    /// The caller pays and saves.
    static void LevelUpEquip(int id);
    /// The unequipped items in the order the equipment bag lists them under `EquipSortType`: by quality
    /// (highest first) then part (ascending), or by part then quality; within one quality and part, the
    /// items of one equipment id together, those groups in the order of their first item's unique id, each
    /// group by level (highest first). Items whose record is missing come last, in stored order.
    static std::vector<EquipDynamicData> SortedUnequipedEquips();

    /// Reads the tutorial steps' states against the step table in force (the remote configuration calls it
    /// again when it switches the table's variant).
    static void LoadGuideInfoDic();

    // ---- Battle snapshot (UserDataSnapshot.cpp) -------------------------------------------------
    /// The snapshot of the interrupted or running battle; null when there is none. The main menu reads
    /// the stored one into it (`SettingsStoreJson::GetObject` under "PPKey_BattleSnapshot").
    static inline std::shared_ptr<BattleSnapshot> battleSnapshot;
    /// Copies the running battle of `IBattleWorld::Current` into `battleSnapshot` and stores it, flushed
    /// at once so that it survives the process being killed. Nothing on the tutorial map (index 0), in the
    /// map's last wave or without a battle world.
    static void SaveBattleSnapshot();
    /// Writes `battleSnapshot` back into the battle that `IBattleWorld::Current` has just set up and whose
    /// player has just spawned. Nothing without a snapshot or a battle world.
    static void RestoreSnapshot();
    /// Forgets the snapshot: null in memory and in the store, flushed at once.
    static void ClearBattleSnapshot();

private:
    static void LoadTalentLevelDic();
    static void LoadChestRemainTimes();
    static void LoadLevelPassWaveDic();
    static void LoadLevelPassLevelDic();
    static void LoadLevelPassInfoDic();
    static void LoadEquipDatas();
    static void LoadEquipLevelItems();
    static void LoadWeaponWidgetDatas();
    static void LoadUnlockedWidgets();
    static void LoadWeaponOwnedList();
    static void LoadWeaponLevelDic();
    static void LoadTalentStudyDic();
    static void LoadSecretMissionStartTimeDic();
    static void LoadSecretMissionUnlockInfo();
};

}  // namespace game
