#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resource/Sprite.h"
#include "game/core/GameLanguage.h"
#include "game/core/JsonRead.h"
#include "game/core/OrderedMap.h"
#include "game/data/DataEnums.h"

namespace game {

class ActiveSkillInfo;
class ActorInfo;
class AssignEnemyAnchor;
class BattleIntervene;
class BattleRandomEventInfo;
class BigMapInfo;
class BigMapUnlockReward;
class BuffData;
class EnemySpawnInfo;
class EquipGrowFactor;
class EquipLevelUpItem;
class QAndAEventInfo;
class QuestsStaticData;
class RewardInfo;
class RoleEquipInfo;
class SecretMissionInfo;
class SuperFireInfo;
class TalentInfo;
class UnitInfo;
class WeaponInfo;
class WeaponWidgetInfo;

/// A table of records in file order; records are shared read-only with every index built from them.
template <typename T>
using DataTable = std::vector<std::shared_ptr<T>>;
/// Records by integer id, enumerated in insertion order: the order of the table rows, or of the members
/// of a JSON object table, because callers walk some of them that way (game/core/OrderedMap.h).
template <typename T>
using DataDic = OrderedMap<int, std::shared_ptr<T>>;

/// The static store of the game's design data: the JSON tables under "Datas/", the lookup
/// dictionaries, grouped indexes and derived lists built from them, the localisation tables, and a few
/// run-time counters other subsystems keep here.
///
/// Storage: every table and index is a public static data member (plain storage: read and assign it
/// directly), defined in GameDataManager.cpp by the one list that Clear() also resets from. Maps read from
/// the tables enumerate in file order (OrderedMap); the localisation tables and the indexes that are only
/// looked up by key are sorted std::maps (game/core/OrderedMap.h). A table member is an std::optional that
/// stays empty until its table is read; a table that is already present is not read again. Index members are
/// plain containers, empty before the load. The three variant properties
/// (`BigMapInfos`, `WeaponInfos`, `LevelUpRewards`) are functions that choose the A or B table on every call.
/// Main thread only.
class GameDataManager {
public:
    // ---- Tables -------------------------------------------------------------------------------

