/*
 * Reads the game's JSON tables into shared static members, derives lookup indexes and stat maxima
 * from them, and answers formula and localisation queries from that state. InitDatas drives
 * start-up: the tables are read in a fixed order in which later builders use earlier results, then
 * the user profile is loaded, then the UFO weapon list is cut down by the owned weapons. Record
 * indexes point at the same objects as their table, so a change to a record shows in both. The
 * text tables and the sprite atlas have their own entry points, InitLanguages and SyncLanguages.
 */
#include "game/data/GameDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Mathf.h"
#include "engine/resource/Resources.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BattleIntervene.h"
#include "game/data/BattleRandomEventInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/BuffData.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/EquipGrowFactor.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/QAndAEventInfo.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/RewardInfo.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/SuperFireInfo.h"
#include "game/data/TalentInfo.h"
#include "game/data/UnitInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/profile/UserData.h"

namespace game {

namespace {

// Placeholder key of the analytics application; a release build sets the real one in its environment.
constexpr const char* kDefaultAnalyticsAppKey = "0123456789abcdef01234567";

// Reads the table at `path` into `member` unless it is already present. Returns true when it was read.
template <typename T>
bool LoadTable(std::optional<T>& member, const std::string& path) {
    // The filled optional is the mark of a loaded table, so a table with no rows still counts as
    // read. Clear empties the optional, which makes the next call read the file again.
    if (member) return false;
    // The battle frame-time clamp takes the frame-rate constant as it stands when the first table is
    // read (the built-in value: the remote configuration applies later and leaves the clamp alone).
    GameHelper::FixDeltaTimeClamp(StaticDatas::targetFrameRate);
    // If the read throws, the assignment does not happen: the member stays empty and a later call
    // tries again.
    member = GameHelper::ReadDataServiceRequest<T>(path);
    return true;
}

// A new dictionary from `key(record)` to record, in table order; a later duplicate replaces the earlier.
template <typename Dic, typename T, typename Key>
Dic IndexBy(const DataTable<T>& table, Key key) {
    Dic dic;
    for (const auto& record : table) {
        // Null rows get no entry, so a record found in the finished index is not null.
        if (record) dic[key(*record)] = record;
    }
    return dic;
}

// Dereferences the table without a check, so it may be called only once the table has been read.
template <typename T>
DataDic<T> IndexById(const std::optional<DataTable<T>>& table) {
    return IndexBy<DataDic<T>>(*table, [](const T& r) { return r.Id; });
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Runs on every LoadStaticDatas, even when the actor table was already present, so the groups are
// emptied first and filled again from the whole table.
void BuildActorGroups() {
    GameDataManager::EnemySpawnPointHeadDic = {};
    for (auto& [id, actor] : *GameDataManager::ActorInfos) {
        if (!actor) continue;
        // The table key decides the id; whatever the record itself held is overwritten.
        actor->Id = id;
        std::vector<int>& ids = GameDataManager::EnemySpawnPointHeadDic[actor->SpawnPointGroup];
        if (!Contains(ids, id)) ids.push_back(id);
    }
}

// Splits the talents by TalentType: zero goes to the training dictionary, any other value to the
// study dictionary. Only training talents count towards AllTalentLevels, so training talents with
// maximum levels 10 and 5 and a study talent with 3 give 15. The sum and both dictionaries are
// reset together, and only when the table was read just now.
void LoadTalents() {
    if (!LoadTable(GameDataManager::Talents, "Datas/TalentInfo")) return;
    GameDataManager::AllTalentLevels = 0;
    GameDataManager::TalentDic = {};
    GameDataManager::TalentStudyDic = {};
    for (const auto& talent : *GameDataManager::Talents) {
        if (!talent) continue;
        if (static_cast<int>(talent->TalentType) != 0) {
            GameDataManager::TalentStudyDic[talent->Id] = talent;
        } else {
            GameDataManager::TalentDic[talent->Id] = talent;
            GameDataManager::AllTalentLevels =
                GameHelper::SaturatingAdd(GameDataManager::AllTalentLevels, talent->MaxLevel);
        }
    }
}

void BuildEquipIndexes() {
    GameDataManager::RoleEquipDicByQuality = {};
    GameDataManager::RoleEquipUnlockBuffDic = {};
    for (const auto& equip : *GameDataManager::RoleEquipInfos) {
        if (!equip) continue;
        GameDataManager::RoleEquipDicByQuality[equip->Id][equip->Quality] = equip;
        // Equipment whose rows list no buffs gets no entry in RoleEquipUnlockBuffDic, so readers
        // must allow for a missing id.
        if (equip->BuffId.empty()) continue;
        auto& byQuality = GameDataManager::RoleEquipUnlockBuffDic[equip->Id];
        std::vector<int>& added = byQuality[equip->Quality];
        for (int buff : equip->BuffId) {
            // A buff is credited to the first row of the equipment that lists it, in table order
            // and not by the value of the quality. If the row for quality 1 lists buff 7 and the
            // next row, for quality 2, lists 7 and 8, the index holds {7} for 1 and {8} for 2. The
            // search also covers the list being filled, so a repeat within one row is dropped. A
            // row that adds nothing new keeps an empty list.
            bool known = std::any_of(byQuality.begin(), byQuality.end(),
                                     [buff](const auto& entry) { return Contains(entry.second, buff); });
            if (!known) added.push_back(buff);
        }
    }
}

void BuildWidgetIndexes() {
    GameDataManager::WeaponWidgetDic = {};
    GameDataManager::WeaponWidgetIds = {};
    GameDataManager::DefaultUnlockedWidgetIds = {};
    GameDataManager::WeaponWidgetDicByWeaponIdAndType = {};
    for (const auto& widget : *GameDataManager::WeaponWidgetInfos) {
        if (!widget) continue;
        GameDataManager::WeaponWidgetDic[widget->Id] = widget;
        GameDataManager::WeaponWidgetIds.push_back(widget->Id);
        for (int weaponId : widget->UsableWeapon) {
            // The nested lookups create the weapon and the type on first use, so a weapon present
            // here has at least one attachment. Null widgets were skipped above, which lets
            // GetAttachmentBonus dereference the entries without a check.
            GameDataManager::WeaponWidgetDicByWeaponIdAndType[weaponId][widget->Type].push_back(widget);
        }
    }
}

// Starts from the active rewards and takes out what is not available at first: rewards named by a
// big-map unlock, then weapon rewards for weapons that are not unlocked by default. Only the list
// of pointers is copied, so erasing from it leaves the reward table whole.
void BuildDefaultLevelUpRewards() {
    const auto& rewards = GameDataManager::LevelUpRewards();
    GameDataManager::DefaultLevelUpRewards = rewards ? *rewards : DataTable<RewardInfo>{};
    LoadTable(GameDataManager::BigMapUnlockRewards, "Datas/BigMapUnlockRewardInfo");
    auto& list = GameDataManager::DefaultLevelUpRewards;
    for (const auto& unlock : *GameDataManager::BigMapUnlockRewards) {
        if (!unlock) continue;
        for (int skill : unlock->Skills) {
            auto it = GameDataManager::LevelUpRewardDic.find(skill);
            if (it == GameDataManager::LevelUpRewardDic.end()) continue;
            // Matches by pointer, which works because the dictionary and the list share their
            // records. A skill named by two unlocks is erased the first time and simply not found
            // the second time.
            auto pos = std::find(list.begin(), list.end(), it->second);
            if (pos != list.end()) list.erase(pos);
        }
    }
    // Without a reward table the list is empty, so the weapon pass would have nothing to remove.
    if (!rewards) return;
    for (int weaponId : GameDataManager::WeaponIds) {
        // With weapons 1, 2 and 3 in the active variant and only 1 unlocked by default, the weapon
        // rewards for 2 and 3 are removed and those for 1 stay.
        if (Contains(StaticDatas::DefaultUnlockedWeaponIds, weaponId)) continue;
        std::erase_if(list, [weaponId](const std::shared_ptr<RewardInfo>& r) {
            return r && r->Type == RewardType::Weapon && r->WeaponId == weaponId;
        });
    }
}

void BuildSummonIndex() {
    GameDataManager::SummonIdDicByBigMapPoint = {};
    for (const auto& [key, actorIds] : *GameDataManager::SummonIdsByBigMap) {
        // The entry is made before the actors are looked at, so a summon id whose actors are all
        // unknown still gets an empty group map.
        auto& byGroup = GameDataManager::SummonIdDicByBigMapPoint[key];
        for (int actorId : actorIds) {
            auto it = GameDataManager::ActorInfos->find(actorId);
            // Ids without a record in the actor table are dropped, because the group name comes
            // from that record.
            if (it == GameDataManager::ActorInfos->end() || !it->second) continue;
            byGroup[it->second->SpawnPointGroup].push_back(actorId);
        }
    }
}

// Reads `table` and, when it was read now, rebuilds its id dictionary.
template <typename T>
void LoadIndexed(std::optional<DataTable<T>>& table, DataDic<T>& dic, const std::string& path) {
    // A table that was already present leaves its dictionary untouched, so the two keep sharing
    // the same records.
    if (LoadTable(table, path)) dic = IndexById(table);
}

}  // namespace

// Every table, index, counter and localisation table, written once: the list defines each member empty
// (0, false, absent) and Clear() replays it, so a member declared in the header but left out here fails to
// link and the reset can never drift from the declarations. The menu's wave source and the language
// choice are not data and are kept.
#define REDOUBT_GAME_DATA(X)              \
    X(bigMapInfosA)                       \
    X(bigMapInfosB)                       \
    X(EnemySpawnInfos)                    \
    X(ActorInfos)                         \
    X(AreaConnectionDic)                  \
    X(weaponInfosA)                       \
    X(weaponInfosB)                       \
    X(levelUpRewardsA)                    \
    X(levelUpRewardsB)                    \
    X(Talents)                            \
    X(AreaUnits)                          \
    X(AssignLevelupRewardInfoDic)         \
    X(AssignBattleShopRewardInfoDic)      \
    X(AssignBattleWaveExpInfoDic)         \
    X(BattleInterveneDatas)               \
    X(QuestsStaticDatas)                  \
    X(BossGroupInfos)                     \
    X(RoleEquipInfos)                     \
    X(EquipLevelUpItems)                  \
    X(EquipGrowFactors)                   \
    X(WeaponWidgetInfos)                  \
    X(EquipBuffInfos)                     \
    X(BigMapUnlockRewards)                \
    X(SuperFireInfos)                     \
    X(SummonIdsByBigMap)                  \
    X(BuffDatas)                          \
    X(ActiveSkillInfos)                   \
    X(BattleRandomEventInfos)             \
    X(QAndAEventInfos)                    \
    X(SecretMissionInfos)                 \
    X(EnemySpawnPointHeadDic)             \
    X(TalentDic)                          \
    X(TalentStudyDic)                     \
    X(AllTalentLevels)                    \
    X(QuestsStaticDataDic)                \
    X(RoleEquipDicByQuality)              \
    X(RoleEquipUnlockBuffDic)             \
    X(EquipLevelUpItemDic)                \
    X(EquipGrowFactorDic)                 \
    X(WeaponWidgetDic)                    \
    X(WeaponWidgetIds)                    \
    X(WeaponWidgetDicByWeaponIdAndType)   \
    X(DefaultUnlockedWidgetIds)           \
    X(EquipBuffDic)                       \
    X(SuperFireInfoDic)                   \
    X(SummonIdDicByBigMapPoint)           \
    X(BuffDataDic)                        \
    X(ActiveSkillInfoDic)                 \
    X(QAndAEventInfoDic)                  \
    X(SecretMissionInfoDic)               \
    X(WeaponInfoDic)                      \
    X(WeaponIds)                          \
    X(LightWeaponInfos)                   \
    X(MiddleWeaponInfos)                  \
    X(HeavyWeaponInfos)                   \
    X(DefaultUnlockedWeaponIds)           \
    X(LevelUpRewardDic)                   \
    X(DefaultLevelUpRewards)              \
    X(UFORewardWeaponIds)                 \
    X(WeaponMaxAttack)                    \
    X(WeaponMaxBallisticOffset)           \
    X(WeaponMaxCapacity)                  \
    X(WeaponMaxBulletInventory)           \
    X(LevelSucceedTimes)                  \
    X(LevelFailedTimes)                   \
    X(WaveInterstitialTimes)              \
    X(IsFromBattleResult)                 \
    X(CurrentWeaponMaxLevelTrailInterval) \
    X(texts)                              \
    X(images)                             \
    X(langAtlas)

// The type is taken from the header's declaration, so changing a member's type there needs no edit
// here. The empty braces set counters to zero and flags to false.
#define REDOUBT_DEFINE_GAME_DATA(member) decltype(GameDataManager::member) GameDataManager::member{};
REDOUBT_GAME_DATA(REDOUBT_DEFINE_GAME_DATA)
#undef REDOUBT_DEFINE_GAME_DATA

const std::optional<DataTable<BigMapInfo>>& GameDataManager::BigMapInfos() {
    return StaticDatas::BigMapConfigVersion == "B" ? bigMapInfosB : bigMapInfosA;
}

const std::optional<DataTable<WeaponInfo>>& GameDataManager::WeaponInfos() {
    // One setting picks both the weapons and the level-up rewards, which keeps the two tables on
    // the same variant. After it changes, LoadWeaponInfos and LoadLevelUpRewardInfos must run
    // again, because their indexes still hold the records of the earlier variant.
    return StaticDatas::WeaponAmmoVersion == "B" ? weaponInfosB : weaponInfosA;
}

const std::optional<DataTable<RewardInfo>>& GameDataManager::LevelUpRewards() {
    return StaticDatas::WeaponAmmoVersion == "B" ? levelUpRewardsB : levelUpRewardsA;
}

void GameDataManager::InitDatas() {
    LoadStaticDatas();
    UserData::LoadUserData();
    // Filled afresh, so the list is the constant's ids less the owned weapons however often this runs.
    UFORewardWeaponIds = StaticDatas::UFORewardWeaponIds;
    // Must follow LoadUserData, which supplies the owned weapons. With the constant {5, 8, 9} and
    // owned weapons 8 and 3, the list ends as {5, 9}; an owned id that is not in the list is
    // ignored.
    for (int owned : UserData::UnlockedWeaponIds) {
        auto it = std::find(UFORewardWeaponIds.begin(), UFORewardWeaponIds.end(), owned);
        if (it != UFORewardWeaponIds.end()) UFORewardWeaponIds.erase(it);
    }
}

void GameDataManager::Start() {
    UserData::Start();
}

// Later steps read what earlier ones built: BuildDefaultLevelUpRewards needs the weapon ids and
// the reward dictionary, BuildSummonIndex needs the actor table, and CalculateWeaponMaxProperties
// needs the weapons and the attachment index. A second call does not read present tables again,
// but it still redoes the actor groups, the weapon indexes, the reward dictionary, the default
// rewards and the maxima.
void GameDataManager::LoadStaticDatas() {
    LoadTable(bigMapInfosA, "Datas/BigMapData_A");
    LoadTable(bigMapInfosB, "Datas/BigMapData_B");
    LoadTable(EnemySpawnInfos, "Datas/SpawnInfos");
    LoadTable(ActorInfos, "Datas/Actors");
    BuildActorGroups();
    LoadTable(AreaConnectionDic, "Datas/AreaConnection");
    LoadWeaponInfos();
    LoadLevelUpRewardInfos();
    LoadTalents();
    LoadTable(AreaUnits, "Datas/AreaUnits");
    LoadTable(AssignLevelupRewardInfoDic, "Datas/AssignLevelUpRewardInfo");
    LoadTable(AssignBattleShopRewardInfoDic, "Datas/AssignBattleShopRewardInfo");
    LoadTable(AssignBattleWaveExpInfoDic, "Datas/AssignBattleWaveExp");
    LoadTable(BattleInterveneDatas, "Datas/BattleInterveneData");
    LoadIndexed(QuestsStaticDatas, QuestsStaticDataDic, "Datas/QuestsStaticData");
    LoadTable(BossGroupInfos, "Datas/BossGroup");
    if (LoadTable(RoleEquipInfos, "Datas/RoleEquipInfo")) BuildEquipIndexes();
    LoadIndexed(EquipLevelUpItems, EquipLevelUpItemDic, "Datas/EquipLevelUpItem");
    if (LoadTable(EquipGrowFactors, "Datas/EquipGrowFactor")) {
        // Keyed by part type and not by id, so when two rows share a type the later one counts.
        EquipGrowFactorDic = IndexBy<std::map<EquipPartType, std::shared_ptr<EquipGrowFactor>>>(
            *EquipGrowFactors, [](const EquipGrowFactor& r) { return r.Type; });
    }
    if (LoadTable(WeaponWidgetInfos, "Datas/WeaponWidgetInfo")) BuildWidgetIndexes();
    LoadIndexed(EquipBuffInfos, EquipBuffDic, "Datas/EquipBuffInfos");
    BuildDefaultLevelUpRewards();
    LoadIndexed(SuperFireInfos, SuperFireInfoDic, "Datas/SuperFireInfo");
    if (LoadTable(SummonIdsByBigMap, "Datas/SummonIdsByBigMap")) BuildSummonIndex();
    LoadIndexed(BuffDatas, BuffDataDic, "Datas/BuffData");
    LoadIndexed(ActiveSkillInfos, ActiveSkillInfoDic, "Datas/ActiveSkillInfo");
    LoadTable(BattleRandomEventInfos, "Datas/BattleRandomEventInfo");
    LoadIndexed(QAndAEventInfos, QAndAEventInfoDic, "Datas/QAndAEventInfo");
    LoadIndexed(SecretMissionInfos, SecretMissionInfoDic, "Datas/SecretMissionInfo");
    CalculateWeaponMaxProperties();
}

void GameDataManager::LoadWeaponInfos() {
    LoadTable(weaponInfosA, "Datas/Weapons_A");
    LoadTable(weaponInfosB, "Datas/Weapons_B");
    const auto& active = WeaponInfos();
    if (!active) return;
    // The indexes are rebuilt on every call, not only after a read, so that they follow a change
    // of the active variant.
    WeaponInfoDic = {};
    WeaponIds = {};
    LightWeaponInfos.clear();
    MiddleWeaponInfos.clear();
    HeavyWeaponInfos.clear();
    for (const auto& weapon : *active) {
        if (!weapon) continue;
        // Folds the feature list into one bit mask: features with the values 1 and 4 give 5.
        // Setting the same bits again on a repeated call changes nothing.
        for (auto feature : weapon->Features) weapon->FeatureMask |= static_cast<int>(feature);
        WeaponInfoDic[weapon->ID] = weapon;
        WeaponIds.push_back(weapon->ID);
        // Hidden weapons can still be found by id and are counted in WeaponIds, but they stay out
        // of the three slot lists. A SlotLimit other than 0, 1 or 2 puts a weapon in none of them.
        if (weapon->NoShowInLib) continue;
        if (weapon->SlotLimit == 0) LightWeaponInfos.push_back(weapon);
        if (weapon->SlotLimit == 1) MiddleWeaponInfos.push_back(weapon);
        if (weapon->SlotLimit == 2) HeavyWeaponInfos.push_back(weapon);
    }
    DefaultUnlockedWeaponIds = StaticDatas::DefaultUnlockedWeaponIds;
}

void GameDataManager::LoadLevelUpRewardInfos() {
    LoadTable(levelUpRewardsA, "Datas/LevelUpRewardInfo_A");
    LoadTable(levelUpRewardsB, "Datas/LevelUpRewardInfo_B");
    const auto& active = LevelUpRewards();
    // Indexes whichever variant is active now, even when both tables were loaded long before.
    if (active) LevelUpRewardDic = IndexById(active);
}

std::optional<GameDataManager::AttachmentBonus> GameDataManager::GetAttachmentBonus(int weaponId) {
    auto found = WeaponWidgetDicByWeaponIdAndType.find(weaponId);
    // A missing entry means that no attachment fits the weapon. A weapon that takes only types
    // outside the three below does have an entry and gets a bonus of zeros.
    if (found == WeaponWidgetDicByWeaponIdAndType.end()) return std::nullopt;
    AttachmentBonus bonus;
    for (WepaonWidgetType type :
         {WepaonWidgetType::Muzzle, WepaonWidgetType::Sight, WepaonWidgetType::Magazine}) {
        auto ofType = found->second.find(type);
        if (ofType == found->second.end()) continue;
        // The best value of each stat is found separately, so attack and capacity may come from
        // different attachments of one type. Sights with attack 0.1 and 0.2 and a muzzle with 0.3
        // give 0.2 + 0.3 = 0.5. Starting at zero means that a negative value never lowers the
        // bonus.
        float attack = 0.0f;
        int capacity = 0;
        int inventory = 0;
        for (const auto& widget : ofType->second) {
            attack = std::max(attack, widget->Attack);
            capacity = std::max(capacity, widget->Capacity);
            inventory = std::max(inventory, widget->BulletInventory);
        }
        bonus.attack += attack;
        bonus.capacity = GameHelper::SaturatingAdd(bonus.capacity, capacity);
        bonus.inventory = GameHelper::SaturatingAdd(bonus.inventory, inventory);
    }
    return bonus;
}

// Raises the maxima and never lowers them, since each comparison starts from the value already
// stored; Clear sets them back to zero.
void GameDataManager::CalculateWeaponMaxProperties() {
    const auto& weapons = WeaponInfos();
    if (!weapons) return;
    for (const auto& weapon : *weapons) {
        if (!weapon) continue;
        auto bonus = GetAttachmentBonus(weapon->ID);
        if (!bonus) continue;
        // Hidden weapons are measured at level 1, the others at the highest weapon level.
        int level = weapon->NoShowInLib ? 1 : StaticDatas::WeaponLevelMax;
        // The attack bonus is a fraction on top of the weapon's own attack: 200 with a bonus of
        // 0.5 gives 1.5 * 200 = 300.
        float attack = (bonus->attack + 1.0f) * static_cast<float>(weapon->GetLevelAttack(true, level));
        WeaponMaxAttack = std::max(WeaponMaxAttack, GameHelper::CeilToInt(attack));
        WeaponMaxBallisticOffset =
            std::max(WeaponMaxBallisticOffset, weapon->GetLevelBallisticOffset(true, level));
        // Capacity is added and not multiplied: a magazine of 30 with a bonus of 10 gives 40. The
        // saturating sum keeps a huge value from wrapping to a negative one and dropping out of
        // the maximum.
        WeaponMaxCapacity =
            std::max(WeaponMaxCapacity,
                     GameHelper::SaturatingAdd(bonus->capacity, weapon->GetLevelMagazineSize(true, level)));
        // Reserve ammunition is taken straight from the record and does not depend on the level,
        // unlike the three stats above.
        WeaponMaxBulletInventory = std::max(
            WeaponMaxBulletInventory, GameHelper::SaturatingAdd(weapon->BulletInventory, bonus->inventory));
    }
}

void GameDataManager::Clear() {
// CloseGuide is not in the list either, so it keeps its value through a reset.
#define REDOUBT_RESET_GAME_DATA(member) member = {};
    REDOUBT_GAME_DATA(REDOUBT_RESET_GAME_DATA)
#undef REDOUBT_RESET_GAME_DATA
}

#undef REDOUBT_GAME_DATA

std::shared_ptr<TalentInfo> GameDataManager::GetTalentTrainingInfoById(int id) {
    auto it = TalentDic.find(id);
    return it == TalentDic.end() ? nullptr : it->second;
}

std::shared_ptr<TalentInfo> GameDataManager::GetTalentStudyInfoById(int id) {
    auto it = TalentStudyDic.find(id);
    return it == TalentStudyDic.end() ? nullptr : it->second;
}

// Gives the 1-based position of the first threshold above the level, which relies on ascending
// thresholds. With thresholds 5, 10 and 15, level 4 gives 1, level 5 gives 2 because reaching a
// threshold passes it, and level 12 gives 3. From level 15 on no threshold is left and the count,
// 3, is the result.
int GameDataManager::CalculateStarByLevel(int level) {
    const auto& thresholds = StaticDatas::WeaponLevelStarLibrary;
    for (size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] > level) return static_cast<int>(i) + 1;
    }
    return static_cast<int>(thresholds.size());
}

