#pragma once

#include <memory>
#include <vector>

#include "game/core/OrderedMap.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/WeaponWidgetInfluenceData.h"
#include "game/data/profile/BattleSnapshot.h"

namespace game {

class RewardInfo;

/// The battle world's four stat-modifier records. Actors, guns and panels read them through the world
/// when they need a value; a rebuild replaces a record by a new object, so a reader that kept the old one
/// keeps the old values.
struct BattleInfluences {
    /// Battle buffs taken in this battle.
    std::shared_ptr<EffectInfluenceData> BuffProperty = std::make_shared<EffectInfluenceData>();
    /// Trained and studied talents.
    std::shared_ptr<TalentInfluenceData> TalentProperty = std::make_shared<TalentInfluenceData>();
    /// Equipped items and their buffs.
    std::shared_ptr<EquipInfluenceData> EquipProperty = std::make_shared<EquipInfluenceData>();
    /// Weapon attachments (never filled).
    std::shared_ptr<WeaponWidgetInfluenceData> WeaponWidgetProperty =
        std::make_shared<WeaponWidgetInfluenceData>();
    /// Buff ids the studied talents attach to the player when it spawns, each once.
    std::vector<int> SpawnAttachedBuffIds;
};

/// What the battle world keeps of a running battle's progress.
struct BattleProgress {
    /// Index in the zone chain of the zone the player is in.
    int CurrentAreaIndex = 0;
    /// Index of the zone template within the current zone where the player starts.
    int StartZone = 0;
    /// Rewards taken in this battle, in the order taken.
    std::vector<std::shared_ptr<RewardInfo>> SelectedRewards;
    /// Reward id to times chosen.
    OrderedMap<int, int> SelectedRewardCountDic;
    /// Weapon rewards chosen.
    int SelectedWeaponTimes = 0;
    /// In-battle experience level (0-based).
    int ExpLevel = 0;
    /// Experience toward the next in-battle level.
    int SurplusExp = 0;
    /// Experience since the last in-battle level-up.
    int SceneLevelExp = 0;
    /// In-battle levels already rewarded.
    int RewardedExpLevel = 0;
    /// The battle's special attack.
    int SuperFireId = 0;
    /// Special-attack charges bought with a rewarded video.
    int SuperFireVideoTimes = 0;
    /// The special attack's gathered energy.
    int SuperFireEnergy = 0;
    /// A trial weapon was taken in this battle.
    bool HasTrialWeapon = false;
    /// Weapons on trial in this battle.
    std::vector<int> BattleTrialingWeaponIds;
};

/// What the main-menu controller keeps of the running battle.
struct MenuBattleState {
    /// 0-based index of the current wave.
    int CurrentSubLevel = 0;
    /// Battle coins.
    int Coin = 0;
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
    /// Game time at the battle's start.
    float PlayStartTime = 0.0f;
    /// Weapon ids the player carried in the battle.
    std::vector<int> LevelUseWeaponIds;
    /// Whole seconds played in the battle that just ended (set at its win or loss).
    int LevelPlaySeconds = 0;
};

/// What the battle random-event manager keeps of the running battle.
struct RandomEventProgress {
    /// Head shots counted toward the head-shot event.
    int RECGrandTotalHeadShotNumber = 0;
    /// Progress toward the head-shot event.
    float RECGrandTotalHeadShotProgress = 0.0f;
    /// Random-event id to times shown in this battle.
    OrderedMap<int, int> BREInfoTriggerTimes;
};

/// The player's health component values.
struct PlayerHealthValues {
    /// Health.
    float HP = 0.0f;
    /// Maximum health.
    float MaxHP = 0.0f;
    /// Armour.
    float Armor = 0.0f;
    /// Maximum armour.
    float MaxArmor = 0.0f;
};

/// The player's active-skill slot.
struct ActiveSkillState {
    /// Id of the skill's record; -1 when the slot has none.
    int SkillId = -1;
    /// Current energy.
    int SkillEnergy = 0;
    /// Current charges.
    int SkillCount = 0;
};

/// The player's throwable slot.
struct ThrowItemState {
    /// Weapon id of the throwable.
    int GrenadeId = 0;
    /// Items left.
    int GrenadeRemainCount = 0;
};

/// The running battle as the profile and the data layer see it: the battle world's state, the player of
/// the battle and the main-menu controller's battle counters. The battle world implements it (reaching
/// its current player and the main-menu controller) and installs itself as `Current` when it is created;
/// the battle snapshot and the stat-modifier rules work through it. Main thread only.
class IBattleWorld {
public:
    /// The battle world in use; the battle world sets it when created and clears it when destroyed.
    static inline IBattleWorld* Current = nullptr;

    virtual ~IBattleWorld() = default;

    /// The four stat-modifier records.
    virtual BattleInfluences& Influences() = 0;
    /// The battle's progress.
    virtual BattleProgress& Progress() = 0;
    /// The main-menu controller's battle counters.
    virtual MenuBattleState& Menu() = 0;
    /// The battle random-event manager's counters.
    virtual RandomEventProgress& RandomEvents() = 0;

    /// True when the current wave is the map's last (boss) wave, or no map is set.
    virtual bool IsBossWave() const = 0;
    /// The battle's zone chain: each zone's name with the names of its zone templates, in chain order.
    virtual std::vector<ZoneLinkInfo> ZoneChain() const = 0;
    /// Applies a reward again in playback (its lasting buff effects only), ignoring the result.
    virtual void ReplayReward(const RewardInfo& reward) = 0;
    /// The actor id of each of the player's drones, in the drone table's order.
    virtual std::vector<int> PlayerDroneIds() const = 0;
    /// Returns every drone of the player to its pool at once, sets the drone count to 0, then spawns one
    /// drone of each actor id at the player (dying with it) and registers it.
    virtual void ReplacePlayerDrones(const std::vector<int>& actorIds) = 0;

    /// The player's health, maximum health, armour and maximum armour.
    virtual PlayerHealthValues PlayerHealth() const = 0;
    /// Sets the four health values directly, raising no event.
    virtual void SetPlayerHealth(const PlayerHealthValues& health) = 0;
    /// The player's guns by weapon slot id; slots without a gun are absent.
    virtual OrderedMap<int, WeaponStatus> PlayerGuns() const = 0;
    /// The inventory's current slot id.
    virtual int CurrentSlotId() const = 0;
    /// Sets the current slot id; a weapon added to that slot afterwards is taken in hand.
    virtual void SetCurrentSlotId(int slotId) = 0;
    /// Puts a new gun of the status's weapon and level into the slot, then sets its loaded and reserve
    /// bullets.
    virtual void AddPlayerWeapon(int slotId, const WeaponStatus& status) = 0;
    /// The active-skill slot.
    virtual ActiveSkillState PlayerActiveSkill() const = 0;
    /// Gives the player the skill of `SkillId`, then sets its charges and energy.
    virtual void ReplaceActiveSkill(const ActiveSkillState& skill) = 0;
    /// The throwable slot.
    virtual ThrowItemState PlayerThrowItem() const = 0;
    /// Gives the throwable slot `count` items of the weapon without filling it: the count starts from 0
    /// for another item and adds to what the slot holds for the same one, capped at the slot's maximum.
    virtual void ReplaceThrowItem(int weaponId, int count) = 0;
    /// The buff manager's list of buffs the player passes to others.
    virtual std::vector<int> PlayerPassableBuffIds() const = 0;
    /// The buff manager's list of buffs attached to the player.
    virtual std::vector<int> PlayerAttachedBuffIds() const = 0;
};

}  // namespace game