    /// Big maps, variant A ("Datas/BigMapData_A"); the position is the big-map index.
    static std::optional<DataTable<BigMapInfo>> bigMapInfosA;
    /// Big maps, variant B ("Datas/BigMapData_B").
    static std::optional<DataTable<BigMapInfo>> bigMapInfosB;
    /// Spawn-list id (`BigMapInfo::EnemiesId`) to its waves ("Datas/SpawnInfos").
    static std::optional<OrderedMap<int, DataTable<EnemySpawnInfo>>> EnemySpawnInfos;
    /// Actor id to actor record in file order ("Datas/Actors"); each record's `Id` is its key.
    static std::optional<DataDic<ActorInfo>> ActorInfos;
    /// Connection id to area key to the keys of the areas that may follow ("Datas/AreaConnection").
    static std::optional<OrderedMap<int, OrderedMap<std::string, std::vector<std::string>>>>
        AreaConnectionDic;
    /// Weapons, variant A ("Datas/Weapons_A").
    static std::optional<DataTable<WeaponInfo>> weaponInfosA;
    /// Weapons, variant B ("Datas/Weapons_B").
    static std::optional<DataTable<WeaponInfo>> weaponInfosB;
    /// Level-up rewards, variant A ("Datas/LevelUpRewardInfo_A").
    static std::optional<DataTable<RewardInfo>> levelUpRewardsA;
    /// Level-up rewards, variant B ("Datas/LevelUpRewardInfo_B").
    static std::optional<DataTable<RewardInfo>> levelUpRewardsB;
    /// Talents, training and study ("Datas/TalentInfo").
    static std::optional<DataTable<TalentInfo>> Talents;
    /// Units id (`BigMapInfo::UnitsId`) to zone name to its units ("Datas/AreaUnits").
    static std::optional<OrderedMap<int, OrderedMap<std::string, DataTable<UnitInfo>>>> AreaUnits;
    /// Id to 1-based level-up panel count to reward ids ("Datas/AssignLevelUpRewardInfo").
    static std::optional<OrderedMap<int, OrderedMap<int, std::vector<int>>>> AssignLevelupRewardInfoDic;
    /// Id to 1-based battle-shop refresh count to reward ids ("Datas/AssignBattleShopRewardInfo").
    static std::optional<OrderedMap<int, OrderedMap<int, std::vector<int>>>> AssignBattleShopRewardInfoDic;
    /// Id to 1-based wave number to experience ("Datas/AssignBattleWaveExp").
    static std::optional<OrderedMap<int, OrderedMap<int, int>>> AssignBattleWaveExpInfoDic;
    /// Intervention rules in table order ("Datas/BattleInterveneData").
    static std::optional<DataTable<BattleIntervene>> BattleInterveneDatas;
    /// Quest definitions ("Datas/QuestsStaticData").
    static std::optional<DataTable<QuestsStaticData>> QuestsStaticDatas;
    /// Boss group id to its fixed placements ("Datas/BossGroup").
    static std::optional<OrderedMap<int, DataTable<AssignEnemyAnchor>>> BossGroupInfos;
    /// Equipment rows, one per id and quality ("Datas/RoleEquipInfo").
    static std::optional<DataTable<RoleEquipInfo>> RoleEquipInfos;
    /// Equipment level-up materials ("Datas/EquipLevelUpItem").
    static std::optional<DataTable<EquipLevelUpItem>> EquipLevelUpItems;
    /// Equipment growth per part type ("Datas/EquipGrowFactor").
    static std::optional<DataTable<EquipGrowFactor>> EquipGrowFactors;
    /// Weapon attachments ("Datas/WeaponWidgetInfo").
    static std::optional<DataTable<WeaponWidgetInfo>> WeaponWidgetInfos;
    /// Equipment buffs ("Datas/EquipBuffInfos").
    static std::optional<DataTable<RewardInfo>> EquipBuffInfos;
    /// Rewards that passing a map opens, one per big-map index ("Datas/BigMapUnlockRewardInfo").
    static std::optional<DataTable<BigMapUnlockReward>> BigMapUnlockRewards;
    /// Special attacks ("Datas/SuperFireInfo").
    static std::optional<DataTable<SuperFireInfo>> SuperFireInfos;
    /// Summon info id (`BigMapInfo::SummonInfoId`) to summonable actor ids ("Datas/SummonIdsByBigMap").
    static std::optional<OrderedMap<int, std::vector<int>>> SummonIdsByBigMap;
    /// Buffs ("Datas/BuffData").
    static std::optional<DataTable<BuffData>> BuffDatas;
    /// Active skills ("Datas/ActiveSkillInfo").
    static std::optional<DataTable<ActiveSkillInfo>> ActiveSkillInfos;
    /// Random battle events ("Datas/BattleRandomEventInfo").
    static std::optional<DataTable<BattleRandomEventInfo>> BattleRandomEventInfos;
    /// Question events ("Datas/QAndAEventInfo").
    static std::optional<DataTable<QAndAEventInfo>> QAndAEventInfos;
    /// Secret missions ("Datas/SecretMissionInfo").
    static std::optional<DataTable<SecretMissionInfo>> SecretMissionInfos;

    // ---- Indexes ------------------------------------------------------------------------------