std::vector<int> GameDataManager::GetUnlockRewardWeaponIds(const BigMapUnlockReward& unlock) {
    std::vector<int> weapons;
    for (int skill : unlock.Skills) {
        auto it = LevelUpRewardDic.find(skill);
        // Skills that the active variant's rewards do not contain are skipped, so the result can
        // differ between the variants. A weapon named by two skills is listed twice.
        if (it == LevelUpRewardDic.end() || !it->second) continue;
        if (it->second->Type == RewardType::Weapon) weapons.push_back(it->second->WeaponId);
    }
    return weapons;
}

// The pointer is borrowed from the index. Do not keep it across Clear or a rebuild, which may free
// the record.
const RoleEquipInfo* GameDataManager::FindRoleEquip(int equipId, int quality) {
    auto byId = RoleEquipDicByQuality.find(equipId);
    if (byId == RoleEquipDicByQuality.end()) return nullptr;
    auto byQuality = byId->second.find(quality);
    return byQuality == byId->second.end() ? nullptr : byQuality->second.get();
}

float GameDataManager::GetEquipProperty(const RoleEquipInfo& equipInfo, EquipGrowFactorType growType,
                                        int quality, int level) {
    const float l = static_cast<float>(level - 1);
    const float q = static_cast<float>(quality + 1);
    auto found = EquipGrowFactorDic.find(equipInfo.Type);
    // A part type without a growth row gives 0 for every stat, whatever the base value is.
    if (found == EquipGrowFactorDic.end() || !found->second) return 0.0f;
    const EquipGrowFactor& g = *found->second;
    switch (growType) {
        case EquipGrowFactorType::Hp:
            return equipInfo.Hp > 0 ? std::ceil(equipInfo.Hp + g.Hp * q * l) : 0.0f;
        case EquipGrowFactorType::Attack:
            return equipInfo.Attack > 0 ? std::ceil(equipInfo.Attack + g.Attack * q * l) : 0.0f;
        case EquipGrowFactorType::CritPower:
            return equipInfo.CritPower > 0 ? equipInfo.CritPower + g.CritPower * q * l : 0.0f;
        case EquipGrowFactorType::Armor:
            return equipInfo.Armor > 0 ? std::ceil(g.Armor * q * l + static_cast<float>(equipInfo.Armor))
                                       : 0.0f;
        case EquipGrowFactorType::DamageReduction:
            return equipInfo.DamageReduction > 0 ? equipInfo.DamageReduction + g.DamageReduction * q * l
                                                 : 0.0f;
        case EquipGrowFactorType::ReloadSpeed:
            return equipInfo.ReloadSpeed > 0 ? equipInfo.ReloadSpeed + g.ReloadSpeed * q * l : 0.0f;
    }
    return 0.0f;
}

