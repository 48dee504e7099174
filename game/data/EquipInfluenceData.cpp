/*
 * Maps the equipment bonus record to and from a JSON object, one key per member.
 */
#include "game/data/EquipInfluenceData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

// The quoted key is the stored name: renaming a member leaves data readable, while changing a key
// makes existing data fall back to the default.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Hp", r.Hp);
    // Holds only the part above 1: 0.2 means 1.2 times maximum health, and a missing key, 0,
    // changes nothing.
    io("HpFactor", r.HpFactor);
    io("Attack", r.Attack);
    io("AttackFactor", r.AttackFactor);
    io("CritPower", r.CritPower);
    io("Armor", r.Armor);
    io("ArmorFactor", r.ArmorFactor);
    // With 0.3 the player takes 70% of the damage; from 1 upwards, none.
    io("DamageReduction", r.DamageReduction);
    io("ThreeStarSkillAppearFactor", r.ThreeStarSkillAppearFactor);
    io("BattleDiamondFactor", r.BattleDiamondFactor);
    io("ReloadSpeed", r.ReloadSpeed);
    io("ThroughShield", r.ThroughShield);
    io("AimSpeed", r.AimSpeed);
    io("DefaultAmmoFactor", r.DefaultAmmoFactor);
    io("DefaultDroneCount", r.DefaultDroneCount);
    io("DefaultDroneId", r.DefaultDroneId);
    io("DroneAttackFactor", r.DroneAttackFactor);
    io("InvincibleInWaveSecond", r.InvincibleInWaveSecond);
    io("RecoverHPFactor", r.RecoverHPFactor);
    io("KillRecoverHPFactor", r.KillRecoverHPFactor);
    io("BattleShopEnergyFactor", r.BattleShopEnergyFactor);
    io("AttackFactorBySelfHp", r.AttackFactorBySelfHp);
    io("DamageFactorByTargetHp", r.DamageFactorByTargetHp);
    io("HeavyWeaponMasterDamageFactor", r.HeavyWeaponMasterDamageFactor);
    io("MiddleWeaponMasterDamageFactor", r.MiddleWeaponMasterDamageFactor);
}

}  // namespace

REDOUBT_JSON_BINDING(EquipInfluenceData)

}  // namespace game