    /// Spawn point group name to the ids of its actors, in actor-table order, each once.
    static std::map<std::string, std::vector<int>> EnemySpawnPointHeadDic;
    /// Training talents by id.
    static DataDic<TalentInfo> TalentDic;
    /// Study talents by id.
    static DataDic<TalentInfo> TalentStudyDic;
    /// Sum of `MaxLevel` over the training talents.
    static int AllTalentLevels;
    /// Quests by id.
    static DataDic<QuestsStaticData> QuestsStaticDataDic;
    /// Equipment id to quality to row, both in table order.
    static OrderedMap<int, DataDic<RoleEquipInfo>> RoleEquipDicByQuality;
    /// Equipment id to quality to the buff ids that quality adds, both in table order.
    static OrderedMap<int, OrderedMap<int, std::vector<int>>> RoleEquipUnlockBuffDic;
    /// Equipment materials by id.
    static DataDic<EquipLevelUpItem> EquipLevelUpItemDic;
    /// Equipment growth rows by part type.
    static std::map<EquipPartType, std::shared_ptr<EquipGrowFactor>> EquipGrowFactorDic;
    /// Attachments by id.
    static DataDic<WeaponWidgetInfo> WeaponWidgetDic;
    /// Attachment ids in table order.
    static std::vector<int> WeaponWidgetIds;
    /// Weapon id to attachment type to the attachments usable on it; the types and the attachments of a
    /// type in table order.
    static std::map<int, OrderedMap<WepaonWidgetType, DataTable<WeaponWidgetInfo>>>
        WeaponWidgetDicByWeaponIdAndType;
    /// Attachments owned from the start (nothing fills it, so the default is none).
    static std::vector<int> DefaultUnlockedWidgetIds;
    /// Equipment buffs by id.
    static DataDic<RewardInfo> EquipBuffDic;
    /// Special attacks by id.
    static DataDic<SuperFireInfo> SuperFireInfoDic;
    /// Summon info id to spawn point group to summonable actor ids.
    static std::map<int, std::map<std::string, std::vector<int>>> SummonIdDicByBigMapPoint;
    /// Buffs by id.
    static DataDic<BuffData> BuffDataDic;
    /// Active skills by id.
    static DataDic<ActiveSkillInfo> ActiveSkillInfoDic;
    /// Question events by id.
    static DataDic<QAndAEventInfo> QAndAEventInfoDic;
    /// Secret missions by id.
    static DataDic<SecretMissionInfo> SecretMissionInfoDic;
    /// Weapons of the active variant by id.
    static DataDic<WeaponInfo> WeaponInfoDic;
    /// Weapon ids of the active variant in table order.
    static std::vector<int> WeaponIds;
    /// Shown weapons of the active variant for the light slot (`SlotLimit` 0).
    static DataTable<WeaponInfo> LightWeaponInfos;
    /// Shown weapons of the active variant for the middle slot (`SlotLimit` 1).
    static DataTable<WeaponInfo> MiddleWeaponInfos;
    /// Shown weapons of the active variant for the heavy slot (`SlotLimit` 2).
    static DataTable<WeaponInfo> HeavyWeaponInfos;
    /// Weapons owned from the start (a copy of `StaticDatas::DefaultUnlockedWeaponIds`).
    static std::vector<int> DefaultUnlockedWeaponIds;
    /// Level-up rewards of the active variant by id.
    static DataDic<RewardInfo> LevelUpRewardDic;
    /// Level-up rewards offered from the first battle on.
    static DataTable<RewardInfo> DefaultLevelUpRewards;
    /// Weapons the bonus UFO may still give.
    static std::vector<int> UFORewardWeaponIds;
    /// Scale of the attack bar: the highest attack any weapon reaches.
    static int WeaponMaxAttack;
    /// Scale of the ballistic-offset bar.
    static float WeaponMaxBallisticOffset;
    /// Scale of the magazine bar.
    static int WeaponMaxCapacity;
    /// Scale of the reserve-ammunition bar.
    static int WeaponMaxBulletInventory;

    // ---- Run-time counters kept for other subsystems ---------------------------------------------

    /// Battles won since the last count reset (ads).
    static int LevelSucceedTimes;
    /// Battles lost since the last count reset (ads).
    static int LevelFailedTimes;
    /// Waves since the last interstitial request.
    static int WaveInterstitialTimes;
    /// The menu is entered from a battle result.
    static bool IsFromBattleResult;
    /// Waves between two max-level weapon trials.
    static int CurrentWeaponMaxLevelTrailInterval;
    /// The tutorial is switched off; the data wipe switches it back on (the tutorial reads it).
    static inline bool CloseGuide = false;
    /// The menu's current 0-based wave (`GameMenu::CurrentSubLevel`); the menu controller installs it,
    /// the data layer cannot see the menu. Unset reads as wave 0.
    static inline std::function<int()> CurrentSubLevelSource;

    // ---- Localisation -------------------------------------------------------------------------

    /// Source text to its texts per language, in `GameLanguage` order ("Datas/texts").
    static std::optional<std::map<std::string, std::vector<std::string>>> texts;
    /// Sprite name to its sprite names per language ("Datas/images").
    static std::optional<std::map<std::string, std::vector<std::string>>> images;
    /// Resource folder of the current language's sprite atlas; empty when none could be found.
    static std::optional<std::string> langAtlas;
    /// The player's language as an engine system-language code.
    static inline int CurrentLanguage = 10;
    /// The column used for text and image lookups.
    static inline ::game::GameLanguage GameLanguage = ::game::GameLanguage::EN;

    // ---- Variant properties -------------------------------------------------------------------

