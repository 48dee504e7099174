/*
 * Saves the state of a running battle into one shared snapshot object, writes it to the settings
 * store, and later puts it back into a battle world. Saving copies most values out of the battle
 * but shares the four influence records with it, and restoring shares them again. Restoring
 * depends on its order: rewards are replayed first, saved values then overwrite what the replay
 * may have touched, and events are triggered last. Saving and clearing both go through the same
 * store step, so the stored copy follows the object in memory whenever writing is allowed.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/RewardInfo.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"

namespace game {
namespace {

// The snapshot exists to survive the process being killed, so every write is committed at once.
void StoreSnapshot(const char* write) {
    // A refused write leaves the store as it was, while the snapshot in memory keeps its change.
    // The flush is likewise reached only if the object was set.
    if (!UserData::MayWrite(write)) return;
    if (!SettingsStoreJson::SetObject(UserData::Store(), Texts::PPKey_BattleSnapshot,
                                      UserData::battleSnapshot))
        return;
    UserData::Store().Flush();
}

}  // namespace

void UserData::SaveBattleSnapshot() {
    IBattleWorld* world = IBattleWorld::Current;
    if (!world) {
        engine::Log::Warning("Profile: no battle world; the battle snapshot is not saved");
        return;
    }
    // No snapshot is taken on map index 0 or during a boss wave. An earlier snapshot stays in
    // place, so a restore then returns to the last save before the boss wave.
    if (SelectedBigMapIndex == 0 || world->IsBossWave()) return;

    // The object is reused from save to save, which is what lets the zone chain below persist.
    // After ClearBattleSnapshot a new object is made and the chain is read afresh.
    if (!battleSnapshot) battleSnapshot = std::make_shared<BattleSnapshot>();
    BattleSnapshot& s = *battleSnapshot;
    const BattleProgress& progress = world->Progress();
    const MenuBattleState& menu = world->Menu();
    const RandomEventProgress& events = world->RandomEvents();
    const BattleInfluences& influences = world->Influences();

    s.MapId = SelectedBigMapIndex;
    s.CurrentAreaIndex = progress.CurrentAreaIndex;
    s.StartZone = progress.StartZone;
    // The chain is the one the battle started with; later saves keep it.
    if (s.ZoneLinkNames.empty()) s.ZoneLinkNames = world->ZoneChain();

    const PlayerHealthValues health = world->PlayerHealth();
    s.HP = health.HP;
    s.MaxHP = health.MaxHP;
    s.Armor = health.Armor;
    s.MaxArmor = health.MaxArmor;
    s.WeaponStatus = world->PlayerGuns();
    s.CurrentSlotId = world->CurrentSlotId();
    s.DroneIds = world->PlayerDroneIds();

    const ActiveSkillState skill = world->PlayerActiveSkill();
    s.SkillId = skill.SkillId;
    s.SkillCount = skill.SkillCount;
    s.SkillEnergy = skill.SkillEnergy;
    const ThrowItemState grenade = world->PlayerThrowItem();
    s.GrenadeId = grenade.GrenadeId;
    s.GrenadeRemainCount = grenade.GrenadeRemainCount;

    s.SuperId = progress.SuperFireId;
    s.SuperADCount = progress.SuperFireVideoTimes;
    s.SuperEnergy = progress.SuperFireEnergy;

    // Cleared first because the reused object still holds the ids of the last save. Only ids are
    // stored, and null entries are skipped; RestoreSnapshot looks the rewards up again in the
    // reward table.
    s.SelectedRewards.clear();
    for (const auto& reward : progress.SelectedRewards) {
        if (reward) s.SelectedRewards.push_back(reward->Id);
    }
    s.SelectedRewardCountDic = progress.SelectedRewardCountDic;
    s.SelectedWeaponTimes = progress.SelectedWeaponTimes;

    // The very records the battle uses, shared: what they hold at the next save is what is stored.
    s.BuffProperty = influences.BuffProperty;
    s.TalentProperty = influences.TalentProperty;
    s.EquipProperty = influences.EquipProperty;
    s.WeaponWidgetProperty = influences.WeaponWidgetProperty;

    s.BuffIds = world->PlayerPassableBuffIds();
    s.AttchedBuffIds = world->PlayerAttachedBuffIds();

    s.CurrentSubLevel = menu.CurrentSubLevel;
    s.ExpLevel = progress.ExpLevel;
    s.SurplusExp = progress.SurplusExp;
    s.SceneLevelExp = progress.SceneLevelExp;
    s.RewardedExpLevel = progress.RewardedExpLevel;

    s.Coin = menu.Coin;
    s.HeadKillExtraCoin = menu.HeadKillExtraCoin;
    s.LevelCacheNormalKillCount = menu.LevelCacheNormalKillCount;
    s.LevelCacheHeadKillCount = menu.LevelCacheHeadKillCount;
    s.LevelCacheItemDropCount = menu.LevelCacheItemDropCount;
    s.LevelCacheNormalKillCoin = menu.LevelCacheNormalKillCoin;
    s.LevelCacheHeadKillCoin = menu.LevelCacheHeadKillCoin;
    s.LevelCacheDiamond = menu.LevelCacheDiamond;
    // Stores the time played, not the start time, because the game clock may read differently when
    // the battle is restored. A start at 380 and a save at 500 store 120.
    s.LevelPlayTime = GameHelper::GameTime() - menu.PlayStartTime;
    s.LevelUseWeaponIds = menu.LevelUseWeaponIds;

    s.RECGrandTotalHeadShotNumber = events.RECGrandTotalHeadShotNumber;
    s.RECGrandTotalHeadShotProgress = events.RECGrandTotalHeadShotProgress;
    s.BREInfoTriggerTimes = events.BREInfoTriggerTimes;

    s.HasTrialWeapon = progress.HasTrialWeapon;
    s.BattleTrialingWeaponIds = progress.BattleTrialingWeaponIds;

    // Comes after every field is filled, since the whole object is written at this point.
    StoreSnapshot("SaveBattleSnapshot");
}

// Needs both a battle world and a snapshot, and changes nothing if either is missing. The snapshot
// itself is kept afterwards, so it can be restored again until it is cleared or saved over.
void UserData::RestoreSnapshot() {
    IBattleWorld* world = IBattleWorld::Current;
    if (!world || !battleSnapshot) {
        engine::Log::Warning("Profile: no battle world or no battle snapshot; nothing is restored");
        return;
    }
    // Held for the whole restore: the calls into the battle world below cannot drop it mid-way.
    const std::shared_ptr<BattleSnapshot> held = battleSnapshot;
    const BattleSnapshot& s = *held;
    BattleProgress& progress = world->Progress();

    SelectedBigMapIndex = s.MapId;
    progress.CurrentAreaIndex = s.CurrentAreaIndex;
    progress.StartZone = s.StartZone;

    // Playback brings back the lasting effects of the buffs taken (the buffs attached to the player);
    // the modifier values themselves come from the saved records below.
    const auto& rewards = GameDataManager::LevelUpRewardDic;
    // Ids that the reward table no longer has, or has as null, are skipped, so an outdated id does
    // not stop the restore.
    for (int id : s.SelectedRewards) {
        auto found = rewards.find(id);
        if (found != rewards.end() && found->second) world->ReplayReward(*found->second);
    }

    // Set after the replay, so the saved health stands even if a replayed reward altered it.
    world->SetPlayerHealth({s.HP, s.MaxHP, s.Armor, s.MaxArmor});
    progress.BattleTrialingWeaponIds = s.BattleTrialingWeaponIds;
    // The slot comes first so that the weapon added to it is taken in hand.
    world->SetCurrentSlotId(s.CurrentSlotId);
    for (const auto& [slotId, status] : s.WeaponStatus) world->AddPlayerWeapon(slotId, status);
    world->ReplacePlayerDrones(s.DroneIds);
    // A negative id means that no skill was saved, and the battle world then keeps the one it has.
    // The grenade below follows the same rule.
    if (s.SkillId >= 0) world->ReplaceActiveSkill({s.SkillId, s.SkillEnergy, s.SkillCount});
    if (s.GrenadeId >= 0) world->ReplaceThrowItem(s.GrenadeId, s.GrenadeRemainCount);

    progress.SuperFireId = s.SuperId;
    progress.SuperFireVideoTimes = s.SuperADCount;
    progress.SuperFireEnergy = s.SuperEnergy;
    // Rebuilt from the ids instead of appended to, so anything the replay may have added is not
    // listed twice. The counts and weapon times below replace the battle's values as saved.
    progress.SelectedRewards.clear();
    for (int id : s.SelectedRewards) {
        auto found = rewards.find(id);
        if (found != rewards.end() && found->second) progress.SelectedRewards.push_back(found->second);
    }
    progress.SelectedRewardCountDic = s.SelectedRewardCountDic;
    progress.SelectedWeaponTimes = s.SelectedWeaponTimes;

    // A stored snapshot may lack a record; the battle then gets a fresh one rather than none.
    BattleInfluences& influences = world->Influences();
    // These assignments must follow the replay: the saved records already contain the modifiers,
    // and replacing the records discards whatever the replay added to the old ones. A saved record
    // is shared with the snapshot again, so later battle changes reach both.
    influences.BuffProperty = s.BuffProperty ? s.BuffProperty : std::make_shared<EffectInfluenceData>();
    influences.TalentProperty = s.TalentProperty ? s.TalentProperty : std::make_shared<TalentInfluenceData>();
    influences.EquipProperty = s.EquipProperty ? s.EquipProperty : std::make_shared<EquipInfluenceData>();
    influences.WeaponWidgetProperty =
        s.WeaponWidgetProperty ? s.WeaponWidgetProperty : std::make_shared<WeaponWidgetInfluenceData>();

    MenuBattleState& menu = world->Menu();
    menu.CurrentSubLevel = s.CurrentSubLevel;
    progress.ExpLevel = s.ExpLevel;
    progress.SurplusExp = s.SurplusExp;
    progress.SceneLevelExp = s.SceneLevelExp;
    progress.RewardedExpLevel = s.RewardedExpLevel;

    menu.Coin = s.Coin;
    menu.HeadKillExtraCoin = s.HeadKillExtraCoin;
    menu.LevelCacheNormalKillCount = s.LevelCacheNormalKillCount;
    menu.LevelCacheHeadKillCount = s.LevelCacheHeadKillCount;
    menu.LevelCacheItemDropCount = s.LevelCacheItemDropCount;
    menu.LevelCacheNormalKillCoin = s.LevelCacheNormalKillCoin;
    menu.LevelCacheHeadKillCoin = s.LevelCacheHeadKillCoin;
    menu.LevelCacheDiamond = s.LevelCacheDiamond;
    // Moves the start back by the time already played, so the played time continues. With 120
    // stored and a clock at 40, the start becomes -80, and the next save computes 40 - (-80) = 120
    // plus whatever has passed since.
    menu.PlayStartTime = GameHelper::GameTime() - s.LevelPlayTime;
    menu.LevelUseWeaponIds = s.LevelUseWeaponIds;

    RandomEventProgress& events = world->RandomEvents();
    events.RECGrandTotalHeadShotNumber = s.RECGrandTotalHeadShotNumber;
    events.RECGrandTotalHeadShotProgress = s.RECGrandTotalHeadShotProgress;
    events.BREInfoTriggerTimes = s.BREInfoTriggerTimes;

    progress.HasTrialWeapon = s.HasTrialWeapon;

    // Triggered once all state is in place, so that listeners reading the battle see the restored
    // values and not a mixture.
    EventDispatcher::TriggerEvent(Texts::EventRefreshWeaponData);
    // Health is rounded up for display, so a player left with 0.4 is shown 1 and not 0.
    EventDispatcher::TriggerEvent(Texts::EventUpdateHP, GameHelper::CeilToInt(s.HP),
                                  GameHelper::CeilToInt(s.MaxHP));
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    EventDispatcher::TriggerEvent(Texts::EventOnUpdateRandomShopProgress, s.RECGrandTotalHeadShotProgress);
}

void UserData::ClearBattleSnapshot() {
    // The pointer is emptied before storing because StoreSnapshot writes whatever the field holds
    // at that moment. A restore in progress is unaffected, as it holds its own reference.
    battleSnapshot.reset();
    StoreSnapshot("ClearBattleSnapshot");
}

}  // namespace game
