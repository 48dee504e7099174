#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

/// Bonuses and switches from the equipped equipment and its buffs. Replaced by a new record, never reset.
class EquipInfluenceData {
public:
    /// Added to the player's maximum health.
    int Hp = 0;
    /// Maximum health factor (1 + this).
    float HpFactor = 0.0f;
    /// Base attack of the player.
    int Attack = 0;
    /// Attack multiplier part.
    float AttackFactor = 0.0f;
    /// Added to the damage factor of the player's head shots.
    float CritPower = 0.0f;
    /// The player's armour at spawn and revival (with ArmorFactor).
    int Armor = 0;
    /// Armour factor (1 + this).
    float ArmorFactor = 0.0f;
    /// Damage taken by the player is multiplied by max(0, 1 - this).
    float DamageReduction = 0.0f;
    /// Weight of three-star rewards in battle offers.
    float ThreeStarSkillAppearFactor = 0.0f;
    /// Wave diamond drop factor.
    float BattleDiamondFactor = 0.0f;
    /// Added to the reload animation speed of the player's guns.
    float ReloadSpeed = 0.0f;
    /// The player's projectiles pass shields.
    bool ThroughShield = false;
    /// Added to the player's "AimSpeed" animation parameter.
    float AimSpeed = 0.0f;
    /// Reserve-ammunition factor of the player's guns.
    float DefaultAmmoFactor = 0.0f;
    /// Drones spawned with the player in a fresh battle.
    int DefaultDroneCount = 0;
    /// Actor id of those drones.
    int DefaultDroneId = 0;
    /// Friendly drone damage factor.
    float DroneAttackFactor = 0.0f;
    /// Hits on the player are ignored this long after a wave starts.
    float InvincibleInWaveSecond = 0.0f;
    /// Healing by rewards and buffs is multiplied by (1 + this).
    float RecoverHPFactor = 0.0f;
    /// Each kill heals maximum health times this.
    float KillRecoverHPFactor = 0.0f;
    /// Extra special-attack energy per kill.
    float BattleShopEnergyFactor = 0.0f;
    /// The attack multiplier grows with lost health.
    bool AttackFactorBySelfHp = false;
    /// Extra damage factor on targets below half health.
    float DamageFactorByTargetHp = 0.0f;
    /// Extra damage factor of heavy-weapon hits.
    float HeavyWeaponMasterDamageFactor = 0.0f;
    /// Extra damage factor of middle-weapon hits.
    float MiddleWeaponMasterDamageFactor = 0.0f;
};

/// Reads a EquipInfluenceData by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, EquipInfluenceData& r);
/// Writes a EquipInfluenceData as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const EquipInfluenceData& r);

}  // namespace game