int GameDataManager::GetEarningCoinPerCycle() {
    // The multiplier is 1.2 to the power of the passed map index, rounded to a whole number before
    // the coins are multiplied. Indexes 0, 1 and 2 give 1, 1.2 and 1.44, which all round to 1;
    // index 3 gives 1.728, which rounds to 2. The income therefore rises in whole multiples of the
    // base.
    float power = std::pow(1.2f, static_cast<float>(UserData::PassedBigMapIndex));
    return GameHelper::SaturatingMul(StaticDatas::EarningCoinPerCycle, engine::Mathf::RoundHalfEven(power));
}

int GameDataManager::GetEarningMaxCoin() {
    // The cap is a number of full cycles, so it grows together with the income per cycle: 100
    // cycles at 20 coins give 2000.
    return GameHelper::SaturatingMul(StaticDatas::EarningMaxCycle, GetEarningCoinPerCycle());
}

int GameDataManager::GetBaseEnemyDropCoinCount() {
    int wave = CurrentSubLevelSource ? CurrentSubLevelSource() : 0;
    // A zero divisor means no coin steps at all rather than a division by zero.
    if (StaticDatas::EnemyDropCoinFactor == 0.0f) return 0;
    // The wave is 0-based, so one is added, and the result is rounded up so that the first wave
    // already pays a full step. With a factor of 5, waves 0 to 4 give one step and wave 5 gives 6
    // / 5 = 1.2, rounded up to 2.
    float steps = static_cast<float>(wave + 1) / StaticDatas::EnemyDropCoinFactor;
    return GameHelper::SaturatingMul(StaticDatas::BaseEnemyDropCoin, GameHelper::CeilToInt(steps));
}

