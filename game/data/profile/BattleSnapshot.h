#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/WeaponWidgetInfluenceData.h"

namespace game {

/// One zone of a battle's zone chain and the zone templates it holds, by name.
class ZoneLinkInfo {
public:
    /// The zone's name in the battle world's zone-name list.
    std::string AFName;
    /// The `AFName` of each zone template of the zone, in the battle world's order.
    std::vector<std::string> Zones;
};

/// The state of the gun in one weapon slot of the player.
class WeaponStatus {
public:
    /// The gun's weapon id.
    int WeaponId = 0;
    /// Bullets in the magazine.
    int LoadedBulletsLeft = 0;
    /// Reserve bullets.
    int BulletInventory = 0;
    /// The level stored with the slot's weapon description.
    int WeaponLevel = 0;
};

/// A running battle on a big map as it stood at its last save, so that a battle interrupted by the
/// application being closed or killed resumes at the next start from the wave it had reached. Every
/// member is read and written by the JSON reader and writer under its own name; lists and dictionaries
/// start empty, `TalentProperty` as a fresh record, the other three modifier records absent.
class BattleSnapshot {
public:
    /// Index of the big map in the active big-map table; never 0 in a stored snapshot.
    int MapId = 0;
    /// The battle's zone chain in chain order; filled at the battle's first save, then kept.
    std::vector<ZoneLinkInfo> ZoneLinkNames;
    /// Index in the zone chain of the zone the player is in.
    int CurrentAreaIndex = 0;
    /// Index of the zone template within the current zone where the player starts.
    int StartZone = 0;
    /// 0-based index of the wave reached.
    int CurrentSubLevel = 0;
    /// The player's health.
    float HP = 0.0f;
    /// The player's maximum health.
    float MaxHP = 0.0f;
    /// The player's armour.
    float Armor = 0.0f;
    /// The player's maximum armour.
    float MaxArmor = 0.0f;
    /// Slot id of the weapon in the player's hands.
    int CurrentSlotId = 0;
    /// Weapon slot id to the gun in that slot; slots without a gun are absent.
    OrderedMap<int, game::WeaponStatus> WeaponStatus;
    /// Actor id of each of the player's drones alive at save (repeats allowed).
    std::vector<int> DroneIds;
    /// Id of the active skill; -1 when the player has none.
    int SkillId = 0;
    /// The active skill's energy.
    int SkillEnergy = 0;
    /// The active skill's charges.
    int SkillCount = 0;
    /// Id of the battle's special attack.
    int SuperId = 0;
    /// The special attack's gathered energy.
    int SuperEnergy = 0;
    /// Special-attack charges bought with a rewarded video in this battle.
    int SuperADCount = 0;
    /// Weapon id of the player's throwable item.
    int GrenadeId = 0;
    /// Throwable items left.
    int GrenadeRemainCount = 0;
    /// Buffs the player passes to other actors (kept for reference; buffs come back by the replay).
    std::vector<int> BuffIds;
    /// Buffs attached to the player (kept for reference; buffs come back by the replay).
    std::vector<int> AttchedBuffIds;
    /// In-battle experience level (0-based).
    int ExpLevel = 0;
    /// Experience gathered toward the next in-battle level.
    int SurplusExp = 0;
    /// Experience gained since the last in-battle level-up.
    int SceneLevelExp = 0;
    /// In-battle levels already rewarded.
    int RewardedExpLevel = 0;
    /// Battle coins held.
    int Coin = 0;
    /// Id of each reward taken in this battle, in the order taken (repeats allowed).
    std::vector<int> SelectedRewards;
    /// Reward id to how often it was chosen.
    OrderedMap<int, int> SelectedRewardCountDic;
    /// Weapon rewards chosen in this battle.
    int SelectedWeaponTimes = 0;
    /// The battle-buff modifier record.
    std::shared_ptr<EffectInfluenceData> BuffProperty;
    /// The talent modifier record.
    std::shared_ptr<TalentInfluenceData> TalentProperty = std::make_shared<TalentInfluenceData>();
    /// The equipment modifier record.
    std::shared_ptr<EquipInfluenceData> EquipProperty;
    /// The attachment modifier record.
    std::shared_ptr<WeaponWidgetInfluenceData> WeaponWidgetProperty;
    /// Bonus coin of the last head-shot kill.
    int HeadKillExtraCoin = 0;
    /// Normal kills in this battle.
    int LevelCacheNormalKillCount = 0;
    /// Head-shot kills in this battle.
    int LevelCacheHeadKillCount = 0;
    /// Items picked up in this battle.
    int LevelCacheItemDropCount = 0;
    /// Coins from normal kills.
    int LevelCacheNormalKillCoin = 0;
    /// Coins from head-shot kills.
    int LevelCacheHeadKillCoin = 0;
    /// Diamonds gained in this battle.
    int LevelCacheDiamond = 0;
    /// Seconds of game time since the battle started.
    float LevelPlayTime = 0.0f;
    /// Weapon ids used in the battle.
    std::vector<int> LevelUseWeaponIds;
    /// Head shots counted toward the head-shot random event.
    int RECGrandTotalHeadShotNumber = 0;
    /// Progress toward the head-shot random event.
    float RECGrandTotalHeadShotProgress = 0.0f;
    /// Random-event id to how often it was shown in this battle.
    OrderedMap<int, int> BREInfoTriggerTimes;
    /// A trial weapon was taken in this battle.
    bool HasTrialWeapon = false;
    /// Ids of the weapons on trial in this battle.
    std::vector<int> BattleTrialingWeaponIds;
};

/// Reads a ZoneLinkInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, ZoneLinkInfo& r);
/// Writes a ZoneLinkInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const ZoneLinkInfo& r);
/// Reads a WeaponStatus by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, WeaponStatus& r);
/// Writes a WeaponStatus as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const WeaponStatus& r);
/// Reads a BattleSnapshot by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, BattleSnapshot& r);
/// Writes a BattleSnapshot as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const BattleSnapshot& r);

}  // namespace game
