#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// Bonuses and switches from the trained and studied talents. Replaced by a new record, never reset.
class TalentInfluenceData {
public:
    /// Base attack of the player (with the equipment attack).
    int DefaultAttack = 0;
    /// Added to the player's maximum health at spawn.
    int DefaultHp = 0;
    /// Reserve-ammunition factor of the player's guns.
    float DefaultAmmoFactor = 0.0f;
    /// Health restored at each in-battle level-up.
    int RecoverHpOnLevelUp = 0;
    /// Magazine bonus of middle weapons (description text).
    int MiddleWeaponMasterMagSize = 0;
    /// Attack factor of middle weapons.
    float MiddleWeaponMasterAttackFactor = 0.0f;
    /// Magazine bonus of light weapons.
    int LightWeaponMasterMagSize = 0;
    /// Attack factor of light weapons.
    float LightWeaponMasterAttackFactor = 0.0f;
    /// Magazine bonus of heavy weapons (description text).
    int HeavyWeaponMasterMagSize = 0;
    /// Attack factor of heavy weapons.
    float HeavyWeaponMasterAttackFactor = 0.0f;
    /// Damage taken by the player is multiplied by max(0, 1 - this).
    float DamageReductionPercent = 0.0f;
    /// Throwable items at spawn.
    int DefaultGrenadeAmount = 0;
    /// Overall attack multiplier (1 + this) of the player.
    float AdvantageFactor = 0.0f;
    /// Wave time bonus like the battle buff.
    bool TalentTimeIsMoney = false;
    /// Price reduction in the random-event shop.
    float CharmSale = 0.0f;
    /// Greed choices left in this battle.
    int RemainGreedTimes = 0;
    /// Health healed when killing a boss or an elite.
    int KeyHpRecover = 0;
    /// Choice rule of the level-up reward panel.
    bool PowerSupply = false;
    /// A fresh battle starts with one in-battle level-up.
    bool Superiority = false;
    /// Added to every player gun's maximum reserve.
    int DefaultBulletInventory = 0;
    /// Added to the throwable maximum and spawn count.
    int DefaultThrowProp = 0;
    /// Flat damage added to every player gun.
    int DefaultWeaponAttack = 0;
    /// Magazine bonus of every gun (not used).
    int DefaultWeaponMagSize = 0;
    /// Head-shot factor of middle weapons.
    float MiddleWeaponCritDamage = 0.0f;
    /// Head-shot factor of heavy weapons.
    float HeavyWeaponCritDamage = 0.0f;
    /// Weapon stability (talent screen only).
    float DefaultWeaponStability = 0.0f;
    /// Head-shot factor of every player gun.
    float DefaultCritDamage = 0.0f;
    /// Flat damage added to middle weapons.
    int MiddleWeaponMasterAttack = 0;
    /// Flat damage added to light weapons.
    int LightWeaponMasterAttack = 0;
    /// Reserve bonus of heavy weapons.
    int HeavyWeaponMasterBulletInventory = 0;
    /// Doubles the throwable maximum and one-grenade rewards.
    bool StudyDoubleThrowProp = false;
    /// Wave diamond drops are multiplied by (1 + equipment factor + this).
    float BattleDiamondFactor = 0.0f;
    /// Drones spawned with the player in a fresh battle.
    int DefaultDroneCount = 0;
    /// Actor id of those drones.
    int DefaultDroneId = 0;
    /// Friendly drone damage factor.
    float DroneAttackFactor = 0.0f;
    /// Extra special-attack energy per kill.
    float BattleShopEnergyFactor = 0.0f;
    /// The player's projectiles pass shields.
    bool ThroughShield = false;
    /// Extra damage factor on targets below half health.
    float DamageFactorByTargetHp = 0.0f;
};

/// Reads a TalentInfluenceData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, TalentInfluenceData& r);
/// Writes a TalentInfluenceData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const TalentInfluenceData& r);

}  // namespace game