std::string GameDataManager::AnalyticsAppKey() {
    const char* fromEnvironment = std::getenv("REDOUBT_ANALYTICS_APP_KEY");
    // A variable that is set but empty counts as not set.
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    return kDefaultAnalyticsAppKey;
}

void GameDataManager::InitLanguages() {
    LoadTable(texts, "Datas/texts");
    LoadTable(images, "Datas/images");
    // The catalogue's localised texts read through these tables and the player's language.
    Texts::SetTranslator([](const std::string& source) { return GetText(source); });
    // The language is read at each call and not stored here, so a later change is seen without
    // installing the source again.
    Texts::SetLanguageSource([] { return CurrentLanguage; });
}

void GameDataManager::SyncLanguages() {
    // Indexed by the value of GameLanguage, so the order must follow that of the enum, and the
    // range check below must follow the number of names.
    static const char* const kNames[] = {"CN", "JP", "KR", "EN"};
    int column = static_cast<int>(GameLanguage);
    // Dropped before the search, so that a language without an atlas does not go on using the one
    // of the previous language.
    langAtlas.reset();
    if (column < 0 || column > 3) return;
    // The path must match the folder under the resource root letter for letter; column 3 gives
    // "UIAssets/LangENAtals".
    std::string path = std::string("UIAssets/Lang") + kNames[column] + "Atals";
    std::error_code error;
    // With an error code passed in, a path that cannot be examined counts as no directory instead
    // of throwing, and the atlas stays unset.
    if (std::filesystem::is_directory(engine::Resources::Root() / path, error)) langAtlas = path;
}

namespace {

// Returns the key itself on every kind of miss: an empty key, a table not loaded, an unknown key
// or a row that is too short. Callers can therefore show the result as it is, or compare it with
// the key to see whether anything changed.
std::string Lookup(const std::optional<std::map<std::string, std::vector<std::string>>>& table,
                   const std::string& key) {
    if (key.empty() || !table) return key;
    auto it = table->find(key);
    if (it == table->end()) return key;
    size_t column = static_cast<size_t>(GameDataManager::GameLanguage);
    // A row shorter than the language's column is a data error: show the source text.
    return column < it->second.size() ? it->second[column] : key;
}

}  // namespace

std::string GameDataManager::GetText(const std::string& key) {
    return Lookup(texts, key);
}

std::string GameDataManager::GetImage(const std::string& key) {
    return Lookup(images, key);
}

std::optional<engine::Sprite> GameDataManager::GetSprite(const std::string& name,
                                                         const std::optional<engine::Sprite>& sprite) {
    // The given sprite serves only when no atlas is loaded; it does not stand in for a name that a
    // loaded atlas lacks.
    if (!langAtlas) return sprite;
    return engine::Resources::LoadSprite(*langAtlas + "/" + name);
}

}  // namespace game
