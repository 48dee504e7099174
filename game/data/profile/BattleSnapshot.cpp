/*
 * Pairs each saved JSON member name of a battle snapshot, its zones and its guns with the field
 * that holds it. The pairing is written once, in a function template that takes the reader or the
 * writer as `io` and the record as `r`, so loading and saving use the same names. The binding
 * lines at the end tie that template to the from_json and to_json functions declared in the
 * header.
 */
#include "game/data/profile/BattleSnapshot.h"

#include <type_traits>

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    using Record = std::remove_const_t<R>;
    // Const is stripped above because a record being written arrives as const. The branch has to
    // be `if constexpr`: an ordinary `if` would compile all three field lists for each record, and
    // BattleSnapshot has no `AFName`.
    if constexpr (std::is_same_v<Record, ZoneLinkInfo>) {
        io("AFName", r.AFName);
        io("Zones", r.Zones);
    } else if constexpr (std::is_same_v<Record, WeaponStatus>) {
        io("WeaponId", r.WeaponId);
        io("LoadedBulletsLeft", r.LoadedBulletsLeft);
        io("BulletInventory", r.BulletInventory);
        io("WeaponLevel", r.WeaponLevel);
    } else {
        // A type without its own branch stops the build here.
        static_assert(std::is_same_v<Record, BattleSnapshot>);
        io("MapId", r.MapId);
        io("ZoneLinkNames", r.ZoneLinkNames);
        io("CurrentAreaIndex", r.CurrentAreaIndex);
        io("StartZone", r.StartZone);
        io("CurrentSubLevel", r.CurrentSubLevel);
        io("HP", r.HP);
        io("MaxHP", r.MaxHP);
        io("Armor", r.Armor);
        io("MaxArmor", r.MaxArmor);
        io("CurrentSlotId", r.CurrentSlotId);
        // The map's values are records themselves and go through the WeaponStatus binding below.
        io("WeaponStatus", r.WeaponStatus);
        io("DroneIds", r.DroneIds);
        io("SkillId", r.SkillId);
        io("SkillEnergy", r.SkillEnergy);
        io("SkillCount", r.SkillCount);
        io("SuperId", r.SuperId);
        io("SuperEnergy", r.SuperEnergy);
        io("SuperADCount", r.SuperADCount);
        io("GrenadeId", r.GrenadeId);
        io("GrenadeRemainCount", r.GrenadeRemainCount);
        io("BuffIds", r.BuffIds);
        io("AttchedBuffIds", r.AttchedBuffIds);
        io("ExpLevel", r.ExpLevel);
        io("SurplusExp", r.SurplusExp);
        io("SceneLevelExp", r.SceneLevelExp);
        io("RewardedExpLevel", r.RewardedExpLevel);
        io("Coin", r.Coin);
        io("SelectedRewards", r.SelectedRewards);
        io("SelectedRewardCountDic", r.SelectedRewardCountDic);
        io("SelectedWeaponTimes", r.SelectedWeaponTimes);
        // BuffProperty, EquipProperty and WeaponWidgetProperty start as null pointers, so a
        // snapshot may reach `io` without those records.
        io("BuffProperty", r.BuffProperty);
        io("TalentProperty", r.TalentProperty);
        io("EquipProperty", r.EquipProperty);
        io("WeaponWidgetProperty", r.WeaponWidgetProperty);
        io("HeadKillExtraCoin", r.HeadKillExtraCoin);
        io("LevelCacheNormalKillCount", r.LevelCacheNormalKillCount);
        io("LevelCacheHeadKillCount", r.LevelCacheHeadKillCount);
        io("LevelCacheItemDropCount", r.LevelCacheItemDropCount);
        io("LevelCacheNormalKillCoin", r.LevelCacheNormalKillCoin);
        io("LevelCacheHeadKillCoin", r.LevelCacheHeadKillCoin);
        io("LevelCacheDiamond", r.LevelCacheDiamond);
        io("LevelPlayTime", r.LevelPlayTime);
        io("LevelUseWeaponIds", r.LevelUseWeaponIds);
        io("RECGrandTotalHeadShotNumber", r.RECGrandTotalHeadShotNumber);
        io("RECGrandTotalHeadShotProgress", r.RECGrandTotalHeadShotProgress);
        io("BREInfoTriggerTimes", r.BREInfoTriggerTimes);
        io("HasTrialWeapon", r.HasTrialWeapon);
        io("BattleTrialingWeaponIds", r.BattleTrialingWeaponIds);
    }
}

}  // namespace

// A new record type needs a branch in Fields as well as a line here.
REDOUBT_JSON_BINDING(ZoneLinkInfo)
REDOUBT_JSON_BINDING(WeaponStatus)
REDOUBT_JSON_BINDING(BattleSnapshot)

}  // namespace game
