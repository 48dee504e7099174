/*
 * Maps the talent bonuses to and from JSON through a single list of key and field pairs. Reading
 * fills a record and writing walks the same list, so a field left out here is neither loaded nor
 * saved. A key absent from the input leaves its bonus at 0 or false.
 */
#include "game/data/TalentInfluenceData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

// R is deduced, so one body accepts a mutable record for reading and a const one for writing.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("DefaultAttack", r.DefaultAttack);
    io("DefaultHp", r.DefaultHp);
    io("DefaultAmmoFactor", r.DefaultAmmoFactor);
    io("RecoverHpOnLevelUp", r.RecoverHpOnLevelUp);
    io("MiddleWeaponMasterMagSize", r.MiddleWeaponMasterMagSize);
    io("MiddleWeaponMasterAttackFactor", r.MiddleWeaponMasterAttackFactor);
    io("LightWeaponMasterMagSize", r.LightWeaponMasterMagSize);
    io("LightWeaponMasterAttackFactor", r.LightWeaponMasterAttackFactor);
    io("HeavyWeaponMasterMagSize", r.HeavyWeaponMasterMagSize);
    io("HeavyWeaponMasterAttackFactor", r.HeavyWeaponMasterAttackFactor);
    // A fraction despite its name: 0.25 leaves the player taking 0.75 of the damage.
    io("DamageReductionPercent", r.DamageReductionPercent);
    io("DefaultGrenadeAmount", r.DefaultGrenadeAmount);
    io("AdvantageFactor", r.AdvantageFactor);
    io("TalentTimeIsMoney", r.TalentTimeIsMoney);
    io("CharmSale", r.CharmSale);
    io("RemainGreedTimes", r.RemainGreedTimes);
    io("KeyHpRecover", r.KeyHpRecover);
    io("PowerSupply", r.PowerSupply);
    io("Superiority", r.Superiority);
    io("DefaultBulletInventory", r.DefaultBulletInventory);
    io("DefaultThrowProp", r.DefaultThrowProp);
    io("DefaultWeaponAttack", r.DefaultWeaponAttack);
    io("DefaultWeaponMagSize", r.DefaultWeaponMagSize);
    io("MiddleWeaponCritDamage", r.MiddleWeaponCritDamage);
    io("HeavyWeaponCritDamage", r.HeavyWeaponCritDamage);
    io("DefaultWeaponStability", r.DefaultWeaponStability);
    io("DefaultCritDamage", r.DefaultCritDamage);
    // Flat damage, unlike MiddleWeaponMasterAttackFactor above; the compiler cannot notice swapped
    // keys.
    io("MiddleWeaponMasterAttack", r.MiddleWeaponMasterAttack);
    io("LightWeaponMasterAttack", r.LightWeaponMasterAttack);
    io("HeavyWeaponMasterBulletInventory", r.HeavyWeaponMasterBulletInventory);
    io("StudyDoubleThrowProp", r.StudyDoubleThrowProp);
    io("BattleDiamondFactor", r.BattleDiamondFactor);
    io("DefaultDroneCount", r.DefaultDroneCount);
    io("DefaultDroneId", r.DefaultDroneId);
    io("DroneAttackFactor", r.DroneAttackFactor);
    io("BattleShopEnergyFactor", r.BattleShopEnergyFactor);
    io("ThroughShield", r.ThroughShield);
    io("DamageFactorByTargetHp", r.DamageFactorByTargetHp);
}

}  // namespace

// Stands outside the unnamed namespace because the header declares these functions in game, where
// nlohmann finds them by argument-dependent lookup.
REDOUBT_JSON_BINDING(TalentInfluenceData)

}  // namespace game