    /// The B maps when `StaticDatas::BigMapConfigVersion` is exactly "B", else the A maps.
    static const std::optional<DataTable<BigMapInfo>>& BigMapInfos();
    /// The B weapons when `StaticDatas::WeaponAmmoVersion` is exactly "B", else the A weapons.
    static const std::optional<DataTable<WeaponInfo>>& WeaponInfos();
    /// The B level-up rewards when `StaticDatas::WeaponAmmoVersion` is exactly "B", else the A ones.
    static const std::optional<DataTable<RewardInfo>>& LevelUpRewards();

    // ---- Loading ------------------------------------------------------------------------------

    /// Start-up load: every static table, then the profile, then the UFO weapons still to give.
    /// Throws DataLoadException when a table is missing or bad; the tables read before it stay loaded.
    static void InitDatas();
    /// Starts the profile's run-time parts (quests).
    static void Start();
    /// Loads every static table not yet loaded, in the fixed order, and builds the indexes.
    static void LoadStaticDatas();
    /// Loads both weapon tables when needed and rebuilds the indexes of the active variant.
    static void LoadWeaponInfos();
    /// Loads both level-up reward tables when needed and rebuilds `LevelUpRewardDic`.
    static void LoadLevelUpRewardInfos();
    /// The largest attachment bonuses usable on a weapon: for Muzzle, Sight and Magazine (Grip and Skin do
    /// not count), the largest `Attack`, `Capacity` and `BulletInventory` of the type, summed over the types.
    struct AttachmentBonus {
        /// Summed attack factor.
        float attack = 0.0f;
        /// Summed magazine capacity (saturated at the int range).
        int capacity = 0;
        /// Summed reserve ammunition (saturated at the int range).
        int inventory = 0;
    };
    /// The attachment bonus of a weapon id; none when no attachment is usable on it.
    static std::optional<AttachmentBonus> GetAttachmentBonus(int weaponId);
    /// Computes the four weapon stat-bar maxima from the active weapons and their attachments.
    static void CalculateWeaponMaxProperties();
    /// Forgets every table, index, counter and localisation table (the state before start-up).
    static void Clear();

    // ---- Lookups and formulas -----------------------------------------------------------------

    /// The training talent with that id, or null.
    static std::shared_ptr<TalentInfo> GetTalentTrainingInfoById(int id);
    /// The study talent with that id, or null.
    static std::shared_ptr<TalentInfo> GetTalentStudyInfoById(int id);
    /// The star rank (1..) of a weapon level.
    static int CalculateStarByLevel(int level);
    /// The weapons a map's unlock record grants: for each of its skills that names a weapon reward in
    /// `LevelUpRewardDic`, that weapon id, in the record's order.
    static std::vector<int> GetUnlockRewardWeaponIds(const BigMapUnlockReward& unlock);
    /// The record of an equipment id at one quality (`RoleEquipDicByQuality`), or null.
    static const RoleEquipInfo* FindRoleEquip(int equipId, int quality);
    /// One stat of an equipment piece at a quality and level; 0 when its base stat is not positive.
    static float GetEquipProperty(const RoleEquipInfo& equipInfo, EquipGrowFactorType growType, int quality,
                                  int level);
    /// Idle-earning coins per cycle.
    static int GetEarningCoinPerCycle();
    /// Idle-earning cap.
    static int GetEarningMaxCoin();
    /// Coins an ordinary enemy drops in the current wave.
    static int GetBaseEnemyDropCoinCount();
    /// A deep copy made by writing `source` as JSON and reading it into a fresh value, so no list or
    /// record is shared with the source; a null record gives null.
    template <typename T>
    static T Clone(const T& source) {
        T copy{};
        JsonRead::Get(JsonRead::Put(source), copy);
        return copy;
    }
    /// The analytics application key: $REDOUBT_ANALYTICS_APP_KEY when set, else the built-in default.
    static std::string AnalyticsAppKey();

    // ---- Localisation lookups -----------------------------------------------------------------

    /// Loads "Datas/texts" and "Datas/images" when not yet loaded.
    static void InitLanguages();
    /// Finds the sprite atlas of the current `GameLanguage` ("UIAssets/Lang<CN|JP|KR|EN>Atals").
    static void SyncLanguages();
    /// The localised text for a key in the current language; the key itself when no text is known.
    static std::string GetText(const std::string& key);
    /// The localised sprite name for a sprite name; the name itself when none is known.
    static std::string GetImage(const std::string& key);
    /// The sprite `name` from the language atlas when one is loaded (none when it lacks it), else `sprite`.
    static std::optional<engine::Sprite> GetSprite(const std::string& name,
                                                   const std::optional<engine::Sprite>& sprite);
};

}  // namespace game
